// Figures: one frame of 18 figures walking and animating on a match-sized field, and one path
// query on that field's mesh.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Scripts/CharacterSystem/Entities/CharacterEntity.h"
#include "Scripts/CharacterSystem/Roles/FielderRole.h"
#include "Scripts/CharacterSystem/Roles/RunnerRole.h"
#include "Scripts/CharacterSystem/Scriptables/CharacterSignalScriptable.h"
#include "Scripts/CharacterSystem/Scriptables/CharacterStatsScriptable.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavigationWorld.h"
#include "engine/navigation/PathAgent.h"

namespace {

using Tarrowind::CharacterSystem::Entities::CharacterEntity;
using Tarrowind::CharacterSystem::Roles::FielderRole;
using Tarrowind::CharacterSystem::Roles::RunnerRole;
using Tarrowind::FieldSystem::Enums::BasementPosition;
using CharacterControllerType = Tarrowind::CharacterSystem::Controllers::Interfaces::CharacterControllerType;

// The field: a 130 m square of grass with the two benches and the backstop as blocks.
struct Field {
    // The engine outlives everything else here: members are destroyed in reverse order, and the
    // pointers below only borrow objects created through it, so Field deletes none of them.
    engine::Engine engine;
    Tarrowind::CharacterSystem::Scriptables::CharacterStatsScriptable* stats = nullptr;
    Tarrowind::CharacterSystem::Scriptables::CharacterSignalScriptable* signal = nullptr;
    // Parallel lists: AddFigure appends to both, and Restart uses one index for a figure and its
    // starting point. Adding to one alone would send figures back to the wrong places.
    std::vector<CharacterEntity*> figures;
    std::vector<engine::Vector3> starts;

    Field() {
        engine::Scene& scene = engine.NewScene("Match");
        auto& nav = engine.Module<engine::NavigationWorld>();
        using Shape = engine::NavigationWorld::Walkable::Shape;
        nav.SetWalkable(*scene.CreateGameObject("Grass"), {Shape::Quad, {130.f, 0.f, 130.f}});
        const std::pair<const char*, engine::Vector3> blocks[] = {
            {"BenchA", {-30.f, 0.5f, -8.f}}, {"BenchB", {30.f, 0.5f, -8.f}}, {"Backstop", {0.f, 0.5f, -14.f}}};
        for (const auto& [name, at] : blocks) {
            engine::GameObject* block = scene.CreateGameObject(name);
            block->transform()->SetPosition(at);
            nav.SetWalkable(*block, {Shape::Box, {12.f, 1.f, 2.f}});
        }
        // The mesh is built once, after the grass and the three blocks have been marked walkable
        // and before any figure is added. A surface added later would need another Rebuild.
        nav.Rebuild(scene);
        stats = engine.assets().Create<Tarrowind::CharacterSystem::Scriptables::CharacterStatsScriptable>("Stats");
        signal = engine.assets().Create<Tarrowind::CharacterSystem::Scriptables::CharacterSignalScriptable>("Signal");
        std::string error;
        // The controller comes from the animation module, which keeps one shared instance per id.
        // The figures are all initialised with this one stats object, so they draw on the same
        // clips.
        engine::SetFieldByName(*stats, "animatorController",
                               engine.Module<engine::AnimationSystem>().LoadController("Player1", &error));
    }

    // Builds one figure from its parts, ready to walk but without a role; Populate leaves the
    // roles to Restart.
    CharacterEntity* AddFigure(const std::string& name, engine::Vector3 at) {
        engine::GameObject* go = engine.scene().CreateGameObject(name);
        // The object stays inactive until its components exist and their references are filled in,
        // so that activation finds the animator, agent, hand and signal already in place.
        go->SetActive(false);
        go->transform()->SetPosition(at);
        auto* animator = go->AddComponent<engine::Animator>();
        auto* agent = go->AddComponent<engine::PathAgent>();
        engine::GameObject* hand = engine.scene().CreateGameObject("Hand", go->transform());
        auto* figure = go->AddComponent<CharacterEntity>();
        engine::SetFieldByName(*figure, "animator", engine::Ref<engine::Animator>(animator));
        engine::SetFieldByName(*figure, "pathAgent", engine::Ref<engine::PathAgent>(agent));
        engine::SetFieldByName(*figure, "handAttach", engine::Ref<engine::Transform>(hand->transform()));
        engine::SetFieldByName(*figure, "characterSignal", signal);
        go->SetActive(true);
        // Init comes after activation and before a controller is chosen. Only the shared stats are
        // given; the other three arguments stay null.
        figure->Init(stats, nullptr, nullptr, nullptr);
        figure->SetController(CharacterControllerType::CPU);
        figures.push_back(figure);
        starts.push_back(at);
        return figure;
    }

    // Nine fielders walking out to deep spots and nine runners running round the far side.
    void Populate() {
        // The x positions run from -40 (i = 0) to 40 (i = 8), ten apart. The fielders must be
        // added first, because Restart takes indices 0 to 8 for fielders and the rest for runners.
        for (int i = 0; i < 9; ++i) {
            const float x = -40.f + 10.f * static_cast<float>(i);
            AddFigure("Fielder" + std::to_string(i), {x, 0.f, -5.f});
        }
        for (int i = 0; i < 9; ++i) {
            const float x = -40.f + 10.f * static_cast<float>(i);
            AddFigure("Runner" + std::to_string(i), {x, 0.f, 55.f});
        }
        Restart();
    }

    // Everyone back to his start with a long way to go.
    void Restart() {
        // Each figure gets a new role object as well as its old position, so its walk begins
        // afresh. Fielder 0 goes from (-40, 0, -5) to (-40, 0, 50), and the first runner from
        // (-40, 0, 55) to (-40, 0, 0): 55 metres in both cases, the two groups heading in opposite
        // directions.
        for (std::size_t i = 0; i < figures.size(); ++i) {
            figures[i]->transform()->SetPosition(starts[i]);
            if (i < 9) {
                figures[i]->SetRole(std::make_unique<FielderRole>(starts[i] + engine::Vector3(0.f, 0.f, 55.f)));
            } else {
                auto runner = std::make_unique<RunnerRole>();
                runner->SetTarget(BasementPosition::Second, starts[i] + engine::Vector3(0.f, 0.f, -55.f));
                figures[i]->SetRole(std::move(runner));
            }
        }
    }

    // One figure within 2 metres of its goal is enough, so the caller can restart everyone before
    // the first of them arrives and stands still.
    bool AnyoneNearlyThere() const {
        for (CharacterEntity* f : figures)
            if (f->PathAgent()->remainingDistance() < 2.f) return true;
        return false;
    }
};

void BM_EighteenFiguresWalkingOneFrame(benchmark::State& state) {
    Field field;
    field.Populate();
    field.engine.StepFrames(30);  // up to speed
    for (auto _ : state) {
        // The timed part is this step plus the short distance check after it. The restart and its
        // 30 frames of getting up to speed run with the clock stopped, so the measured frames have
        // everyone under way.
        field.engine.Step(1.f / 60.f);
        if (field.AnyoneNearlyThere()) {
            state.PauseTiming();
            field.Restart();
            field.engine.StepFrames(30);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_EighteenFiguresWalkingOneFrame)->Unit(benchmark::kMicrosecond);

void BM_PathQueryOnTheMatchField(benchmark::State& state) {
    Field field;
    // The figure has no role and the loop steps no frame, so it does not walk: both queries set
    // out from where it was placed, and their cost does not depend on earlier iterations.
    CharacterEntity* figure = field.AddFigure("Runner", {0.f, 0.f, 0.f});
    engine::PathAgent* agent = figure->PathAgent();
    // Home to the far corner and back, round a bench block.
    const engine::Vector3 targets[] = {{-45.f, 0.f, 60.f}, {35.f, 0.f, -12.f}};
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(agent->SetDestination(targets[i]));
        // Flips between 0 and 1, so the two targets take turns and no query repeats the
        // destination just asked for.
        i ^= 1;
    }
}
BENCHMARK(BM_PathQueryOnTheMatchField)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
