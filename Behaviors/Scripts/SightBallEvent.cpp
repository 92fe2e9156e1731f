#include "Behaviors/Scripts/SightBallEvent.h"
