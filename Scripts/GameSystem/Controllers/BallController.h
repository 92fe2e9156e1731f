/*
 * Declares a ball that other code drives through IBall while the engine runs it as a component.
 * The state, the bounce flag and the last hit direction are kept here and read through plain
 * getters, and the physical body is a separate view. News leaves by three events that callers
 * subscribe to, beside the signal asset held as a field.
 */
#pragma once
// The game logic of the one ball of a match: its state machine, the toss routine, the camera
// switch between the hand and the ball, and the announcements on the ball-state channel.
#include "Scripts/GameSystem/Enums/BallState.h"
#include "Scripts/GameSystem/Interfaces/IBall.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::GameSystem::Controllers {

// The Component base brings the engine hooks and IBall brings the game-facing calls. IBall's
// destructor is protected, so outside code cannot delete the ball through an IBall pointer; its
// lifetime belongs to the component side.
class BallController : public engine::Component, public Interfaces::IBall {
public:
    using BallState = Enums::BallState;
    using CharacterEntity = CharacterSystem::Entities::CharacterEntity;
    using StateChangedHandler = engine::Handler<IBall*, BallState>;
    using FirstBounceHandler = engine::Handler<engine::Vector3>;
    using HitHandler = engine::Handler<IBall*, engine::Vector3>;

    static void Reflect(engine::TypeBuilder<BallController>& t);

    // IBall
    BallState CurrentState() const override { return currentState_; }
    engine::Vector3 WorldPosition() const override;
    engine::Vector3 Velocity() const override;
    bool HasBounced() const override { return hasBounced_; }
    void Toss() override;
    void StopAndHover() override;
    void PrepareAndAnimateHit(engine::Vector2 swipeDirection, float forceMultiplier) override;
    void HitWithLastResult() override;
    void Hit(CharacterEntity* character, engine::Vector3 direction, float force) override;
    void ResetBall(engine::Vector3 startPosition) override;
    void Catch(CharacterEntity* character, engine::Transform* attachPoint) override;
    void Throw(engine::Vector3 direction, float force) override;

    // Subscribers should pair each Add with a Remove before they go away.
    void AddOnStateChanged(const StateChangedHandler& h) { onStateChanged_.Add(h); }
    void RemoveOnStateChanged(const StateChangedHandler& h) { onStateChanged_.Remove(h); }
    void AddOnFirstBounce(const FirstBounceHandler& h) { onFirstBounce_.Add(h); }
    void RemoveOnFirstBounce(const FirstBounceHandler& h) { onFirstBounce_.Remove(h); }
    void AddOnHit(const HitHandler& h) { onHit_.Add(h); }
    void RemoveOnHit(const HitHandler& h) { onHit_.Remove(h); }

    // The body this controller drives, null when it has none.
    Views::BallView* View() const;
    engine::Vector3 lastHitDirection() const { return lastHitDirection_; }

    void Awake() override;
    void OnDestroy() override;

private:
    void Announce(BallState state);
    void HandleFirstBounce(engine::Vector3 position);
    engine::Routine TossedTime();

    // Signals
    Scriptables::BallStateSignalScriptable* ballStateSignal = nullptr;
    // Animation Sync
    engine::Ref<engine::VirtualCamera> handCamera;
    engine::Ref<engine::VirtualCamera> ballCamera;
    engine::Vector3 modificationInc{0.f};
    // Toss Settings
    float tossUpwardForce = 8.f;
    bool constrainToVertical = true;
    float verticalConstraintForce = 50.f;
    // Ball View
    engine::Ref<Views::BallView> view;

    // Starts at the enum's zero value, so a ball that nobody has touched reads as Waiting.
    BallState currentState_ = BallState::Waiting;
    bool hasBounced_ = false;
    // Holds the zero vector until a direction is stored, so a reader must not normalise it
    // blindly.
    engine::Vector3 lastHitDirection_{0.f};

    // State and hit events pass the ball as IBall, which keeps listeners independent of this
    // class; the bounce event carries a position alone.
    engine::Event<IBall*, BallState> onStateChanged_;
    engine::Event<engine::Vector3> onFirstBounce_;
    engine::Event<IBall*, engine::Vector3> onHit_;
};

}  // namespace Tarrowind::GameSystem::Controllers
