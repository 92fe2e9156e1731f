/*
 * Registers the channel type with its create-menu entry; it lists no fields, so the handler lists
 * are not described to the engine.
 */
#include "Scripts/CharacterSystem/Scriptables/CharacterSignalScriptable.h"

#include "engine/core/Reflection.h"

namespace Tarrowind::CharacterSystem::Scriptables {

void CharacterSignalScriptable::Reflect(engine::TypeBuilder<CharacterSignalScriptable>& t) {
    t.CreateAssetMenu("CharacterSignal", "Quorrel/Signals/Character/CharacterSignal", 0);
}

ENGINE_REGISTER_TYPE(CharacterSignalScriptable);

}  // namespace Tarrowind::CharacterSystem::Scriptables
