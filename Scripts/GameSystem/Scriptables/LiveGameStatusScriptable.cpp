#include "Scripts/GameSystem/Scriptables/LiveGameStatusScriptable.h"

#include <algorithm>

#include "engine/core/Reflection.h"

namespace Tarrowind::GameSystem::Scriptables {

void LiveGameStatusScriptable::Reflect(engine::TypeBuilder<LiveGameStatusScriptable>& t) {
    t.CreateAssetMenu("LiveGameStatus", "Quorrel/Game/LiveGameStatus");
}

void LiveGameStatusScriptable::AddOrUpdateRunnerTarget(RunnerRef runner, BasementPosition target) {
    for (RunnerState& s : _runnerTargets) {
        if (s.runner == runner) {
            s = RunnerState{runner, target};
            return;
        }
    }
    _runnerTargets.push_back(RunnerState{runner, target});
}

void LiveGameStatusScriptable::RemoveRunner(RunnerRef runner) {
    std::erase_if(_runnerTargets, [&](const RunnerState& s) { return s.runner == runner; });
}

LiveGameStatusScriptable::RunnerRef LiveGameStatusScriptable::GetRunnerApproachingBase(BasementPosition targetBase) const {
    for (const RunnerState& s : _runnerTargets)
        if (s.targetBase == targetBase) return s.runner;
    return RunnerRef();
}

std::optional<std::pair<LiveGameStatusScriptable::RunnerRef, LiveGameStatusScriptable::BasementPosition>>
LiveGameStatusScriptable::GetLeadRunnerPlay() const {
    for (BasementPosition base : {BasementPosition::Third, BasementPosition::Second, BasementPosition::First}) {
        const auto first = std::find_if(_runnerTargets.begin(), _runnerTargets.end(),
                                        [&](const RunnerState& s) { return s.targetBase == base; });
        if (first != _runnerTargets.end() && first->runner.IsPresent()) return std::pair{first->runner, base};
    }
    return std::nullopt;
}

ENGINE_REGISTER_TYPE(LiveGameStatusScriptable);

}  // namespace Tarrowind::GameSystem::Scriptables
