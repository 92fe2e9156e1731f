/*
 * Runs the game without opening a window: LoadGame prepares an engine with its asset folders, data
 * and scene, and RunHeadless then steps it by a fixed delta. The two default-path functions supply
 * the asset root and the cache folder. A failed load gives status 2, which RunHeadless passes on
 * without stepping a frame.
 */
#include "engine/app/HeadlessRunner.h"

#include <cstdio>
#include <cstdlib>

#include "engine/animation/AnimationSystem.h"
#include "engine/audio/AudioLibrary.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/SceneLoader.h"
#include "engine/navigation/NavMesh.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/graph/RendererSystem.h"
#include "engine/video/VideoSystem.h"

namespace engine {

// An Assets folder under the working directory wins if it contains Data. The error_code overload
// makes a failed lookup count as absent instead of throwing.
std::filesystem::path DefaultAssetsRoot() {
    std::error_code ec;
    if (std::filesystem::is_directory("Assets/Data", ec)) return std::filesystem::path("Assets");
#ifdef QUORREL_SOURCE_DIR
    return std::filesystem::path(QUORREL_SOURCE_DIR) / "Assets";
#else
    return std::filesystem::path("Assets");
#endif
}

int RunHeadless(const HeadlessOptions& o) {
    TerminalSink terminal(stdout, o.colours);
    Debug::AddSink(&terminal);
    // Declared after the sink and before the engine, so on every return the engine is destroyed
    // first, then the sink is unregistered, and only then does it go out of scope.
    struct Unsink {
        LogSink* s;
        ~Unsink() { Debug::RemoveSink(s); }
    } unsink{&terminal};

    Engine engine;
    if (const int status = LoadGame(engine, o); status != 0) return status;
    // `frames` is an upper limit. `done` is asked after a step, so at least one frame runs before
    // it can stop the loop; with 0 frames it is not asked at all, yet `finish` still runs.
    for (int i = 0; i < o.frames; ++i) {
        engine.Step(o.frameDelta);
        if (o.done && o.done(engine)) break;
    }
    const int status = o.finish ? o.finish(engine) : 0;
    std::fflush(stdout);
    return status;
}

std::filesystem::path DefaultCacheDirectory() {
    // Taken as it is, even when set but empty, whereas the two variables below are skipped when
    // empty. With none usable the result is an empty path.
    if (const char* dir = std::getenv("QUORREL_CACHE_DIR")) return dir;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "quorrel";
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".cache" / "quorrel";
    return {};
}

int LoadGame(Engine& engine, const HeadlessOptions& o) {
    // Seeded before anything loads, so random draws made during loading follow the seed too.
    if (o.seed) Random::InitState(*o.seed);
    // The field's navigation mesh is read back from there instead of built at every start.
    NavMesh::SetCacheDirectory(DefaultCacheDirectory());
    const std::filesystem::path root = o.assetsRoot.empty() ? DefaultAssetsRoot() : o.assetsRoot;
    // Controllers are read while the data assets load, so the folder is set first.
    engine.Module<AnimationSystem>().SetDirectory(root / "Animation");
    engine.Module<SpriteLibrary>().SetDirectory(root / "Art");
    engine.Module<AudioLibrary>().SetDirectory(root / "Audio");
    engine.Module<ShaderLibrary>().SetDirectory(root / "Shaders");
    engine.Module<VideoSystem>().SetDirectory(root / "Video");
    std::string error;
    if (!engine.assets().LoadDirectory(root / "Data", &error)) {
        Debug::LogError(error);
        return 2;
    }
    // Renderer features record their passes headless too.
    engine.Module<RendererSystem>();
    engine.SetSceneLoader(SceneLoader::FromDirectory(root / "Scenes"));
    if (!engine.LoadSceneNow(o.scene)) return 2;
    // Runs with the scene loaded but before RunHeadless takes its first step.
    if (o.prepare) o.prepare(engine);
    return 0;
}

}  // namespace engine
