// A whole computer-against-computer match of three innings on the match scene, headless: game
// seconds simulated per wall second and the process's peak memory. The debug console has no sink
// here, so printing is left out; its lines are still made.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "Scripts/GameSystem/Managers/GameDirector.h"
#include "Scripts/GameSystem/Managers/HeadlessMatch.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/app/HeadlessRunner.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteLibrary.h"

namespace {

using Tarrowind::GameSystem::Managers::HeadlessMatch;

// Peak resident memory of this process, in megabytes.
double PeakMegabytes() {
    // Linux keeps this figure in /proc; where the file cannot be opened the result is 0 rather
    // than an error.
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0.0;
    char line[256];
    double kb = 0.0;
    // The value follows the six characters of the label and is given in kB. strtod skips the
    // blanks before the number and stops at the unit, so "VmHWM:  204800 kB" gives 204800, which
    // is returned as 200.
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::strtod(line + 6, nullptr);
    std::fclose(f);
    return kb / 1024.0;
}

void BM_CpuMatchThreeInnings(benchmark::State& state) {
    const std::filesystem::path root = engine::DefaultAssetsRoot();
    double gameSeconds = 0.0;
    std::int64_t frames = 0;
    // Each match gets the next seed. With the iterations fixed at five, a run plays seeds 1 to 5,
    // so results from different runs compare the same matches.
    std::uint32_t seed = 1;
    for (auto _ : state) {
        // Loading the data and the scene is left out of the timing; the clock runs only while the
        // match is played.
        state.PauseTiming();
        auto e = std::make_unique<engine::Engine>();
        e->Module<engine::AnimationSystem>().SetDirectory(root / "Animation");
        e->Module<engine::SpriteLibrary>().SetDirectory(root / "Art");
        std::string error;
        if (!e->assets().LoadDirectory(root / "Data", &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        e->SetSceneLoader(engine::SceneLoader::FromDirectory(root / "Scenes"));
        // Seeded before the scene is loaded, so random draws made during loading and preparation
        // also follow from the seed.
        engine::Random::InitState(seed++);
        if (!e->LoadSceneNow(HeadlessMatch::SceneName) || !HeadlessMatch::Prepare(*e, 3)) {
            state.SkipWithError("the match scene did not load");
            return;
        }
        auto* director = HeadlessMatch::FindDirector(*e);
        state.ResumeTiming();

        // The result is false when the frame limit comes before the end. Such a match is reported
        // as an error, as its numbers would not describe a whole match.
        const bool ended = e->StepUntil([&] { return director->HasEnded(); }, HeadlessMatch::DefaultFrameLimit);

        state.PauseTiming();
        if (!ended) {
            state.SkipWithError("the match did not end");
            return;
        }
        gameSeconds += engine::Time::timeAsDouble();
        frames += engine::Time::frameCount();
        // The engine is destroyed while the clock is stopped, so that tearing it down is not
        // counted as play.
        e.reset();
        state.ResumeTiming();
    }
    // A rate is divided by the measured time, which UseRealTime makes wall time; the next two
    // counters are divided by the number of matches. For example, 9000 game seconds played in 30
    // seconds give 300 per wall second and, over five matches, 1800 per match.
    state.counters["game_s_per_wall_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
    state.counters["game_s_per_match"] = benchmark::Counter(gameSeconds, benchmark::Counter::kAvgIterations);
    state.counters["frames_per_match"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    // A high-water mark for the whole process, so it includes loading and the largest of the
    // matches, not an average.
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_CpuMatchThreeInnings)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
