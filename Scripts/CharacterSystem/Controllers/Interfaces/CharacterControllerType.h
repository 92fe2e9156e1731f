#pragma once
#include <cstdint>

namespace Tarrowind::CharacterSystem::Controllers::Interfaces {

// Who drives a figure; anything but Human gets the computer controller.
enum class CharacterControllerType : std::int32_t {
    Human = 0,
    CPU = 1,
};

}  // namespace Tarrowind::CharacterSystem::Controllers::Interfaces
