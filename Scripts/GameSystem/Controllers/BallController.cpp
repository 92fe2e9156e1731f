/*
 * Runs the ball's state machine and leaves the motion itself to the view. A batted ball goes
 * through Waiting, PreTossed, Tossed, Hovering and Hit; a catch makes it HeldByCatcher, a throw
 * InAir, and ResetBall returns it to Waiting. Toss, StopAndHover and Throw do nothing when called
 * out of turn. State changes go out before the view is told to move, so handlers run while it
 * still has its earlier motion.
 */
#include "Scripts/GameSystem/Controllers/BallController.h"

#include <fmt/format.h>

#include "Scripts/GameSystem/Scriptables/BallStateSignalScriptable.h"
#include "Scripts/GameSystem/Views/BallView.h"
#include "engine/core/Debug.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/render/VirtualCamera.h"

namespace Tarrowind::GameSystem::Controllers {

using engine::Vector3;
using Enums::BallState;

void BallController::Reflect(engine::TypeBuilder<BallController>& t) {
    t.Field("ballStateSignal", &BallController::ballStateSignal, {.header = "Signals", .required = true})
        .Field("handCamera", &BallController::handCamera, {.header = "Animation Sync"})
        .Field("ballCamera", &BallController::ballCamera)
        .Field("modificationInc", &BallController::modificationInc)
        .Field("tossUpwardForce", &BallController::tossUpwardForce, {.header = "Toss Settings"})
        .Field("constrainToVertical", &BallController::constrainToVertical)
        .Field("verticalConstraintForce", &BallController::verticalConstraintForce)
        .Field("view", &BallController::view, {.header = "Ball View", .required = true, .orOnOwnObject = true})
        .Field("CurrentState", &BallController::currentState_)
        .Field("HasBounced", &BallController::hasBounced_);
}

Views::BallView* BallController::View() const { return view.get(); }

// ---- lifecycle -------------------------------------------------------------------------------

void BallController::Awake() {
    // A view set in the scene wins; otherwise the one on this object is taken.
    if (!view) view = engine::Ref<Views::BallView>(GetComponent<Views::BallView>());
    // Subscribed before Init hands the view its controller, so a bounce reported from then on is
    // heard.
    if (Views::BallView* v = view.get()) v->AddOnFirstBounce(this, &BallController::HandleFirstBounce);
    if (ballStateSignal) ballStateSignal->AddOnRequestBallReset(this, &BallController::ResetBall);
    if (Views::BallView* v = view.get()) v->Init(this);
}

void BallController::OnDestroy() {
    if (ballStateSignal) ballStateSignal->RemoveOnRequestBallReset(this, &BallController::ResetBall);
    if (Views::BallView* v = view.get()) v->RemoveOnFirstBounce(this, &BallController::HandleFirstBounce);
}

// ---- reads -----------------------------------------------------------------------------------

Vector3 BallController::WorldPosition() const {
    // Tosses, hits and throws are carried out by the view, so its transform is the ball's place;
    // the controller's own stands in without one.
    if (const Views::BallView* v = view.get()) return v->transform()->position();
    return transform()->position();
}

Vector3 BallController::Velocity() const {
    if (const Views::BallView* v = view.get()) return v->CurrentVelocity();
    return Vector3(0.f);
}

// ---- state machine ---------------------------------------------------------------------------

void BallController::Announce(BallState state) {
    // Stored before either event, so a handler that reads the controller finds the new state. The
    // shared signal goes first, then the controller's own listeners.
    currentState_ = state;
    if (ballStateSignal) ballStateSignal->RaiseBallStateChanged(this, state);
    onStateChanged_.Raise(this, state);
}

void BallController::Toss() {
    // Only a waiting ball is tossed, so a repeated call during the toss starts no second routine.
    if (currentState_ != BallState::Waiting) return;
    Announce(BallState::PreTossed);
    if (Views::BallView* v = view.get()) v->Toss(tossUpwardForce, constrainToVertical, verticalConstraintForce);
    StartRoutine(TossedTime());
}

engine::Routine BallController::TossedTime() {
    // The first look comes 0.1 s after the toss, giving the ball time to start rising before it is
    // asked about its apex.
    co_await engine::WaitForSeconds(0.1);
    for (;;) {
        // Tested on each pass: if a catch, for instance, has changed the state meanwhile, the
        // routine ends without announcing Tossed.
        if (currentState_ != BallState::PreTossed) co_return;
        if (Views::BallView* v = view.get(); v && v->IsDescendingOrApex()) {
            Announce(BallState::Tossed);
            engine::Debug::Log("Pelota en estado Tossed - Lista para batear");
            co_return;
        }
        // Looks again once per physics step, the pace at which physics moves the ball.
        co_await engine::WaitForFixedUpdate();
    }
}

// Hit calls this as well; a separate call beforehand is fine, because the second one finds
// Hovering and returns.
void BallController::StopAndHover() {
    if (currentState_ != BallState::Tossed) return;
    Announce(BallState::Hovering);
    if (Views::BallView* v = view.get()) v->StopAndHover();
    engine::Debug::Log("Pelota detenida para bateo");
}

void BallController::PrepareAndAnimateHit(engine::Vector2, float) {}

void BallController::HitWithLastResult() { engine::Debug::Log("Evento de animación recibido. Golpeando la pelota..."); }

// With a direction of (0.2, 0.5, 1) and a modificationInc of (0, 0.1, 2) the ball leaves along
// (0.2, 0.6, 2): x and y add up, z is replaced.
void BallController::Hit(CharacterEntity* character, Vector3 direction, float force) {
    // Turns Tossed into Hovering, so listeners get Hovering and then Hit for one strike.
    StopAndHover();
    // The forward part of every strike comes from the scene's offset alone.
    lastHitDirection_ = Vector3(direction.x + modificationInc.x, direction.y + modificationInc.y, modificationInc.z);
    // From another state, such as Waiting, the strike ends here with no events and no camera
    // change.
    if (currentState_ != BallState::Tossed && currentState_ != BallState::Hovering) return;
    // Cleared before the events below, so their handlers do not see a bounce from earlier play.
    hasBounced_ = false;
    Announce(BallState::Hit);
    Views::BallView* v = view.get();
    if (v) v->Hit(lastHitDirection_, force);
    // Read after the view's Hit, so listeners get the launch velocity. Without a view it is
    // direction times force: (0, 0.5, 2) at force 10 gives (0, 5, 20).
    const Vector3 velocity = v ? v->CurrentVelocity() : lastHitDirection_ * force;
    if (ballStateSignal) ballStateSignal->RaiseBallHit(character, this, velocity);
    onHit_.Raise(this, velocity);
    // Swapping the priorities passes the shot from the hand camera to the ball camera; ResetBall
    // swaps them back.
    if (engine::VirtualCamera* hand = handCamera.get()) hand->SetPriority(0);
    if (engine::VirtualCamera* ball = ballCamera.get()) ball->SetPriority(1);
    engine::Debug::Log(fmt::format("Pelota golpeada - Fuerza: {}, Dirección: {}", engine::FormatF1(force),
                                   engine::ToString(direction)));
}

void BallController::ResetBall(Vector3 startPosition) {
    // A reset is ignored during PreTossed, so the routine started by Toss can still bring the ball
    // to Tossed.
    if (currentState_ == BallState::PreTossed) return;
    Announce(BallState::Waiting);
    if (Views::BallView* v = view.get()) v->ResetView(startPosition);
    if (engine::VirtualCamera* hand = handCamera.get()) hand->SetPriority(1);
    if (engine::VirtualCamera* ball = ballCamera.get()) ball->SetPriority(0);
    hasBounced_ = false;
    engine::Debug::Log("Pelota reseteada");
}

void BallController::Catch(CharacterEntity* character, engine::Transform* attachPoint) {
    // Set directly and not through Announce: the catch goes out as its own event, and
    // onStateChanged_ is not raised here.
    currentState_ = BallState::HeldByCatcher;
    if (ballStateSignal) ballStateSignal->RaiseBallCaught(character, this);
    if (Views::BallView* v = view.get()) v->AttachTo(attachPoint);
}

void BallController::Throw(Vector3 direction, float force) {
    // Only a held ball can be thrown. As in Catch, onStateChanged_ stays silent; the shared signal
    // alone carries InAir.
    if (currentState_ != BallState::HeldByCatcher) return;
    currentState_ = BallState::InAir;
    if (ballStateSignal) ballStateSignal->RaiseBallStateChanged(this, BallState::InAir);
    if (Views::BallView* v = view.get()) v->Throw(direction, force);
}

void BallController::HandleFirstBounce(Vector3 position) {
    // Set before both events, so their handlers already find the bounce recorded.
    hasBounced_ = true;
    if (ballStateSignal) ballStateSignal->RaiseFirstBounce(position);
    onFirstBounce_.Raise(position);
}

ENGINE_REGISTER_TYPE(BallController);

}  // namespace Tarrowind::GameSystem::Controllers
