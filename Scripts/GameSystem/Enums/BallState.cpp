/*
 * Lists the ball states' names for reflection, in their declared order.
 */
#include "Scripts/GameSystem/Enums/BallState.h"

#include "engine/core/Reflection.h"

namespace Tarrowind::GameSystem::Enums {
ENGINE_REGISTER_ENUM(BallState, "Waiting", "PreTossed", "Tossed", "Hovering", "Hit", "InAir", "HeldByCatcher");
}
