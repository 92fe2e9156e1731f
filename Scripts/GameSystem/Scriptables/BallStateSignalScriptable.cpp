/*
 * Registers the ball's event channel as a creatable asset; no fields are listed, since its
 * handlers exist only at run time.
 */
#include "Scripts/GameSystem/Scriptables/BallStateSignalScriptable.h"

#include "engine/core/Reflection.h"

namespace Tarrowind::GameSystem::Scriptables {

void BallStateSignalScriptable::Reflect(engine::TypeBuilder<BallStateSignalScriptable>& t) {
    t.CreateAssetMenu("BallStateSignal", "Quorrel/Signals/Ball/BallStateSignal", 0);
}

ENGINE_REGISTER_TYPE(BallStateSignalScriptable);

}  // namespace Tarrowind::GameSystem::Scriptables
