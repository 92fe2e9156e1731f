/*
 * Holds the runners of a play as an ordered list and tells the reflection system how one entry is
 * loaded and stored. Each operation is a linear scan from the front, so entry order decides which
 * runner a base query finds. Updating keeps a runner's place in the list, while a new runner goes
 * to the end.
 */
#include "Scripts/GameSystem/Scriptables/LiveGameStatusScriptable.h"

#include <algorithm>

#include "Scripts/CharacterSystem/Entities/CharacterEntity.h"
#include "engine/core/Reflection.h"

// A stored entry: {"runner": null or a scene reference, "targetBase": "First"}. An asset has no
// scene to point into, so a stored runner can only be null; the list is dropped at enabling anyway.
template <>
struct engine::FieldCodec<Tarrowind::GameSystem::Scriptables::RunnerState> {
    using RunnerState = Tarrowind::GameSystem::Scriptables::RunnerState;
    static const char* TypeName() { return "RunnerState"; }
    static void Read(RunnerState& v, const Json& j, LoadContext& ctx) {
        if (!j.is_object()) detail::ThrowType(j, "an object {\"runner\", \"targetBase\"}");
        // Filled aside and moved into v only after the last key, so an error leaves v untouched.
        // An absent key keeps its default, which for targetBase is Home.
        RunnerState out;
        for (auto it = j.begin(); it != j.end(); ++it) {
            try {
                if (it.key() == "runner")
                    FieldCodec<decltype(out.runner)>::Read(out.runner, it.value(), ctx);
                else if (it.key() == "targetBase")
                    FieldCodec<decltype(out.targetBase)>::Read(out.targetBase, it.value(), ctx);
                else
                    throw FieldError("unknown key \"" + it.key() + "\"");
            } catch (const FieldError& e) {
                // Puts the key in front of the inner message, so the error tells which part of the
                // entry was bad.
                throw FieldError(it.key() + ": " + e.what());
            }
        }
        v = std::move(out);
    }
    static Json Write(const RunnerState& v) {
        return Json{{"runner", nullptr}, {"targetBase", FieldCodec<decltype(v.targetBase)>::Write(v.targetBase)}};
    }
};

namespace Tarrowind::GameSystem::Scriptables {

void LiveGameStatusScriptable::Reflect(engine::TypeBuilder<LiveGameStatusScriptable>& t) {
    t.CreateAssetMenu("LiveGameStatus", "Quorrel/Game/LiveGameStatus");
    t.Field("_runnerTargets", &LiveGameStatusScriptable::_runnerTargets);
}

void LiveGameStatusScriptable::AddOrUpdateRunnerTarget(RunnerRef runner, BasementPosition target) {
    for (RunnerState& s : _runnerTargets) {
        // A destroyed runner equals an empty reference, so an empty argument overwrites the first
        // entry whose runner is gone.
        if (s.runner == runner) {
            s = RunnerState{runner, target};
            return;
        }
    }
    _runnerTargets.push_back(RunnerState{runner, target});
}

void LiveGameStatusScriptable::RemoveRunner(RunnerRef runner) {
    // By the same equality, an empty argument clears out all entries whose runners are gone.
    std::erase_if(_runnerTargets, [&](const RunnerState& s) { return s.runner == runner; });
}

LiveGameStatusScriptable::RunnerRef LiveGameStatusScriptable::GetRunnerApproachingBase(BasementPosition targetBase) const {
    for (const RunnerState& s : _runnerTargets)
        if (s.targetBase == targetBase) return s.runner;
    return RunnerRef();
}

std::optional<std::pair<LiveGameStatusScriptable::RunnerRef, LiveGameStatusScriptable::BasementPosition>>
LiveGameStatusScriptable::GetLeadRunnerPlay() const {
    // Furthest base first, so live runners bound for First and Third give the one bound for Third.
    // Home is not searched, so a runner heading there is never returned.
    for (BasementPosition base : {BasementPosition::Third, BasementPosition::Second, BasementPosition::First}) {
        const auto first = std::find_if(_runnerTargets.begin(), _runnerTargets.end(),
                                        [&](const RunnerState& s) { return s.targetBase == base; });
        if (first != _runnerTargets.end() && first->runner.IsPresent()) return std::pair{first->runner, base};
    }
    return std::nullopt;
}

ENGINE_REGISTER_TYPE(LiveGameStatusScriptable);

}  // namespace Tarrowind::GameSystem::Scriptables
