/*
 * Gives the ball tests a wired ball, ways to force its state and speed, and a record of what it
 * announces. Build creates the objects with the ball inactive, subscribes to the channel,
 * activates the ball and then subscribes to the controller's own events. A test may open a new
 * scene and call Build again: the objects are new, but the channel asset is found and reused.
 * Steps runs the whole engine, while FlyingAt and NextContactAt call the view's FixedUpdate
 * directly, so that a test can deliver a contact by hand at a chosen speed.
 */
#pragma once
// The ball as the match has it, built in code: body, sphere, ball body, controller, trail, audio,
// bounce effect, two virtual cameras, a plane ground and the ball-state channel, with every
// channel and own event written to one journal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/GameSystem/Controllers/BallController.h"
#include "Scripts/GameSystem/Scriptables/BallStateSignalScriptable.h"
#include "Scripts/GameSystem/Views/BallView.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PlaneCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/VirtualCamera.h"
#include "tests/support/EngineFixture.h"

namespace ball_test {

using Tarrowind::CharacterSystem::Entities::CharacterEntity;
using Tarrowind::GameSystem::Controllers::BallController;
using Tarrowind::GameSystem::Enums::BallState;
using Tarrowind::GameSystem::Interfaces::IBall;
using Tarrowind::GameSystem::Scriptables::BallStateSignalScriptable;
using Tarrowind::GameSystem::Views::BallView;
using engine::Vector3;

// Journal entries are built from this text, so renaming an enum value changes the strings that
// tests expect.
inline std::string Name(BallState s) { return engine::EnumName(s); }

// Base fixture of the ball tests. The raw pointers refer to objects made by the scene and the
// asset registry; take them afresh after each Build rather than keeping copies.
class BallRig : public testing_support::EngineTest {
protected:
    // Fifty steps make one second, which is how step counts in the tests turn into time: Steps(5)
    // is 0.1 s.
    static constexpr float kStep = 0.02f;

    BallStateSignalScriptable* signal = nullptr;
    engine::GameObject* ball = nullptr;
    engine::Rigidbody* rb = nullptr;
    BallView* view = nullptr;
    BallController* controller = nullptr;
    engine::TrailRenderer* trail = nullptr;
    engine::AudioSource* audio = nullptr;
    engine::ParticleEffect* effect = nullptr;
    engine::VirtualCamera* handCam = nullptr;
    engine::VirtualCamera* ballCam = nullptr;
    // The clips are handed to the view by address, so they live in the fixture and serve each view
    // that Build makes.
    engine::AudioClip bounceClip{"Bounce", 0.2f};
    engine::AudioClip hitClip{"Hit", 0.3f};
    std::vector<std::string> journal;  // "channel:..." and "own:..." entries, in order

    void SetUp() override { Build(); }

    // `withBody` false leaves the controller alone on its object.
    void Build(bool withBody = true, Vector3 at = {0, 1, 0}) {
        // Create runs the first time only; later Builds in the same test get the existing asset,
        // along with the handlers still subscribed to it.
        signal = engine.assets().Find("BallStateSignal")
                     ? engine.assets().Get<BallStateSignalScriptable>("BallStateSignal")
                     : engine.assets().Create<BallStateSignalScriptable>("BallStateSignal");
        scene().CreateGameObject("Ground")->AddComponent<engine::PlaneCollider>();
        handCam = scene().CreateGameObject("HandCamera")->AddComponent<engine::VirtualCamera>();
        // The hand camera starts ahead, 1 against 0. A strike swaps the two values and a reset
        // swaps them back.
        handCam->SetPriority(1);
        ballCam = scene().CreateGameObject("BallCamera")->AddComponent<engine::VirtualCamera>();
        ballCam->SetPriority(0);
        effect = scene().CreateGameObject("BounceEffect")->AddComponent<engine::ParticleEffect>();

        ball = scene().CreateGameObject("Ball");
        // Stays inactive until the fields are set, so that the components start up with their
        // references already in place.
        ball->SetActive(false);
        ball->transform()->SetPosition(at);
        // Without a body, the members assigned in this block keep their earlier values, so such a
        // test should go through `controller`.
        if (withBody) {
            rb = ball->AddComponent<engine::Rigidbody>();
            rb->SetIsKinematic(true);  // waiting at the toss spot, as scenes store it
            ball->AddComponent<engine::SphereCollider>();
            audio = ball->AddComponent<engine::AudioSource>();
            trail = ball->AddComponent<engine::TrailRenderer>();
            view = ball->AddComponent<BallView>();
            Set(*view, "ballTrail", engine::Ref<engine::TrailRenderer>(trail));
            Set(*view, "bounceEffect", engine::Ref<engine::ParticleEffect>(effect));
            Set(*view, "bounceSound", &bounceClip);
            Set(*view, "hitSound", &hitClip);
        }
        controller = ball->AddComponent<BallController>();
        Set(*controller, "ballStateSignal", signal);
        Set(*controller, "handCamera", engine::Ref<engine::VirtualCamera>(handCam));
        Set(*controller, "ballCamera", engine::Ref<engine::VirtualCamera>(ballCam));
        // Subscribed before activation, so anything the channel carries during start-up reaches
        // the journal too. The own events are joined after activation.
        ListenToChannel();
        ball->SetActive(true);
        ListenToOwnEvents();
    }

    template <class V>
    static void Set(engine::Object& target, const char* field, const V& value) {
        // Goes by field name, as a scene file does, so a misspelled name shows up at run time. The
        // ASSERT leaves this helper but does not stop the calling test.
        ASSERT_TRUE(engine::SetFieldByName(target, field, value)) << field;
    }

    // The state a scene could have stored.
    void PutInState(BallState s) { Set(*controller, "CurrentState", s); }

    void ListenToChannel() {
        using S = BallStateSignalScriptable;
        // A rebuilt rig listens once.
        signal->RemoveOnBallStateChanged(S::BallStateChangedHandler::Function(this, 1, {}));
        signal->RemoveOnFirstBounce(S::FirstBounceHandler::Function(this, 2, {}));
        signal->RemoveOnBallHit(S::BallHitHandler::Function(this, 3, {}));
        signal->RemoveOnBallCaught(S::BallCaughtHandler::Function(this, 4, {}));
        signal->AddOnBallStateChanged(S::BallStateChangedHandler::Function(
            this, 1, [this](IBall*, BallState s) { journal.push_back("channel:state:" + Name(s)); }));
        signal->AddOnFirstBounce(
            S::FirstBounceHandler::Function(this, 2, [this](Vector3) { journal.push_back("channel:first"); }));
        signal->AddOnBallHit(S::BallHitHandler::Function(
            this, 3, [this](CharacterEntity*, IBall*, Vector3) { journal.push_back("channel:hit"); }));
        signal->AddOnBallCaught(
            S::BallCaughtHandler::Function(this, 4, [this](CharacterEntity*, IBall*) { journal.push_back("channel:caught"); }));
    }
    void ListenToOwnEvents() {
        // Needs no removal first, because each Build makes a new controller with no listeners from
        // the rig.
        controller->AddOnStateChanged(BallController::StateChangedHandler::Function(
            this, 5, [this](IBall*, BallState s) { journal.push_back("own:state:" + Name(s)); }));
        controller->AddOnFirstBounce(
            BallController::FirstBounceHandler::Function(this, 6, [this](Vector3) { journal.push_back("own:first"); }));
        controller->AddOnHit(
            BallController::HitHandler::Function(this, 7, [this](IBall*, Vector3) { journal.push_back("own:hit"); }));
    }

    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Step(kStep);
    }

    // A contact on a floor, as the physics layer delivers it.
    engine::Collision FloorContact(Vector3 normal = {0, 1, 0}, Vector3 point = {0, 0, 0}) {
        engine::Collision c;
        engine::ContactPoint p;
        p.normal = normal;
        p.point = point;
        c.contacts.push_back(p);
        return c;
    }

    // The ball in free flight with its count at 0, moving at `v` when the next contact comes.
    void FlyingAt(Vector3 v) {
        // A strike with zero force restarts the bounce count without adding speed of its own.
        view->Hit(Vector3(0.f), 0.f);
        // Set before FixedUpdate so that the view's step sees `v`, and again after it because that
        // step may change the speed.
        rb->SetVelocity(v);
        view->FixedUpdate();
        rb->SetVelocity(v);
    }
    // Unlike FlyingAt it makes no strike, so the bounce count carries on from earlier contacts.
    void NextContactAt(Vector3 v) {
        rb->SetVelocity(v);
        view->FixedUpdate();
    }

    // Returns the lines and empties the log, so each call yields just what was written since the
    // one before.
    std::vector<std::string> TakeLog() {
        auto t = log.Texts();
        log.Clear();
        return t;
    }
};

}  // namespace ball_test
