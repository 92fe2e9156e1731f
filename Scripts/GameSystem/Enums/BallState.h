#pragma once
#include <cstdint>

namespace Tarrowind::GameSystem::Enums {

// The ball's state; the names are printed in the log (engine::EnumName).
enum class BallState : std::int32_t {
    Waiting = 0,
    PreTossed = 1,
    Tossed = 2,
    Hovering = 3,
    Hit = 4,
    InAir = 5,
    HeldByCatcher = 6,
};

}  // namespace Tarrowind::GameSystem::Enums
