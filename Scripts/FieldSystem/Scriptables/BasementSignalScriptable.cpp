/*
 * Registers the throw-target event channel with the engine's reflection and gives it an entry in
 * the asset-creation menu.
 */
#include "Scripts/FieldSystem/Scriptables/BasementSignalScriptable.h"

#include "engine/core/Reflection.h"

namespace Tarrowind::FieldSystem::Scriptables {

void BasementSignalScriptable::Reflect(engine::TypeBuilder<BasementSignalScriptable>& t) {
    t.CreateAssetMenu("BasementSignal", "Quorrel/Signals/Basement/BasementSignal", 0);
}

ENGINE_REGISTER_TYPE(BasementSignalScriptable);

}  // namespace Tarrowind::FieldSystem::Scriptables
