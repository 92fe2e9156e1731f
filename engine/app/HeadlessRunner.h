#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace engine {

class Engine;

struct HeadlessOptions {
    std::string scene;
    int frames = 600;
    std::optional<std::uint32_t> seed;
    std::filesystem::path assetsRoot;  // holds Data/, Scenes/, Animation/, Art/ and Video/
    float frameDelta = 1.f / 60.f;
    bool colours = false;
    // Called once the scene is active, before the first frame (set-up such as scripted input).
    std::function<void(Engine&)> prepare;
    // Ends the run early when it holds after a frame.
    std::function<bool(Engine&)> done;
    // Called after the last frame; what it returns is the exit status (0 without it).
    std::function<int(Engine&)> finish;
};

// Loads every data asset, loads the scene by name and steps frames at a fixed delta, printing the
// debug console to standard output. Returns the process exit status (non-zero when loading fails).
int RunHeadless(const HeadlessOptions& options);

// What every runner does first: the seed, the asset folders, every data asset, then the scene by
// name and the options' prepare hook. Returns 0, or the exit status of a failed load (2).
int LoadGame(Engine& engine, const HeadlessOptions& options);

// The Assets folder: ./Assets when present, else the one beside the sources.
std::filesystem::path DefaultAssetsRoot();

// Where built data is kept between runs: $QUORREL_CACHE_DIR (empty: none), else
// $XDG_CACHE_HOME/quorrel, else ~/.cache/quorrel.
std::filesystem::path DefaultCacheDirectory();

}  // namespace engine
