// quorrel: the game's program. Without a window in this build it runs headless.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <unistd.h>

#include "engine/app/HeadlessRunner.h"

int main(int argc, char** argv) {
    CLI::App app{"Quorrel: a baseball-like game for touch screens"};
    bool headless = false;
    engine::HeadlessOptions options;
    options.scene = "FieldTest";
    std::uint32_t seed = 0;
    std::string assets;
    app.add_flag("--headless", headless, "Run without a window, audio or input device");
    app.add_option("--scene", options.scene, "Scene to load by name")->capture_default_str();
    app.add_option("--frames", options.frames, "Frames to run at 1/60 s each")->capture_default_str()->check(CLI::NonNegativeNumber);
    auto* seedOpt = app.add_option("--seed", seed, "Seed of the random stream");
    app.add_option("--assets", assets, "Folder holding Data/ and Scenes/ (default: ./Assets or the source tree's)");
    CLI11_PARSE(app, argc, argv);

    if (!headless) {
        std::fprintf(stderr, "quorrel: this build has no window yet; run with --headless\n");
        return 1;
    }
    if (*seedOpt) options.seed = seed;
    if (!assets.empty()) options.assetsRoot = assets;
    options.colours = isatty(fileno(stdout)) != 0;
    return engine::RunHeadless(options);
}
