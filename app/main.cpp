// quorrel: the game's program. Without a window in this build it runs headless.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <optional>
#include <unistd.h>

#include "Scripts/GameSystem/Managers/HeadlessMatch.h"
#include "engine/app/HeadlessRunner.h"

int main(int argc, char** argv) {
    CLI::App app{"Quorrel: a baseball-like game for touch screens"};
    bool headless = false;
    bool cpuVsCpu = false;
    engine::HeadlessOptions options;
    options.scene = "FieldTest";
    std::uint32_t seed = 0;
    int innings = 0;
    std::string assets;
    app.add_flag("--headless", headless, "Run without a window, audio or input device");
    app.add_flag("--cpu-vs-cpu", cpuVsCpu,
                 "Both teams played by the computer: runs the match scene to its end screen");
    auto* sceneOpt = app.add_option("--scene", options.scene, "Scene to load by name")->capture_default_str();
    auto* framesOpt = app.add_option("--frames", options.frames, "Frames to run at 1/60 s each (a limit with --cpu-vs-cpu)")
                          ->capture_default_str()
                          ->check(CLI::NonNegativeNumber);
    auto* seedOpt = app.add_option("--seed", seed, "Seed of the random stream");
    auto* inningsOpt = app.add_option("--innings", innings, "Innings of the match (with --cpu-vs-cpu; default: the scene's)")
                           ->check(CLI::PositiveNumber);
    app.add_option("--assets", assets, "Folder holding Data/ and Scenes/ (default: ./Assets or the source tree's)");
    sceneOpt->excludes(app.get_option("--cpu-vs-cpu"));
    inningsOpt->needs(app.get_option("--cpu-vs-cpu"));
    CLI11_PARSE(app, argc, argv);

    if (!headless) {
        std::fprintf(stderr, "quorrel: this build has no window yet; run with --headless\n");
        return 1;
    }
    if (cpuVsCpu) {
        Tarrowind::GameSystem::Managers::HeadlessMatch::Configure(
            options, *inningsOpt ? std::optional<int>(innings) : std::nullopt);
        if (!*framesOpt) options.frames = Tarrowind::GameSystem::Managers::HeadlessMatch::DefaultFrameLimit;
    }
    if (*seedOpt) options.seed = seed;
    if (!assets.empty()) options.assetsRoot = assets;
    options.colours = isatty(fileno(stdout)) != 0;
    return engine::RunHeadless(options);
}
