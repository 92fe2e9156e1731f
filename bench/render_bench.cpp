// One 1280x720 frame of the match drawn offscreen by the GL backend, the play stepped a few
// seconds in first: our CPU time to build and submit the frame (the draw lists and the GL calls,
// without waiting for them), the whole frame including the rasteriser (Mesa's software one when
// there is no GPU), and the draw calls and texture binds a frame takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "Scripts/GameSystem/Managers/HeadlessMatch.h"
#include "Scripts/Rendering/OutlineRenderFeature.h"
#include "engine/core/AssetRegistry.h"
#include "engine/app/HeadlessRunner.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/render/gl/GlRenderBackend.h"

namespace {

using Tarrowind::GameSystem::Managers::HeadlessMatch;

struct Rig {
    std::unique_ptr<engine::gl::Context> context;
    std::unique_ptr<engine::gl::Device> device;
    std::unique_ptr<engine::gl::GlRenderBackend> backend;
    std::unique_ptr<engine::Engine> engine;
    std::string error;

    // The match a few seconds in: fielders out, a batter at the plate or a ball in play.
    bool Make(int frames) {
        context = engine::gl::Context::CreateOffscreen(1280, 720, &error);
        if (!context) return false;
        device = std::make_unique<engine::gl::Device>(engine::DefaultAssetsRoot() / "Shaders");
        backend = std::make_unique<engine::gl::GlRenderBackend>(*device, false);
        engine::Screen::SetSize(1280, 720);
        engine = std::make_unique<engine::Engine>();
        engine::HeadlessOptions o;
        HeadlessMatch::Configure(o, 1);
        o.seed = 3;
        if (engine::LoadGame(*engine, o) != 0) {
            error = "the match scene does not load";
            return false;
        }
        engine->StepFrames(frames);
        engine->Module<engine::RenderPipeline>().SetBackend(backend.get());
        return true;
    }
    ~Rig() {
        engine.reset();
        backend.reset();
        device.reset();
        context.reset();
        engine::Screen::SetSize(engine::Screen::DefaultWidth, engine::Screen::DefaultHeight);
    }
    void Render() { engine->Module<engine::RenderPipeline>().RunPhase(engine::FramePhase::Render, *engine); }
};

// The match ready to draw, one frame drawn and finished so that its uploads fall outside the timing.
// Argument 1: the match renderer's outline feature on (as the game runs), 0: off.
bool Ready(benchmark::State& state, Rig& rig) {
    if (!rig.Make(600)) {
        state.SkipWithError(("no offscreen context: " + rig.error).c_str());
        return false;
    }
    auto* outline = rig.engine->assets().Get<Tarrowind::Rendering::OutlineRenderFeature>("OutlineFeature");
    if (!outline) {
        state.SkipWithError("the match renderer has no outline feature");
        return false;
    }
    outline->SetActive(state.range(0) != 0);
    state.SetLabel(state.range(0) ? "with outline" : "without outline");
    rig.Render();
    rig.device->Finish();
    rig.device->ResetStats();
    return true;
}

void Counters(benchmark::State& state, Rig& rig, int frames) {
    const auto& s = rig.device->stats();
    state.counters["draw_calls"] = static_cast<double>(s.drawCalls) / frames;
    state.counters["texture_binds"] = static_cast<double>(s.textureBinds) / frames;
}

// The draw lists alone, no GL: what the pipeline works out each frame on the CPU.
void BM_BuildLists(benchmark::State& state) {
    Rig rig;
    if (!rig.Make(600)) return state.SkipWithError(("no offscreen context: " + rig.error).c_str());
    engine::RenderPipeline& p = rig.engine->Module<engine::RenderPipeline>();
    engine::Camera* cam = engine::Camera::Main();
    engine::DrawList opaque, transparent, ui;
    for (auto _ : state) {
        p.BuildOpaque(*rig.engine, *cam, opaque);
        p.BuildTransparent(*rig.engine, *cam, transparent);
        p.BuildUI(*rig.engine, nullptr, 1280, 720, ui);
        benchmark::DoNotOptimize(opaque.vertices().data());
    }
    state.counters["vertices"] = static_cast<double>(opaque.vertices().size() + transparent.vertices().size() + ui.vertices().size());
}
BENCHMARK(BM_BuildLists)->Unit(benchmark::kMillisecond);

// Build and submit: the frame's lists and GL calls, without waiting for the rasteriser. The
// previous frame is finished outside the timing so that its work does not land in this one.
void BM_BuildAndSubmit(benchmark::State& state) {
    Rig rig;
    if (!Ready(state, rig)) return;
    int frames = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        rig.Render();
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        rig.device->Finish();
        ++frames;
    }
    Counters(state, rig, frames);
}
BENCHMARK(BM_BuildAndSubmit)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The whole frame: build, submit and wait until it is drawn.
void BM_WholeFrame(benchmark::State& state) {
    Rig rig;
    if (!Ready(state, rig)) return;
    int frames = 0;
    for (auto _ : state) {
        rig.Render();
        rig.device->Finish();
        ++frames;
    }
    Counters(state, rig, frames);
}
BENCHMARK(BM_WholeFrame)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
