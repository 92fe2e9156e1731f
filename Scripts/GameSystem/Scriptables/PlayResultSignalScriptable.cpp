/*
 * Registers the play result channel as a type with its own asset menu entry; no field is
 * reflected, handlers included.
 */
#include "Scripts/GameSystem/Scriptables/PlayResultSignalScriptable.h"

#include "engine/core/Reflection.h"

namespace Tarrowind::GameSystem::Scriptables {

void PlayResultSignalScriptable::Reflect(engine::TypeBuilder<PlayResultSignalScriptable>& t) {
    t.CreateAssetMenu("PlayResultSignal", "Quorrel/Signals/Play/PlayResultSignal", 0);
}

ENGINE_REGISTER_TYPE(PlayResultSignalScriptable);

}  // namespace Tarrowind::GameSystem::Scriptables
