/*
 * Puts the throw-panel channel into the type table with a creation-menu entry, from which new
 * assets of it are made.
 */
#include "Scripts/UISystem/Scriptables/ThrowUIStateSignalScriptable.h"

#include "engine/core/Reflection.h"

namespace Tarrowind::UISystem::Scriptables {

void ThrowUIStateSignalScriptable::Reflect(engine::TypeBuilder<ThrowUIStateSignalScriptable>& t) {
    t.CreateAssetMenu("ThrowUIStateSignal", "Quorrel/Signals/UI/Throw UI State");
}

ENGINE_REGISTER_TYPE(ThrowUIStateSignalScriptable);

}  // namespace Tarrowind::UISystem::Scriptables
