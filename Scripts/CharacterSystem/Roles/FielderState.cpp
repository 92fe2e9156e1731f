/*
 * Registers the fielder states' names for printing, given in the order of the enum values 0 to 6.
 */
#include "Scripts/CharacterSystem/Roles/FielderState.h"

#include "engine/core/Reflection.h"

namespace Tarrowind::CharacterSystem::Roles {

ENGINE_REGISTER_ENUM(FielderState, "Positioning", "Waiting", "PursuingBall", "MovingFree", "HasBall", "CoveringBase",
                     "ThrowingBall");

}  // namespace Tarrowind::CharacterSystem::Roles
