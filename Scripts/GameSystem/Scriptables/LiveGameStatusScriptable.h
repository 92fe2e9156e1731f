#pragma once
#include <optional>
#include <utility>
#include <vector>

#include "Scripts/GameSystem/Scriptables/RunnerState.h"
#include "engine/core/ScriptableObject.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::GameSystem::Scriptables {

// The runners of the current play with their target bases, in insertion order. Written by the
// turn manager, read by the fielders and the computer's throw decision. Runners are compared by
// engine object equality: a destroyed runner equals an empty reference.
class LiveGameStatusScriptable : public engine::ScriptableObject {
public:
    using CharacterEntity = CharacterSystem::Entities::CharacterEntity;
    using BasementPosition = FieldSystem::Enums::BasementPosition;
    using RunnerRef = engine::Ref<CharacterEntity>;

    static void Reflect(engine::TypeBuilder<LiveGameStatusScriptable>& t);

    void OnEnable() override { _runnerTargets.clear(); }

    void ClearState() { _runnerTargets.clear(); }
    // Overwrites the runner's first entry in place, or appends one.
    void AddOrUpdateRunnerTarget(RunnerRef runner, BasementPosition target);
    // Drops every entry of the runner.
    void RemoveRunner(RunnerRef runner);
    // The first entry's runner for that base, as stored (no presence test); empty when none.
    RunnerRef GetRunnerApproachingBase(BasementPosition targetBase) const;
    // The runner heading for the furthest base among Third, Second, First, judged by the first
    // entry for each base; a base whose first entry's runner is gone is passed over.
    std::optional<std::pair<RunnerRef, BasementPosition>> GetLeadRunnerPlay() const;
    // The live list itself.
    std::vector<RunnerState>& GetRunnerTargets() { return _runnerTargets; }

private:
    std::vector<RunnerState> _runnerTargets;
};

}  // namespace Tarrowind::GameSystem::Scriptables
