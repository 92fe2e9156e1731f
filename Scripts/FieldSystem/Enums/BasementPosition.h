/*
 * Numbers the bases from zero, in the order GetNextBaseEnum steps through.
 */
#pragma once
#include <cstdint>

namespace Tarrowind::FieldSystem::Enums {

enum class BasementPosition : std::int32_t {
    Home = 0,
    First = 1,
    Second = 2,
    Third = 3,
};

}  // namespace Tarrowind::FieldSystem::Enums
