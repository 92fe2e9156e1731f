/*
 * Builds a small playable scene for character tests and stands in for the ball. SetUp creates the
 * shared assets, the animator controller and the aiming object; a test then calls BuildField and
 * RegisterBases as needed and makes figures with MakeFigure. Each figure receives the shared stats
 * and the address of the fixture's one ball, so a test steers it by writing the ball's public
 * fields and reads its actions from the ball's counters. The field is built before figures have to
 * walk.
 */
#pragma once
// A tiny match scene built in code: a flat walkable field, the shared assets, a scripted ball and
// figures wired as the editor would wire them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/CharacterSystem/Entities/CharacterEntity.h"
#include "Scripts/CharacterSystem/Scriptables/CharacterSignalScriptable.h"
#include "Scripts/CharacterSystem/Scriptables/CharacterStatsScriptable.h"
#include "Scripts/FieldSystem/Scriptables/BasementSignalScriptable.h"
#include "Scripts/FieldSystem/Scriptables/FieldLayoutScriptable.h"
#include "Scripts/GameSystem/Controllers/AimingController.h"
#include "Scripts/GameSystem/Interfaces/IBall.h"
#include "Scripts/GameSystem/Scriptables/BallStateSignalScriptable.h"
#include "Scripts/GameSystem/Scriptables/LiveGameStatusScriptable.h"
#include "Scripts/GameSystem/Scriptables/PlayResultSignalScriptable.h"
#include "Scripts/GameSystem/Scriptables/RunnerArrivalSignalScriptable.h"
#include "Scripts/GameSystem/Views/TossView.h"
#include "Scripts/InputSystem/Scriptables/TouchSignalScriptable.h"
#include "Scripts/UISystem/Scriptables/ThrowUIStateSignalScriptable.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavigationWorld.h"
#include "engine/navigation/PathAgent.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GameAssetSet.h"

namespace figures_test {

namespace TS = Tarrowind::CharacterSystem::Scriptables;
namespace GS = Tarrowind::GameSystem::Scriptables;
namespace FS = Tarrowind::FieldSystem::Scriptables;
using Tarrowind::CharacterSystem::Entities::CharacterEntity;
using Tarrowind::FieldSystem::Enums::BasementPosition;
using Tarrowind::GameSystem::Enums::BallState;
using Tarrowind::GameSystem::Interfaces::IBall;
using CharacterControllerType = Tarrowind::CharacterSystem::Controllers::Interfaces::CharacterControllerType;

// A ball that does what it is told and records it; the hooks stand for the listeners that run
// inside a hit or a catch (the turn manager).
class ScriptedBall final : public IBall {
public:
    // Tests write these directly. Nothing here moves the ball, so its position stays put whatever
    // the velocity says, even after a catch or a throw.
    BallState state = BallState::Waiting;
    engine::Vector3 position{0.f};
    engine::Vector3 velocity{0.f};

    // Tosses, hovers and catches count every call; hits and throws count only the calls that the
    // ball's state allows.
    int tosses = 0, hovers = 0, hits = 0, catches = 0, throws = 0;
    CharacterEntity* hitter = nullptr;
    engine::Vector3 hitDirection{0.f};
    float hitForce = 0.f;
    CharacterEntity* catcher = nullptr;
    engine::Transform* attachPoint = nullptr;
    engine::Vector3 throwDirection{0.f};
    float throwForce = 0.f;
    std::function<void()> onHit;
    std::function<void()> onCatch;

    BallState CurrentState() const override { return state; }
    engine::Vector3 WorldPosition() const override { return position; }
    engine::Vector3 Velocity() const override { return velocity; }
    bool HasBounced() const override { return false; }
    // The call is counted even when it changes nothing. It leads only to PreTossed, so a test that
    // needs a ball in the toss sets Tossed itself.
    void Toss() override {
        ++tosses;
        if (state == BallState::Waiting) state = BallState::PreTossed;
    }
    void StopAndHover() override {
        ++hovers;
        if (state == BallState::Tossed) state = BallState::Hovering;
    }
    void PrepareAndAnimateHit(engine::Vector2, float) override {}
    void HitWithLastResult() override {}
    void Hit(CharacterEntity* character, engine::Vector3 direction, float force) override {
        // A swing at a ball that is neither tossed nor hovering leaves no trace: no count, no
        // record and no hook.
        if (state != BallState::Tossed && state != BallState::Hovering) return;
        ++hits;
        state = BallState::Hit;
        hitter = character;
        hitDirection = direction;
        hitForce = force;
        // Called last, so the listener sees the new state and the full record, and whatever it
        // changes is not overwritten here.
        if (onHit) onHit();
    }
    // Only the state and the position go back; velocity, counters, records and hooks stay. A test
    // that wants a clean ball assigns a new ScriptedBall.
    void ResetBall(engine::Vector3 start) override {
        state = BallState::Waiting;
        position = start;
    }
    // Accepts a catch in any state, unlike Hit and Throw, so a caller that fails to check the
    // state shows up in the count.
    void Catch(CharacterEntity* character, engine::Transform* attach) override {
        ++catches;
        state = BallState::HeldByCatcher;
        catcher = character;
        attachPoint = attach;
        if (onCatch) onCatch();
    }
    void Throw(engine::Vector3 direction, float force) override {
        // Only a held ball can be thrown, and throwing puts it InAir, so a second throw without a
        // catch in between is not counted.
        if (state != BallState::HeldByCatcher) return;
        ++throws;
        state = BallState::InAir;
        throwDirection = direction;
        throwForce = force;
    }
};

// Plain pointers into the scene, which owns the objects; they dangle once the figure is destroyed.
// The marker, hint and toss stay null unless the options ask for them.
struct Figure {
    CharacterEntity* entity = nullptr;
    engine::GameObject* object = nullptr;
    engine::PathAgent* agent = nullptr;
    engine::Animator* animator = nullptr;
    engine::Transform* hand = nullptr;
    engine::GameObject* marker = nullptr;
    engine::GameObject* hint = nullptr;
    Tarrowind::GameSystem::Views::TossView* toss = nullptr;

    // Lets a test write f->SetRole(...) for the entity and f.hand or f.agent for the parts around
    // it.
    CharacterEntity* operator->() const { return entity; }
};

struct FigureOptions {
    bool agent = true;
    bool markers = false;
    bool toss = false;
    // Measured in the figure's own space, so it turns and scales with the figure.
    engine::Vector3 handOffset{0.f, 1.f, 0.f};
};

class FigureScene : public testing_support::EngineTest, protected testing_support::GameAssetSet {
protected:
    void SetUp() override {
        auto& assets = engine.assets();
        CreateGameAssets(assets);
        std::string error;
        // Loaded after the assets have been created, and then written into the stats that every
        // figure here is given. The error text is kept for the failure message.
        controller = engine.Module<engine::AnimationSystem>().LoadController("Player1", &error);
        ASSERT_NE(controller, nullptr) << error;
        Set(*stats, "animatorController", controller);
        aimObject = scene().CreateGameObject("Aim");
        aim = aimObject->AddComponent<Tarrowind::GameSystem::Controllers::AimingController>();
    }

    void TearDown() override {
        // Figures, and the roles they retired, go before the ball and the test's own records.
        engine.NewScene("Empty");
        // This frame still runs inside TearDown, while the ball that the figures point to exists.
        Frames(1);
    }

    // A flat walkable field, size x size metres, centred on the origin.
    void BuildField(float size = 60.f) {
        engine::GameObject* ground = scene().CreateGameObject("Ground");
        auto& nav = engine.Module<engine::NavigationWorld>();
        // The quad is flat, with a height of 0. Marking it walkable is not enough for agents; the
        // rebuild turns it into a mesh they can use.
        nav.SetWalkable(*ground, {engine::NavigationWorld::Walkable::Shape::Quad, {size, 0.f, size}});
        ASSERT_TRUE(nav.Rebuild(scene()));
    }

    // F must derive from CharacterEntity, since the result is kept as one; a test can pass its own
    // subclass.
    template <class F = CharacterEntity>
    Figure MakeFigure(const std::string& name, engine::Vector3 position, FigureOptions options = {}) {
        Figure f;
        f.object = scene().CreateGameObject(name);
        // Kept inactive while the components are added and their references set, so the entity
        // does not start up half wired. It is switched on only near the end.
        f.object->SetActive(false);
        f.object->transform()->SetPosition(position);
        f.animator = f.object->AddComponent<engine::Animator>();
        if (options.agent) f.agent = f.object->AddComponent<engine::PathAgent>();
        engine::GameObject* hand = scene().CreateGameObject("Hand", f.object->transform());
        hand->transform()->SetLocalPosition(options.handOffset);
        f.hand = hand->transform();
        f.entity = f.object->AddComponent<F>();
        CharacterEntity& e = *f.entity;
        Set(e, "animator", engine::Ref<engine::Animator>(f.animator));
        // Without the agent option this stores an empty reference, which is how a figure without a
        // path agent is made.
        Set(e, "pathAgent", engine::Ref<engine::PathAgent>(f.agent));
        Set(e, "handAttach", engine::Ref<engine::Transform>(f.hand));
        WireSharedAssets(e);
        if (options.markers) {
            f.marker = scene().CreateGameObject("Marker", f.object->transform());
            f.hint = scene().CreateGameObject("Hint", f.object->transform());
            Set(e, "playerIndicator", engine::Ref<engine::GameObject>(f.marker));
            Set(e, "swipeToTossIndicator", engine::Ref<engine::GameObject>(f.hint));
        }
        if (options.toss) {
            // Created at the top of the scene, not below the figure, so destroying the figure
            // leaves it in place.
            engine::GameObject* spot = scene().CreateGameObject(name + "Toss");
            f.toss = spot->AddComponent<Tarrowind::GameSystem::Views::TossView>();
            Set(*f.toss, "ballStateSignal", ballStateSignal);
            Set(e, "tossView", engine::Ref<Tarrowind::GameSystem::Views::TossView>(f.toss));
        }
        f.object->SetActive(true);
        // Comes after activation and hands over the ball's address, not a copy, so later changes
        // to the ball reach every figure.
        f.entity->Init(stats, &ball, aim, nullptr);
        return f;
    }

    void RegisterBases(std::vector<std::pair<BasementPosition, engine::Vector3>> bases) {
        std::vector<FS::BaseLocation> list;
        for (auto& [b, p] : bases) list.push_back({b, p});
        // A refused registration fails the test at once, but the ASSERT only leaves this helper;
        // the calling test goes on.
        ASSERT_TRUE(fieldLayout->RegisterBases(list));
    }

    engine::AnimatorController* controller = nullptr;
    engine::GameObject* aimObject = nullptr;
    Tarrowind::GameSystem::Controllers::AimingController* aim = nullptr;
    // One ball shared by all figures of a test, held by value so that its address stays the same
    // for the fixture's whole life.
    ScriptedBall ball;
};

}  // namespace figures_test
