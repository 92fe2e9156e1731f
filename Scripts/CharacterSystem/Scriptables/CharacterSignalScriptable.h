/*
 * Passes two kinds of defensive order, covering a base and pursuing a ball, from whoever raises
 * them to the handlers that joined. Each kind has its own event, so a listener to both must join
 * twice and leave twice. The channel does no filtering: the named figure travels with the order,
 * and the receiver has to compare it with its own.
 */
#pragma once
// Event channel: a data asset whose handler lists exist only at run time.
#include "Scripts/FieldSystem/Enums/BasementPosition.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/ScriptableObject.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::CharacterSystem::Scriptables {

// Defensive orders to the fielders; each fielder acts only on orders naming his own figure.
class CharacterSignalScriptable : public engine::ScriptableObject {
public:
    using CharacterEntity = Tarrowind::CharacterSystem::Entities::CharacterEntity;
    using IBall = Tarrowind::GameSystem::Interfaces::IBall;
    using BasementPosition = Tarrowind::FieldSystem::Enums::BasementPosition;

    using AssignBasementToCoverHandler = engine::Handler<CharacterEntity*, BasementPosition, engine::Vector3>;
    using AssignPursuitBallHandler = engine::Handler<CharacterEntity*, IBall*>;

    static void Reflect(engine::TypeBuilder<CharacterSignalScriptable>& t);

    void AddOnAssignBasementToCover(const AssignBasementToCoverHandler& handler) { onAssignBasementToCover_.Add(handler); }
    void RemoveOnAssignBasementToCover(const AssignBasementToCoverHandler& handler) { onAssignBasementToCover_.Remove(handler); }
    // Joins a receiver and one of its methods without the caller building a handler; leave through
    // the matching overload with the same pair.
    template <class R, class M>
    void AddOnAssignBasementToCover(R* receiver, M method) { onAssignBasementToCover_.Add(receiver, method); }
    template <class R, class M>
    void RemoveOnAssignBasementToCover(R* receiver, M method) { onAssignBasementToCover_.Remove(receiver, method); }
    // Const, so code holding the channel as const can give orders but cannot join or leave.
    void RaiseAssignBasementToCover(CharacterEntity* fielder, BasementPosition targetBase, engine::Vector3 targetPosition) const {
        onAssignBasementToCover_.Raise(fielder, targetBase, targetPosition);
    }

    void AddOnAssignPursuitBall(const AssignPursuitBallHandler& handler) { onAssignPursuitBall_.Add(handler); }
    void RemoveOnAssignPursuitBall(const AssignPursuitBallHandler& handler) { onAssignPursuitBall_.Remove(handler); }
    template <class R, class M>
    void AddOnAssignPursuitBall(R* receiver, M method) { onAssignPursuitBall_.Add(receiver, method); }
    template <class R, class M>
    void RemoveOnAssignPursuitBall(R* receiver, M method) { onAssignPursuitBall_.Remove(receiver, method); }
    // The channel stores no ball, so a listener that needs it after the raise must keep its own
    // reference.
    void RaiseAssignPursuitBall(CharacterEntity* fielder, IBall* ball) const {
        onAssignPursuitBall_.Raise(fielder, ball);
    }

    // Handlers held, the empty one included: a listener that forgot to leave shows here.
    std::size_t OnAssignBasementToCoverCount() const { return onAssignBasementToCover_.Count(); }
    // Counted apart from the cover orders: if a listener to both leaves only those, that count
    // falls by one and this one stays.
    std::size_t OnAssignPursuitBallCount() const { return onAssignPursuitBall_.Count(); }

private:
    engine::Event<CharacterEntity*, BasementPosition, engine::Vector3> onAssignBasementToCover_;
    engine::Event<CharacterEntity*, IBall*> onAssignPursuitBall_;
};

}  // namespace Tarrowind::CharacterSystem::Scriptables
