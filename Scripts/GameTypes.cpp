#include "Scripts/GameTypes.h"

namespace Tarrowind {

void RegisterGameTypes() {}

}  // namespace Tarrowind
