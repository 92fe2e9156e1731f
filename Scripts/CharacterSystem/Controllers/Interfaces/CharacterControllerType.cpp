/*
 * Registers the names "Human" and "CPU" for the controller type's values.
 */
#include "Scripts/CharacterSystem/Controllers/Interfaces/CharacterControllerType.h"

#include "engine/core/Reflection.h"

namespace Tarrowind::CharacterSystem::Controllers::Interfaces {
ENGINE_REGISTER_ENUM(CharacterControllerType, "Human", "CPU");
}
