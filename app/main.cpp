// quorrel: the game's program: in a window, offscreen for a screenshot, or headless.
#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <unistd.h>

#include "Scripts/GameSystem/Managers/HeadlessMatch.h"
#include "engine/app/Backends.h"
#include "engine/app/HeadlessRunner.h"
#include "engine/app/WindowRunner.h"

namespace {

// A command-line mistake; the message says what is wrong.
constexpr int kUsageError = 64;
// Most innings a headless match may be asked for (its frame limit grows with them).
constexpr int kMaxInnings = 1000;

// A whole number from min to max, or a message in plain words naming what was given.
CLI::Validator WholeNumber(long long min, long long max, const char* what) {
    // CLI11 takes an empty string from the check as success and other text as the error message.
    // The second argument is the range shown in the help.
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            // Wide enough for the largest seed, 4294967295, which would not fit a 32-bit int.
            long long v = 0;
            const char* end = text.data() + text.size();
            const auto [at, ec] = std::from_chars(text.data(), end, v);
            // from_chars stops at the first character it cannot use, so at == end is what refuses
            // "12x". For 1 to 1000, "1000" passes, while "1001" and an empty text fail; a number
            // too big for long long sets ec.
            if (ec == std::errc() && at == end && v >= min && v <= max) return {};
            return "'" + text + "' is not " + what + ": give a whole number from " + std::to_string(min) + " to " +
                   std::to_string(max);
        },
        std::to_string(min) + ".." + std::to_string(max));
}

// The window and the screenshot run on the backends library, loaded here.
int RunWithBackends(const engine::HeadlessOptions& game, const engine::WindowOptions& window,
                    int (*engine::Backends::*entry)(const engine::HeadlessOptions&, const engine::WindowOptions&)) {
    std::string error;
    // The entry table is used only after a successful load; otherwise the reason goes to stderr
    // and the status tells that there are no graphics.
    if (!engine::Backends::Load(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return engine::NoGraphicsStatus;
    }
    // entry points to a member of the table that is itself a function pointer: .* picks the
    // function, then it is called.
    return (engine::Backends::Get().*entry)(game, window);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Quorrel: a baseball-like game for touch screens"};
    bool headless = false;
    bool cpuVsCpu = false;
    engine::HeadlessOptions options;
    options.scene = "MainMenu";  // the program starts at the main menu, in a window and headless
    std::uint32_t seed = 0;
    int innings = 0;
    std::string assets;
    app.add_flag("--headless", headless, "Run without a window, audio or input device");
    app.add_flag("--cpu-vs-cpu", cpuVsCpu,
                 "Both teams played by the computer: runs the match scene to its end screen");
    // capture_default_str reads the variable at this moment, so the default scene has to be set
    // before this line to appear in the help.
    auto* sceneOpt = app.add_option("--scene", options.scene, "Scene to load by name")->capture_default_str();
    auto* framesOpt = app.add_option("--frames", options.frames, "Frames to run at 1/60 s each (a limit with --cpu-vs-cpu)")
                          ->capture_default_str()
                          ->check(WholeNumber(0, std::numeric_limits<int>::max(), "a number of frames"));
    auto* seedOpt = app.add_option("--seed", seed, "Seed of the random stream")
                        ->check(WholeNumber(0, std::numeric_limits<std::uint32_t>::max(), "a seed"));
    auto* inningsOpt = app.add_option("--innings", innings, "Innings of the match (with --cpu-vs-cpu; default: the scene's)")
                           ->check(WholeNumber(1, kMaxInnings, "a number of innings"));
    std::string screenshot;
    std::string size;
    auto* shotOpt = app.add_option("--screenshot", screenshot, "Render offscreen and write the last frame to this PNG file");
    auto* sizeOpt = app.add_option("--size", size, "Picture size for --screenshot, WxH (default 1280x720)");
    app.add_option("--assets", assets, "Folder holding Data/ and Scenes/ (default: ./Assets or the source tree's)");
    // These rules are enforced while parsing, so the code below need not handle --scene with
    // --cpu-vs-cpu, --screenshot with --headless, or --size without --screenshot.
    sceneOpt->excludes(app.get_option("--cpu-vs-cpu"));
    inningsOpt->needs(app.get_option("--cpu-vs-cpu"));
    shotOpt->excludes(app.get_option("--headless"));
    sizeOpt->needs(shotOpt);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the help or the error and returns its code; codes other than 0 become
        // the one usage status.
        return app.exit(e) == 0 ? 0 : kUsageError;  // --help is not a mistake
    }

    engine::WindowOptions window;
    if (!size.empty()) {
        int w = 0, h = 0;
        char extra = 0;
        // The trailing %c catches leftovers: "1280x720" fills two values and passes, "1280x720p"
        // fills three and "1280" only one, so both are refused.
        if (std::sscanf(size.c_str(), "%dx%d%c", &w, &h, &extra) != 2 || w < 1 || h < 1 || w > 8192 || h > 8192) {
            std::fprintf(stderr, "quorrel: --size takes WxH, each 1 to 8192 (got \"%s\")\n", size.c_str());
            return kUsageError;
        }
        window.width = w;
        window.height = h;
    }
    if (cpuVsCpu) {
        // An option tests true when it was given on the command line. Without --innings, nullopt
        // is passed instead of the variable's 0.
        Tarrowind::GameSystem::Managers::HeadlessMatch::Configure(
            options, *inningsOpt ? std::optional<int>(innings) : std::nullopt);
        // A --frames value from the user stands; otherwise the limit follows from the innings.
        if (!*framesOpt)
            options.frames = Tarrowind::GameSystem::Managers::HeadlessMatch::FrameLimit(
                *inningsOpt ? std::optional<int>(innings) : std::nullopt);
    }
    // Only a typed frame count reaches the window. The default in options.frames, or the match
    // limit set above, leaves window.frames as it was.
    if (*framesOpt) window.frames = options.frames;
    // Without --seed the options keep their own seed instead of taking the 0 from above.
    if (*seedOpt) options.seed = seed;
    if (!assets.empty()) options.assetsRoot = assets;
    // isatty gives 0 when the output goes to a file or a pipe, which turns colours off.
    options.colours = isatty(fileno(stdout)) != 0;
    if (!screenshot.empty()) {
        window.screenshot = screenshot;
        return RunWithBackends(options, window, &engine::Backends::runScreenshot);
    }
    // Reached without --screenshot: the window is the default, and only --headless skips loading
    // the backends.
    if (!headless) return RunWithBackends(options, window, &engine::Backends::runWindowed);
    return engine::RunHeadless(options);
}
