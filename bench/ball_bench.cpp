// The ball: one fixed step in flight (its own forces plus the physics step), one whole frame in
// flight, and a whole hit from the strike until the ball lies still.
#include <benchmark/benchmark.h>

#include <string>

#include "Scripts/GameSystem/Controllers/BallController.h"
#include "Scripts/GameSystem/Scriptables/BallStateSignalScriptable.h"
#include "Scripts/GameSystem/Views/BallView.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PlaneCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/VirtualCamera.h"

namespace {

using Tarrowind::GameSystem::Controllers::BallController;
using Tarrowind::GameSystem::Enums::BallState;
using Tarrowind::GameSystem::Views::BallView;
using engine::Vector3;

// A fenced 60 m square with the ball waiting at the toss spot.
struct Pitch {
    engine::Engine engine;
    BallController* controller = nullptr;
    BallView* view = nullptr;
    engine::Rigidbody* rb = nullptr;

    Pitch() {
        engine::Scene& scene = engine.NewScene("Bench");
        auto* signal = engine.assets().Create<Tarrowind::GameSystem::Scriptables::BallStateSignalScriptable>("BallStateSignal");
        scene.CreateGameObject("Ground")->AddComponent<engine::PlaneCollider>();
        const std::pair<Vector3, Vector3> walls[] = {
            {{0, 2, 30}, {60, 4, 1}}, {{0, 2, -30}, {60, 4, 1}}, {{30, 2, 0}, {1, 4, 60}}, {{-30, 2, 0}, {1, 4, 60}}};
        for (const auto& [at, size] : walls) {
            auto* wall = scene.CreateGameObject("Wall");
            wall->transform()->SetPosition(at);
            wall->AddComponent<engine::BoxCollider>()->SetSize(size);
        }
        auto* hand = scene.CreateGameObject("HandCamera")->AddComponent<engine::VirtualCamera>();
        auto* ballCam = scene.CreateGameObject("BallCamera")->AddComponent<engine::VirtualCamera>();

        auto* ball = scene.CreateGameObject("Ball");
        ball->SetActive(false);
        ball->transform()->SetPosition({0, 1, 0.6f});
        rb = ball->AddComponent<engine::Rigidbody>();
        rb->SetIsKinematic(true);
        ball->AddComponent<engine::SphereCollider>();
        auto* trail = ball->AddComponent<engine::TrailRenderer>();
        view = ball->AddComponent<BallView>();
        engine::SetFieldByName(*view, "ballTrail", engine::Ref<engine::TrailRenderer>(trail));
        controller = ball->AddComponent<BallController>();
        engine::SetFieldByName(*controller, "ballStateSignal", signal);
        engine::SetFieldByName(*controller, "handCamera", engine::Ref<engine::VirtualCamera>(hand));
        engine::SetFieldByName(*controller, "ballCamera", engine::Ref<engine::VirtualCamera>(ballCam));
        engine::SetFieldByName(*controller, "modificationInc", Vector3(0, 0, 1));
        ball->SetActive(true);
        engine.StepFrames(2, 0.02f);
    }

    // From the toss spot, struck as a batter would.
    void Strike(const Vector3& direction, float force) {
        engine::SetFieldByName(*controller, "CurrentState", BallState::Hovering);
        controller->ResetBall({0, 1, 0.6f});
        engine::SetFieldByName(*controller, "CurrentState", BallState::Hovering);
        controller->Hit(nullptr, direction, force);
    }
};

// The ball's own forces and one physics step, with the ball high in the air.
void BM_BallFixedStepInFlight(benchmark::State& state) {
    Pitch p;
    auto& world = p.engine.Module<engine::PhysicsWorld>();
    p.Strike({0.2f, 1.f, 0.f}, 20.f);  // some 140 m/s up: long in the air
    for (auto _ : state) {
        p.view->FixedUpdate();
        world.Simulate(0.02f);
        if (p.rb->position().y < 5.f) {
            state.PauseTiming();
            p.Strike({0.2f, 1.f, 0.f}, 20.f);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BallFixedStepInFlight);

// A whole frame with one fixed step in it, the ball in flight (hooks, physics, brain, shadow).
void BM_BallFrameInFlight(benchmark::State& state) {
    Pitch p;
    p.Strike({0.2f, 1.f, 0.f}, 20.f);
    for (auto _ : state) {
        p.engine.Step(0.02f);
        if (p.rb->position().y < 5.f) {
            state.PauseTiming();
            p.Strike({0.2f, 1.f, 0.f}, 20.f);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BallFrameInFlight);

// A line drive from the strike until the ball lies still: flight, counted bounces, the engine's
// bounces, rolling to rest against the damping.
void BM_BallWholeHitToRest(benchmark::State& state) {
    Pitch p;
    std::int64_t steps = 0;
    for (auto _ : state) {
        p.Strike({0.5f, 0.3f, 0.f}, 1.f);
        // At rest: slower than 0.1 m/s for half a second (not the top of a small bounce).
        int n = 0, still = 0;
        while (still < 25 && n < 20000) {
            p.engine.Step(0.02f);
            ++n;
            still = glm::length(p.rb->velocity()) < 0.1f ? still + 1 : 0;
        }
        steps += n;
    }
    state.counters["steps_per_hit"] = benchmark::Counter(static_cast<double>(steps) / static_cast<double>(state.iterations()));
    state.counters["per_step"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BallWholeHitToRest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
