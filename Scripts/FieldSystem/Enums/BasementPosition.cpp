/*
 * Registers the base names with the engine's reflection, in enumerator order.
 */
#include "Scripts/FieldSystem/Enums/BasementPosition.h"

#include "engine/core/Reflection.h"

namespace Tarrowind::FieldSystem::Enums {
ENGINE_REGISTER_ENUM(BasementPosition, "Home", "First", "Second", "Third");
}
