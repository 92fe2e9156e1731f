/*
 * Registers the runner arrival channel as a type with its own asset menu entry; the public handler
 * list is not reflected.
 */
#include "Scripts/GameSystem/Scriptables/RunnerArrivalSignalScriptable.h"

#include "engine/core/Reflection.h"

namespace Tarrowind::GameSystem::Scriptables {

void RunnerArrivalSignalScriptable::Reflect(engine::TypeBuilder<RunnerArrivalSignalScriptable>& t) {
    t.CreateAssetMenu("RunnerArrivalSignal", "Quorrel/Signals/Character/RunnerArrivalSignal", 0);
}

ENGINE_REGISTER_TYPE(RunnerArrivalSignalScriptable);

}  // namespace Tarrowind::GameSystem::Scriptables
