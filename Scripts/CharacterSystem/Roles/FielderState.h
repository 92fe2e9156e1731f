#pragma once
#include <cstdint>

namespace Tarrowind::CharacterSystem::Roles {

// A fielder's state; both controllers read it every frame. Printed by name in the log.
enum class FielderState : std::int32_t {
    Positioning = 0,
    Waiting = 1,
    PursuingBall = 2,
    MovingFree = 3,
    HasBall = 4,
    CoveringBase = 5,
    ThrowingBall = 6,  // never entered
};

}  // namespace Tarrowind::CharacterSystem::Roles
