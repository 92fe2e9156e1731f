/*
 * Lists the outcome names for reflection, in their declared order.
 */
#include "Scripts/GameSystem/Enums/PlayResultType.h"

#include "engine/core/Reflection.h"

namespace Tarrowind::GameSystem::Enums {
ENGINE_REGISTER_ENUM(PlayResultType, "Safe", "OutByCatch", "OutAtBase");
}
