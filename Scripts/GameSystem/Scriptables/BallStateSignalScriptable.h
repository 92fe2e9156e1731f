/*
 * Carries ball events from whoever raises them to whoever has subscribed, so the two sides share
 * only this asset and need not know each other. Each event follows one pattern: add and remove a
 * ready-made handler, add and remove a receiver with its method, and raise. TurnManager, for one,
 * subscribes to the hit, caught and reset events when enabled and leaves them when disabled.
 * Because the asset is shared, a subscriber must remove what it added before it goes away.
 */
#pragma once
// Event channel: a data asset whose handler lists exist only at run time.
#include "Scripts/FieldSystem/Enums/BasementPosition.h"
#include "Scripts/GameSystem/Enums/BallState.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/ScriptableObject.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::GameSystem::Scriptables {

// Everything the ball tells the rest of the match.
class BallStateSignalScriptable : public engine::ScriptableObject {
public:
    using CharacterEntity = Tarrowind::CharacterSystem::Entities::CharacterEntity;
    using IBall = Tarrowind::GameSystem::Interfaces::IBall;
    using BallState = Tarrowind::GameSystem::Enums::BallState;
    using BasementPosition = Tarrowind::FieldSystem::Enums::BasementPosition;

    using BallStateChangedHandler = engine::Handler<IBall*, BallState>;
    using FirstBounceHandler = engine::Handler<engine::Vector3>;
    using BallHitHandler = engine::Handler<CharacterEntity*, IBall*, engine::Vector3>;
    using BallCaughtHandler = engine::Handler<CharacterEntity*, IBall*>;
    using TryThrowBallToBasementHandler = engine::Handler<BasementPosition>;
    using RequestBallResetHandler = engine::Handler<engine::Vector3>;

    static void Reflect(engine::TypeBuilder<BallStateSignalScriptable>& t);
    // Handlers on the channel's events, each event's empty one included (no handler may outlive
    // its scene).
    std::size_t HandlerCount() const { return onBallStateChanged_.Count() + onFirstBounce_.Count() + onBallHit_.Count() + onBallCaught_.Count() + onTryThrowBallToBasement_.Count() + onRequestBallReset_.Count(); }

    // Pair this form with the matching remove: the handler passed there has to equal the one added
    // here.
    void AddOnBallStateChanged(const BallStateChangedHandler& handler) { onBallStateChanged_.Add(handler); }
    void RemoveOnBallStateChanged(const BallStateChangedHandler& handler) { onBallStateChanged_.Remove(handler); }
    // Receiver and method types are deduced separately, so a class can subscribe a private method
    // by passing its pointer from inside its own code, as TurnManager does with HandleBallHit.
    template <class R, class M>
    void AddOnBallStateChanged(R* receiver, M method) { onBallStateChanged_.Add(receiver, method); }
    template <class R, class M>
    void RemoveOnBallStateChanged(R* receiver, M method) { onBallStateChanged_.Remove(receiver, method); }
    // The raising methods are const, so a sender needs only a const pointer to the channel.
    void RaiseBallStateChanged(IBall* ball, BallState state) const { onBallStateChanged_.Raise(ball, state); }

    void AddOnFirstBounce(const FirstBounceHandler& handler) { onFirstBounce_.Add(handler); }
    void RemoveOnFirstBounce(const FirstBounceHandler& handler) { onFirstBounce_.Remove(handler); }
    template <class R, class M>
    void AddOnFirstBounce(R* receiver, M method) { onFirstBounce_.Add(receiver, method); }
    template <class R, class M>
    void RemoveOnFirstBounce(R* receiver, M method) { onFirstBounce_.Remove(receiver, method); }
    void RaiseFirstBounce(engine::Vector3 direction) const { onFirstBounce_.Raise(direction); }

    void AddOnBallHit(const BallHitHandler& handler) { onBallHit_.Add(handler); }
    void RemoveOnBallHit(const BallHitHandler& handler) { onBallHit_.Remove(handler); }
    template <class R, class M>
    void AddOnBallHit(R* receiver, M method) { onBallHit_.Add(receiver, method); }
    template <class R, class M>
    void RemoveOnBallHit(R* receiver, M method) { onBallHit_.Remove(receiver, method); }
    // TurnManager answers this by opening a new play and sending the runners; it does not use the
    // velocity.
    void RaiseBallHit(CharacterEntity* character, IBall* ball, engine::Vector3 hitVelocity) const {
        onBallHit_.Raise(character, ball, hitVelocity);
    }

    void AddOnBallCaught(const BallCaughtHandler& handler) { onBallCaught_.Add(handler); }
    void RemoveOnBallCaught(const BallCaughtHandler& handler) { onBallCaught_.Remove(handler); }
    template <class R, class M>
    void AddOnBallCaught(R* receiver, M method) { onBallCaught_.Add(receiver, method); }
    template <class R, class M>
    void RemoveOnBallCaught(R* receiver, M method) { onBallCaught_.Remove(receiver, method); }
    // TurnManager asks the ball whether it has bounced at the moment of this call, so the ball's
    // bounce state must be up to date before raising; otherwise a grounder could count as a
    // fly-out.
    void RaiseBallCaught(CharacterEntity* fielder, IBall* ball) const { onBallCaught_.Raise(fielder, ball); }

    void AddOnTryThrowBallToBasement(const TryThrowBallToBasementHandler& handler) { onTryThrowBallToBasement_.Add(handler); }
    void RemoveOnTryThrowBallToBasement(const TryThrowBallToBasementHandler& handler) { onTryThrowBallToBasement_.Remove(handler); }
    template <class R, class M>
    void AddOnTryThrowBallToBasement(R* receiver, M method) { onTryThrowBallToBasement_.Add(receiver, method); }
    template <class R, class M>
    void RemoveOnTryThrowBallToBasement(R* receiver, M method) { onTryThrowBallToBasement_.Remove(receiver, method); }
    // Only the target base is sent, without fielder or ball, so a receiver has to know for itself
    // who would be throwing.
    void RaiseTryThrowBallToBasement(BasementPosition basement) const {
        onTryThrowBallToBasement_.Raise(basement);
    }

    void AddOnRequestBallReset(const RequestBallResetHandler& handler) { onRequestBallReset_.Add(handler); }
    void RemoveOnRequestBallReset(const RequestBallResetHandler& handler) { onRequestBallReset_.Remove(handler); }
    template <class R, class M>
    void AddOnRequestBallReset(R* receiver, M method) { onRequestBallReset_.Add(receiver, method); }
    template <class R, class M>
    void RemoveOnRequestBallReset(R* receiver, M method) { onRequestBallReset_.Remove(receiver, method); }
    // TurnManager ignores the position: it sends the defenders back to their spots and clears its
    // ball control and runner count.
    void RaiseRequestBallReset(engine::Vector3 position) const { onRequestBallReset_.Raise(position); }

private:
    // The events are private, so outside code reaches them only through the methods above. An
    // event added here must also join the sum in HandlerCount, or its leftover handlers would go
    // unnoticed.
    engine::Event<IBall*, BallState> onBallStateChanged_;
    engine::Event<engine::Vector3> onFirstBounce_;
    engine::Event<CharacterEntity*, IBall*, engine::Vector3> onBallHit_;
    engine::Event<CharacterEntity*, IBall*> onBallCaught_;
    engine::Event<BasementPosition> onTryThrowBallToBasement_;
    engine::Event<engine::Vector3> onRequestBallReset_;
};

}  // namespace Tarrowind::GameSystem::Scriptables
