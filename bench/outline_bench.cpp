// The outline feature's cost per frame: the match scene's headless frame with and without it (the
// render graph's bookkeeping), and the pass itself on an offscreen GL context at 1280x720 (recording,
// pooled destination, one full-screen draw of the outline shader, waited for).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Scripts/GameSystem/Managers/HeadlessMatch.h"
#include "Scripts/Rendering/OutlineRenderFeature.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/app/HeadlessRunner.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/SceneLoader.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/render/gl/GlGraphBackend.h"
#include "engine/render/gl/GlRenderTarget.h"
#include "engine/render/graph/RendererSystem.h"

namespace {

using Tarrowind::GameSystem::Managers::HeadlessMatch;
using Tarrowind::Rendering::OutlineRenderFeature;

// The match scene loaded, its opening played; the outline feature on or off.
std::unique_ptr<engine::Engine> MatchEngine(bool outline, std::string* error) {
    // Returns null with the reason in *error when the data or the scene fails to load; otherwise
    // the caller owns the engine.
    const std::filesystem::path root = engine::DefaultAssetsRoot();
    auto e = std::make_unique<engine::Engine>();
    e->Module<engine::AnimationSystem>().SetDirectory(root / "Animation");
    e->Module<engine::SpriteLibrary>().SetDirectory(root / "Art");
    if (!e->assets().LoadDirectory(root / "Data", error)) return nullptr;
    // The feature is itself a data asset, so it can be switched only after the data directory has
    // been loaded. It is set before the scene comes up, so the opening already runs in the chosen
    // mode.
    e->assets().Get<OutlineRenderFeature>("OutlineFeature")->SetActive(outline);
    // Called for its effect alone: asking for the module creates it, so the renderer system takes
    // part in the frames stepped later.
    e->Module<engine::RendererSystem>();
    e->SetSceneLoader(engine::SceneLoader::FromDirectory(root / "Scenes"));
    // The same seed with and without the outline, so that both cases begin from the same play and
    // differ by the feature.
    engine::Random::InitState(7);
    if (!e->LoadSceneNow(HeadlessMatch::SceneName) || !HeadlessMatch::Prepare(*e, 3)) {
        *error = "the match scene did not load";
        return nullptr;
    }
    e->StepFrames(180);
    return e;
}

void BM_MatchFrameHeadless(benchmark::State& state) {
    std::string error;
    auto e = MatchEngine(state.range(0) != 0, &error);
    if (!e) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The iterations are successive frames of one continuing match, so the result is an average
    // over changing play and not one frame repeated.
    for (auto _ : state) e->Step(1.f / 60.f);
    state.SetLabel(state.range(0) ? "with outline" : "without outline");
}
BENCHMARK(BM_MatchFrameHeadless)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_OutlinePassGl(benchmark::State& state) {
    std::string error;
    // The context can be small because the pass draws into its own 1280x720 target below. It must
    // exist before the device and the target, which need a current GL context, and it is declared
    // first so that it goes last.
    auto context = engine::gl::Context::CreateOffscreen(64, 64, &error);
    if (!context) {
        state.SkipWithError(("no offscreen OpenGL context: " + error).c_str());
        return;
    }
    auto e = MatchEngine(state.range(0) != 0, &error);
    if (!e) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        // This inner block makes the device, backend and target go away while the engine and the
        // GL context still exist.
        engine::gl::Device device(engine::DefaultAssetsRoot() / "Shaders");
        engine::gl::GlGraphBackend backend(device);
        auto& system = e->Module<engine::RendererSystem>();
        system.SetBackend(&backend);
        engine::gl::RenderTarget colour({1280, 720, engine::gl::TextureFormat::RGBA8, 1, true});
        engine::TextureDesc target;
        target.name = "CameraColor";
        target.width = 1280;
        target.height = 720;
        target.depthBufferBits = 24;
        engine::Camera* camera = engine::Camera::Main();
        // The target's texture is imported once, and the same handle serves every frame.
        const engine::BackendTexture id = backend.Import(colour.colorTexture());
        for (auto _ : state) {
            // The match frame is timed along with the pass, so the pass's own cost is the
            // difference between the two cases, not the number reported for one.
            e->Step(1.f / 60.f);
            colour.Bind();
            system.RenderCamera(*camera, target, id, engine::RenderPassEvent::AfterRenderingOpaques);
            // GL calls may return before the drawing is done. Waiting here charges each frame's
            // drawing to its own iteration.
            engine::gl::GlGraphBackend::Finish();
        }
        state.counters["draws_per_frame"] =
            benchmark::Counter(static_cast<double>(backend.draws()), benchmark::Counter::kAvgIterations);
        // The renderer system outlives this block, so it must let go of the backend before the
        // backend is destroyed.
        system.SetBackend(nullptr);
    }
    state.SetLabel(state.range(0) ? "match frame + outline pass, 1280x720" : "match frame, no outline, 1280x720");
}
BENCHMARK(BM_OutlinePassGl)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
