#pragma once
#include <optional>
#include "Scripts/GameForward.h"

namespace Tarrowind::GameSystem::Managers {

class GameDirector;

// The computer-against-computer match of `quorrel --headless --cpu-vs-cpu`: the match scene with
// both team settings given to the computer, run until its end screen.
class HeadlessMatch {
public:
    static constexpr const char* SceneName = "Match";
    // Frames allowed when the command line sets no limit: an hour of play at 60 frames a second
    // for the scene's three innings, twenty minutes more for every inning asked beyond them.
    static constexpr int DefaultFrameLimit = 60 * 60 * 60;
    static int FrameLimit(std::optional<int> innings);

    // Points the runner at the match scene and fills its hooks: the set-up before the first frame,
    // the stop at the end screen (or when the scene fails its checks) and the exit status.
    static void Configure(engine::HeadlessOptions& options, std::optional<int> innings);

    // Both team settings to the computer, each keeping its character, named as the selection
    // screen names a computer team; the innings when given. False, with an error logged, when
    // the scene has no director.
    static bool Prepare(engine::Engine& engine, std::optional<int> innings);
    static GameDirector* FindDirector(engine::Engine& engine);
    // 0 at the end screen; otherwise non-zero, with the reason logged.
    static int ExitStatus(engine::Engine& engine);
};

}  // namespace Tarrowind::GameSystem::Managers
