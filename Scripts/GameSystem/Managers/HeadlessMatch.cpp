/*
 * Plays the match scene without a player by filling the headless runner's hooks. Prepare hands
 * both teams to the computer, the done hook polls the director, and ExitStatus turns the outcome
 * into a process status. Each hook looks the director up afresh, so no pointer is kept between
 * calls.
 */
#include "Scripts/GameSystem/Managers/HeadlessMatch.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "Scripts/CharacterSystem/Controllers/Interfaces/CharacterControllerType.h"
#include "Scripts/CharacterSystem/Scriptables/CharacterStatsScriptable.h"
#include "Scripts/GameSystem/Managers/GameDirector.h"
#include "Scripts/GameSystem/Scriptables/TeamSettingScriptable.h"
#include "engine/app/HeadlessRunner.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"

namespace Tarrowind::GameSystem::Managers {

namespace {
constexpr int kNoDirector = 3;
constexpr int kDidNotStart = 4;
constexpr int kDidNotEnd = 5;
}  // namespace

void HeadlessMatch::Configure(engine::HeadlessOptions& options, std::optional<int> innings) {
    options.scene = SceneName;
    // Captures innings by value because the hook outlives this call.
    options.prepare = [innings](engine::Engine& engine) { Prepare(engine, innings); };
    options.done = [](engine::Engine& engine) {
        const GameDirector* director = FindDirector(engine);
        // A missing director also counts as done, so the run stops at once instead of using up its
        // frames.
        return !director || director->HasEnded() || director->HasFailedToStart();
    };
    options.finish = [](engine::Engine& engine) { return ExitStatus(engine); };
}

// Each inning gets 216000 / 3 = 72000 frames, with three innings as the minimum: 5 innings give
// 360000, 1 still gives 216000. The product is 64-bit because it passes the int range from 29827
// innings on, and is then clamped.
int HeadlessMatch::FrameLimit(std::optional<int> innings) {
    constexpr long long perInning = DefaultFrameLimit / 3;
    const long long frames = perInning * std::max(3, innings.value_or(3));
    return static_cast<int>(std::min<long long>(frames, std::numeric_limits<int>::max()));
}

GameDirector* HeadlessMatch::FindDirector(engine::Engine& engine) { return engine.scene().FindObjectOfType<GameDirector>(); }

bool HeadlessMatch::Prepare(engine::Engine& engine, std::optional<int> innings) {
    GameDirector* director = FindDirector(engine);
    if (!director) {
        engine::Debug::LogError(fmt::format("{}: no GameDirector in the scene", engine.scene().name()));
        return false;
    }
    using CharacterSystem::Controllers::Interfaces::CharacterControllerType;
    for (Scriptables::TeamSettingScriptable* team : {director->teamASettings, director->teamBSettings}) {
        if (!team) continue;
        team->ControllerType = CharacterControllerType::CPU;
        if (team->TeamCharacterStat) team->TeamName = "[CPU] " + team->TeamCharacterStat->characterName;
    }
    // totalInnings is private, so it is set through its reflected name.
    if (innings) engine::SetFieldByName(*director, "totalInnings", static_cast<std::int32_t>(*innings));
    return true;
}

int HeadlessMatch::ExitStatus(engine::Engine& engine) {
    const GameDirector* director = FindDirector(engine);
    if (!director) return kNoDirector;
    if (director->HasEnded()) return 0;
    if (director->HasFailedToStart()) return kDidNotStart;
    // Neither ended nor failed means that the frames ran out.
    engine::Debug::LogError(fmt::format("{}: the match did not reach its end screen within the frame limit",
                                        engine.scene().name()));
    return kDidNotEnd;
}

}  // namespace Tarrowind::GameSystem::Managers
