#pragma once
#include <cstdint>

namespace Tarrowind::GameSystem::Enums {

// Outcome announced on the play-result channel.
enum class PlayResultType : std::int32_t {
    Safe = 0,
    OutByCatch = 1,
    OutAtBase = 2,
};

}  // namespace Tarrowind::GameSystem::Enums
