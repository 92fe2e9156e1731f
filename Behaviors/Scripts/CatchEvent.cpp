#include "Behaviors/Scripts/CatchEvent.h"
