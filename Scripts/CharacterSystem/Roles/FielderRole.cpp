/*
 * Drives a fielder as a state machine. OnUpdate acts on the current state each frame, and the
 * state changes through orders heard on the character signal, calls for a throw or a free move,
 * arrival at the defensive spot, and catches. A catch goes one of two ways: CatchBall only takes
 * the ball, while CatchBallAtBase can also judge the approaching runner and raise the result. Both
 * end in HasBall, where the fielder stays until PerformThrow releases the ball or a new order
 * arrives. Reach tests are split into a cheap rejection and an exact distance.
 */
#include "Scripts/CharacterSystem/Roles/FielderRole.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "Scripts/CharacterSystem/Entities/CharacterEntity.h"
#include "Scripts/CharacterSystem/Entities/ClassName.h"
#include "Scripts/CharacterSystem/Roles/OnBaseRole.h"
#include "Scripts/CharacterSystem/Scriptables/CharacterSignalScriptable.h"
#include "Scripts/CharacterSystem/Scriptables/CharacterStatsScriptable.h"
#include "Scripts/FieldSystem/Scriptables/FieldLayoutScriptable.h"
#include "Scripts/GameSystem/Interfaces/IBall.h"
#include "Scripts/GameSystem/Scriptables/LiveGameStatusScriptable.h"
#include "Scripts/GameSystem/Scriptables/PlayResultSignalScriptable.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/navigation/PathAgent.h"

namespace Tarrowind::CharacterSystem::Roles {

using GameSystem::Enums::BallState;
using GameSystem::Enums::PlayResultType;

namespace {
constexpr float kSpotDistance = 0.5f;
constexpr float kWaitingReachFactor = 0.5f;
// Squared, to be compared with dot(v, v): a ball slower than 1 unit per second is not treated as
// coming.
constexpr float kComingMinSpeedSquared = 1.f;
constexpr float kComingMaxDot = -0.8f;  // about 37 degrees off the hand
}  // namespace

FielderRole::FielderRole(engine::Vector3 defensivePosition) : _defensivePosition(defensivePosition) {}

FielderRole::~FielderRole() { Unsubscribe(); }

void FielderRole::Enter(Entities::CharacterEntity* owner) {
    CharacterRoleBase::Enter(owner);
    // Enter can run again on the same role when its figure is enabled, and a second pair of
    // handlers would carry out each order twice.
    Unsubscribe();
    if (Scriptables::CharacterSignalScriptable* signal = Entity->CharacterSignal()) {
        signal->AddOnAssignBasementToCover(this, &FielderRole::HandleBasementToCover);
        signal->AddOnAssignPursuitBall(this, &FielderRole::HandlePursuitBall);
        subscribedTo_ = signal;
    }
    // Replaces the speed set by the base Enter with a random one, drawn afresh on each entry. It
    // holds until a state in OnUpdate sets the field speed.
    if (const Scriptables::CharacterStatsScriptable* stats = Entity->Stats())
        SetAgentSpeed(engine::Random::Range(stats->runningToPositionsMin, stats->runningToPositionsMax));
    Entity->MoveTo(_defensivePosition);
    TransitionToState(FielderState::Positioning);
}

void FielderRole::Exit() {
    Unsubscribe();
    // The agent belongs to the figure and stays when the role goes, so a stop left on it would
    // carry over to the next role.
    SetAgentStopped(false);
}

void FielderRole::Unsubscribe() {
    if (!subscribedTo_) return;
    subscribedTo_->RemoveOnAssignBasementToCover(this, &FielderRole::HandleBasementToCover);
    subscribedTo_->RemoveOnAssignPursuitBall(this, &FielderRole::HandlePursuitBall);
    subscribedTo_ = nullptr;
}

// ---- orders -------------------------------------------------------------------------------------

void FielderRole::HandleBasementToCover(Entities::CharacterEntity* entity, BasementPosition basement,
                                        engine::Vector3 position) {
    // The signal carries orders for other figures too; each fielder compares the addressee with
    // its own figure and ignores the rest.
    if (!Entity || entity != Entity) return;
    _coveringBase = basement;
    TransitionToState(FielderState::CoveringBase);
    Entity->MoveTo(position);
}

void FielderRole::HandlePursuitBall(Entities::CharacterEntity* entity, IBall* ball) {
    if (!Entity || entity != Entity) return;
    PursueBall(ball);
}

// With a null ball the fielder still enters PursuingBall, but OnUpdate finds nothing to chase and
// the agent's destination stays as it was.
void FielderRole::PursueBall(IBall* ball) {
    _ballToPursue = engine::Ref<IBall>(ball);
    TransitionToState(FielderState::PursuingBall);
    if (ball) Entity->MoveTo(ball->WorldPosition());
}

// ---- each frame ---------------------------------------------------------------------------------

void FielderRole::OnUpdate() {
    if (!Entity) return;
    const Scriptables::CharacterStatsScriptable* stats = Entity->Stats();
    // Without stats the radius is 0, and as the reach test is strict, no state below catches a
    // ball.
    const float catchRadius = stats ? stats->catchRadius : 0.f;
    IBall* ball = Entity->Ball();
    switch (_currentState) {
        case FielderState::Positioning:
            // After a throw, this is what brings the fielder back to its spot.
            Entity->MoveTo(_defensivePosition);
            if (AgentWithin(kSpotDistance)) TransitionToState(FielderState::Waiting);
            break;
        case FielderState::Waiting:
            // The ball's state first (read once: it is a plain read-out): the reach (a world position
            // of the hand) is measured only for a ball in flight.
            if (ball) {
                const BallState state = ball->CurrentState();
                if ((state == BallState::InAir || state == BallState::Hit) && WithinReach(*ball, kWaitingReachFactor * catchRadius))
                    CatchBall(ball);
            }
            break;
        case FielderState::PursuingBall: {
            IBall* pursued = _ballToPursue.get();
            if (!pursued) break;
            if (engine::PathAgent* agent = Agent(); agent && agent->isStopped()) SetAgentStopped(false);
            if (stats) SetAgentSpeed(stats->runningFieldSpeed);
            Entity->MoveTo(pursued->WorldPosition());
            if (WithinReach(*pursued, catchRadius)) CatchBall(pursued);
            break;
        }
        // No destination is set here: MoveToPosition gave it, and this state only keeps the pace
        // and watches the ball.
        case FielderState::MovingFree:
            if (stats) SetAgentSpeed(stats->runningFieldSpeed);
            if (ball && WithinReach(*ball, catchRadius)) CatchBall(ball);
            break;
        case FielderState::CoveringBase:
            // A throw in the air within reach, then its heading: the reach is the cheaper test.
            if (ball && ball->CurrentState() == BallState::InAir && WithinReach(*ball, catchRadius) &&
                IsBallComingTowardsUs())
                CatchBallAtBase();
            break;
        case FielderState::HasBall:
        case FielderState::ThrowingBall:
            break;
    }
}

// Falls back to the figure's own position when it has no hand, so that reach tests and throws
// still have a starting point.
engine::Vector3 FielderRole::HandPosition() const {
    if (engine::Transform* hand = Entity->HandAttach()) return hand->position();
    return ParentTransform->position();
}

namespace {
// Magnitudes are compared because the facing rule works on the x-scale, which can be negative:
// (-2, 1, 0.5) gives 2.
float LargestScale(const engine::Transform& t) {
    const engine::Vector3 s = t.localScale();
    const float xy = std::fabs(s.x) > std::fabs(s.y) ? std::fabs(s.x) : std::fabs(s.y);
    return xy > std::fabs(s.z) ? xy : std::fabs(s.z);
}
// The sum of the parts' magnitudes is never below the true length and needs no square root: (3, 4,
// 0) gives 7, where the length is 5.
float Spread(const engine::Vector3& p) { return std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z); }

// Inline in the reach test, which asks it for every figure in the field most frames.
[[gnu::always_inline]] inline bool ClearlyBeyond(const engine::Transform& hand, const engine::Transform& figure,
                                                 const engine::Vector3& target, float distance) {
    // The hand right under the figure, the figure a root or right under one.
    const engine::Transform* root = figure.parent();
    // The bound below accounts for two levels of scale at most. For a deeper hierarchy false means
    // "not proven", and the caller measures exactly.
    if (hand.parent() != &figure || (root && root->parent())) return false;
    // Turns are kept normalised, so only the scales above the hand can stretch its offset (whose
    // length is at most the sum of its parts).
    const float offset =
        Spread(hand.localPosition()) * LargestScale(figure) * (root ? LargestScale(*root) : 1.f);
    const engine::Vector3 at = figure.position();
    const float rootSpread = root ? Spread(root->localPosition()) : 0.f;
    const engine::Vector3 d = target - at;
    const float apart = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Both ways of working out the points round at a few parts in ten million of the values they
    // pass through; the margin is hundreds of times that. Anything endless or NaN fails the test
    // (or leaves the hand's own point endless or NaN, never nearer).
    const float margin =
        0.01f + 1e-4f * (rootSpread + Spread(at) + Spread(target) + offset + std::fabs(distance));
    // True only when the hand cannot be within the distance, wherever its offset points. Take a
    // hand at local (0.3, 0.4, 0), unit scales, no parent above the figure and the figure at the
    // origin: the offset is 0.7, and for distance 1 the limit is about 1.71. A target 10 away is
    // rejected here; one 1.6 away goes on to the exact test.
    return apart > distance + offset + margin;
}
}  // namespace

bool FielderRole::HandClearlyBeyond(const engine::Transform& hand, const engine::Transform& figure,
                                    const engine::Vector3& target, float distance) {
    return ClearlyBeyond(hand, figure, target, distance);
}

// Most frames the ball is far from the hand: then the hand's world position is not worked out.
bool FielderRole::WithinReach(const IBall& ball, float distance) const {
    const engine::Vector3 target = ball.WorldPosition();
    const engine::Transform* hand = Entity->HandAttach();
    // This shortcut can only answer no. When it proves nothing, the exact distance decides.
    if (hand && ClearlyBeyond(*hand, *ParentTransform, target, distance)) return false;
    return engine::Math::Distance(HandPosition(), target) < distance;
}

bool FielderRole::IsBallComingTowardsUs() const {
    IBall* ball = Entity->Ball();
    if (!ball || ball->CurrentState() != BallState::InAir) return false;
    const engine::Vector3 v = ball->Velocity();
    if (glm::dot(v, v) < kComingMinSpeedSquared) return false;
    const engine::Vector3 toBall = engine::Math::Normalized(ball->WorldPosition() - HandPosition());
    // toBall points outwards from the hand, so a ball flying straight at the hand gives -1. With
    // the ball along +x, a velocity of (-10, 0, 0) passes, while (-3, 4, 0) gives -0.6 and is
    // refused.
    return glm::dot(engine::Math::Normalized(v), toBall) < kComingMaxDot;
}

void FielderRole::TransitionToState(FielderState newState) {
    _currentState = newState;
    if (newState == FielderState::HasBall) {
        engine::Debug::Log(Entity->name() + " tiene la pelota y está listo para lanzar.");
    } else if (newState == FielderState::Waiting) {
        // Standing over the origin there is no direction to face; the look keeps the current turn.
        ParentTransform->LookAt(engine::Vector3(0.f), engine::Vector3(0.f, 1.f, 0.f));
    }
}

// ---- catching -----------------------------------------------------------------------------------

void FielderRole::CatchBall(IBall* ball) {
    // The state check stops a second catch by this fielder, the ball check a catch of one that is
    // already held. PursuingBall and MovingFree rely on this, as they test only the reach.
    if (!ball || _currentState == FielderState::HasBall || ball->CurrentState() == BallState::HeldByCatcher) return;
    engine::Debug::Log(fmt::format("<color=lightblue>{0} atrapando la bola (estado: {1})...</color>", Entity->name(),
                                   engine::EnumName(_currentState)));
    // The catch's listeners run first and may hand this figure another role; we finish anyway.
    ball->Catch(Entity, Entity->HandAttach());
    TransitionToState(FielderState::HasBall);
}

void FielderRole::CatchBallAtBase() {
    IBall* ball = Entity->Ball();
    if (!ball || _currentState == FielderState::HasBall || ball->CurrentState() == BallState::HeldByCatcher) return;
    const std::string base = engine::EnumName(_coveringBase);
    engine::Debug::Log(
        fmt::format("<color=lightblue>{0} intentando atrapar en base {1}...</color>", Entity->name(), base));
    const FieldSystem::Scriptables::FieldLayoutScriptable* layout = Entity->FieldLayout();
    const engine::Vector3 basePoint = layout ? layout->GetBasePosition(_coveringBase) : engine::Vector3(0.f);
    const float fielderDistance = engine::Math::Distance(ParentTransform->position(), basePoint);
    // Tested before the catch, because a fielder too far off makes an ordinary catch and raises no
    // verdict here. One exactly at the limit can still force the out.
    if (fielderDistance > FielderMaxDistanceToBaseForOut) {
        engine::Debug::Log(fmt::format(
            "<color=orange>{0} atrapó cerca de {1} (a {2}m), pero demasiado lejos para forzar un out. Atrapando "
            "normalmente.</color>",
            Entity->name(), base, engine::FormatF1(fielderDistance)));
        CatchBall(ball);
        return;
    }

    ball->Catch(Entity, Entity->HandAttach());

    // Looked up only now: the catch's listeners may have changed the runners (a fly-out empties them).
    const GameSystem::Scriptables::LiveGameStatusScriptable* status = Entity->LiveGameStatus();
    // Null when there is no status or no runner heads for this base; the play then concludes as
    // Safe with no runner.
    Entities::CharacterEntity* runner = status ? status->GetRunnerApproachingBase(_coveringBase).get() : nullptr;
    const std::string fielderText = engine::FormatF1(fielderDistance);
    PlayResultType result = PlayResultType::Safe;
    if (!runner) {
        engine::Debug::Log(fmt::format(
            "<color=orange>Atrape en base {0} (Fielder a {1}m), pero ningún corredor iba allí según LiveGameStatus. "
            "SAFE.</color>",
            base, fielderText));
    } else {
        const Interfaces::ICharacterRole* runnerRole = runner->CurrentRole();
        const std::string roleName = runnerRole ? Entities::ClassName(*runnerRole) : std::string("ninguno");
        // An OnBaseRole settles it whatever the distance. Casting a null role gives null, so a
        // runner without a role is judged by distance, where standing exactly at the threshold
        // still counts as Safe.
        if (dynamic_cast<const OnBaseRole*>(runnerRole)) {
            engine::Debug::Log(
                fmt::format("<color=green>¡SAFE EN BASE {0}! {1} ya estaba en la base (rol {2}). Fielder estaba a "
                            "{3}m.</color>",
                            base, runner->name(), roleName, fielderText));
        } else {
            const float runnerDistance = engine::Math::Distance(runner->transform()->position(), basePoint);
            const bool out = runnerDistance > BaseSafeDistanceThreshold;
            result = out ? PlayResultType::OutAtBase : PlayResultType::Safe;
            // fmt::runtime is needed because the text is picked while running and cannot be
            // checked at compile time. Both texts must fit the same seven arguments, {0} to {6}.
            engine::Debug::Log(fmt::format(
                fmt::runtime(out ? "<color=red>¡OUT EN BASE {0}! {1} (rol {2}) estaba a {3}m (> {4}m) Y Fielder estaba a {5}m "
                      "(<= {6}m).</color>"
                    : "<color=green>¡SAFE EN BASE {0}! {1} (rol {2}) estaba a {3}m (<= {4}m) Y Fielder estaba a "
                      "{5}m (<= {6}m).</color>"),
                base, runner->name(), roleName, engine::FormatF1(runnerDistance),
                engine::FormatF1(BaseSafeDistanceThreshold), fielderText,
                engine::FormatF1(FielderMaxDistanceToBaseForOut)));
        }
    }
    // Listeners run before the state is set, so HasBall replaces whatever state an order given by
    // them has left.
    if (const GameSystem::Scriptables::PlayResultSignalScriptable* signal = Entity->PlayResultSignal())
        signal->RaisePlayConcluded(result, runner);
    TransitionToState(FielderState::HasBall);
}

// ---- orders from the controllers ----------------------------------------------------------------

void FielderRole::PerformThrow(BasementPosition targetBase, engine::Vector3 targetPosition) {
    if (!Entity || _currentState != FielderState::HasBall) return;
    Entity->PlayAnimation("Throwing");
    if (CheckController("el registro del lanzamiento"))
        engine::Debug::Log(fmt::format("{0} ({1}) lanza a {2}", Entity->name(), Entities::ClassName(*Entity->Controller()),
                                       engine::EnumName(targetBase)));
    // The heading comes from the hand and targetPosition and, being normalised, carries no
    // distance; targetBase serves only the log line.
    const engine::Vector3 direction = engine::Math::Normalized(targetPosition - HandPosition());
    if (IBall* ball = Entity->Ball()) {
        const Scriptables::CharacterStatsScriptable* stats = Entity->Stats();
        ball->Throw(direction, stats ? stats->throwingStrength : 0.f);
    }
    TransitionToState(FielderState::Positioning);
}

void FielderRole::MoveToPosition(engine::Vector3 worldPosition) {
    if (!Entity) return;
    // A free move must not break off a pursuit, a covering order or the holding of the ball, so
    // these states log a warning and leave the agent alone.
    switch (_currentState) {
        case FielderState::PursuingBall:
        case FielderState::HasBall:
        case FielderState::CoveringBase:
        case FielderState::ThrowingBall:
            engine::Debug::LogWarning(fmt::format("{0} intentó moverse libremente (Joystick) pero estaba en estado {1}. Ignorando.",
                                                  Entity->name(), engine::EnumName(_currentState)));
            return;
        default:
            break;
    }
    Entity->MoveTo(worldPosition);
    // Leaving Positioning is needed because its update would send the agent back to the defensive
    // spot on the next frame. A fielder already in MovingFree just gets the new destination.
    if (_currentState == FielderState::Positioning || _currentState == FielderState::Waiting)
        TransitionToState(FielderState::MovingFree);
}

}  // namespace Tarrowind::CharacterSystem::Roles
