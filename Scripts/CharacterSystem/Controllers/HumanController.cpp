/*
 * Turns swipes, base choices and the on-screen stick into calls on the figure's current role.
 * Entering a role subscribes to the channels it needs and leaving it unsubscribes, with weak
 * references remembering which channels were joined. The frame step works only for a fielder: it
 * announces the throw panel as he gains or loses the ball, then steers or stops him according to
 * his state. Steering keeps setting a target ahead of the figure, so he runs on while the stick is
 * held.
 */
#include "Scripts/CharacterSystem/Controllers/HumanController.h"

#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "Scripts/CharacterSystem/Entities/CharacterEntity.h"
#include "Scripts/CharacterSystem/Roles/BatterRole.h"
#include "Scripts/CharacterSystem/Roles/FielderRole.h"
#include "Scripts/FieldSystem/Scriptables/BasementSignalScriptable.h"
#include "Scripts/FieldSystem/Scriptables/FieldLayoutScriptable.h"
#include "Scripts/GameSystem/Interfaces/IBall.h"
#include "Scripts/GameSystem/Scriptables/BallStateSignalScriptable.h"
#include "Scripts/InputSystem/Scriptables/TouchSignalScriptable.h"
#include "Scripts/UISystem/Scriptables/ThrowUIStateSignalScriptable.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/navigation/PathAgent.h"

namespace Tarrowind::CharacterSystem::Controllers {

using Roles::FielderState;

namespace {
constexpr float kHalfDistanceFactor = 0.5f;   // the fallback target when the 8 m one is invalid
constexpr float kRenewDot = 0.9f;             // a turn of more than about 25.8 degrees renews
constexpr float kNearTargetDistance = 2.0f;   // within this of the target it is pushed ahead
constexpr float kRunningUpZ = 0.3f;           // direction z above this plays "RunningUp"
constexpr float kRecoveryStep = 2.f;          // m along each recovery direction
constexpr float kMaxDistanceFromOrigin = 200.f;

float Axis(std::string_view name) { return engine::Input::GetAxis(std::string(name)); }

// Equal to 0 in approximate comparison; in practice only exactly 0.
bool IsZero(float a) { return engine::Math::Approximately(a, 0.f); }

void SetShown(engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}
}  // namespace

HumanController::HumanController(Entities::CharacterEntity* entity) : _entity(entity) {}

HumanController::~HumanController() {
    UnsubscribeBatter();
    UnsubscribeFielder();
}

engine::Vector3 HumanController::Position() const { return _entity->transform()->position(); }

// ---- roles --------------------------------------------------------------------------------------

void HumanController::OnEnterRole(ICharacterRole* role) {
    if (!role) return;
    if (auto* batter = dynamic_cast<Roles::BatterRole*>(role)) {
        _batterRole = batter;
        // Leaves the channels of an earlier entry first, so entering twice without an exit cannot
        // subscribe twice.
        UnsubscribeBatter();
        if (auto* touch = _entity->TouchSignal()) {
            touch->AddOnSwipe(this, &HumanController::HandleSwipe);
            // The channel itself is remembered, so removal reaches the same object even if the
            // figure's signal is changed later.
            swipeChannel_ = touch;
        }
        if (auto* ballState = _entity->BallStateSignal()) {
            ballState->AddOnBallStateChanged(this, &HumanController::HandleBallStateChangeForBatter);
            ballStateChannel_ = ballState;
        }
        SetShown(_entity->MovementJoystick(), false);
    } else if (auto* fielder = dynamic_cast<Roles::FielderRole*>(role)) {
        _fielderRole = fielder;
        UnsubscribeFielder();
        if (auto* bases = _entity->BasementSignal()) {
            bases->AddOnTryThrowBallToBasement(this, &HumanController::HandleThrowSelection);
            baseChannel_ = bases;
        }
        SetShown(_entity->MovementJoystick(), true);
    }
}

void HumanController::OnExitRole(ICharacterRole* role) {
    if (!role) return;
    if (dynamic_cast<Roles::BatterRole*>(role)) {
        UnsubscribeBatter();
        // Hidden by hand, because the ball handler that switches the hint has just been removed.
        SetShown(_entity->SwipeToTossIndicator(), false);
        _batterRole = nullptr;
    } else if (dynamic_cast<Roles::FielderRole*>(role)) {
        UnsubscribeFielder();
        // Cleared before the panel is hidden, so a listener that calls back in finds no fielder
        // role to act on.
        _fielderRole = nullptr;
        if (_isThrowUIVisible) RaiseHideThrowUI();
        SetShown(_entity->MovementJoystick(), false);
        StopContinuousMovement();
        // StopContinuousMovement leaves the agent walking if the stick is still held, so the agent
        // and the animation are stopped here in any case.
        if (engine::PathAgent* agent = _entity->PathAgent()) agent->SetIsStopped(true);
        _entity->ChangeMovementYAnimation(0.f);
    }
}

// A channel that no longer exists yields null and is skipped. The resets make a second call
// harmless, which the destructor relies on after a normal exit.
void HumanController::UnsubscribeBatter() {
    if (auto* touch = swipeChannel_.get()) touch->RemoveOnSwipe(this, &HumanController::HandleSwipe);
    if (auto* ballState = ballStateChannel_.get())
        ballState->RemoveOnBallStateChanged(this, &HumanController::HandleBallStateChangeForBatter);
    swipeChannel_.Reset();
    ballStateChannel_.Reset();
}

void HumanController::UnsubscribeFielder() {
    if (auto* bases = baseChannel_.get()) bases->RemoveOnTryThrowBallToBasement(this, &HumanController::HandleThrowSelection);
    baseChannel_.Reset();
}

void HumanController::RaiseHideThrowUI() {
    // Cleared before raising, so a listener that leads back here does not cause a second hide.
    _isThrowUIVisible = false;
    if (auto* ui = _entity->ThrowUIStateSignal()) ui->RaiseHide();
}

// ---- each frame ---------------------------------------------------------------------------------

void HumanController::OnUpdateRole() {
    if (!_fielderRole) return;
    // The panel on the edges of HasBall only.
    if (_fielderRole->CurrentState() == FielderState::HasBall) {
        if (!_isThrowUIVisible) {
            _isThrowUIVisible = true;
            if (auto* ui = _entity->ThrowUIStateSignal()) ui->RaiseShow();
        }
    } else if (_isThrowUIVisible) {
        RaiseHideThrowUI();
    }
    if (!_fielderRole) return;  // a listener of the panel may have changed the role
    // While he pursues, holds or throws the ball the stick has no say. The stop is called every
    // frame in those states, but acts only on the first one after steering.
    switch (_fielderRole->CurrentState()) {
        case FielderState::PursuingBall:
        case FielderState::HasBall:
        case FielderState::ThrowingBall:
            StopContinuousMovement();
            break;
        case FielderState::Positioning:
        case FielderState::Waiting:
        case FielderState::MovingFree:
        case FielderState::CoveringBase:
            HandleContinuousJoystickMovement();
            break;
    }
}

// ---- joystick steering --------------------------------------------------------------------------

void HumanController::HandleContinuousJoystickMovement() {
    const float now = engine::Time::time();
    // With a step at 1.000 s, a frame at 1.017 s is skipped and one at 1.033 s runs. Only a full
    // step moves the time stamp, so a stick in the dead zone does not delay the next start.
    if (now < _lastMoveUpdateTime + _continuousUpdateInterval) return;
    const float h = Axis(HorizontalAxisName);
    const float v = Axis(VerticalAxisName);
    const float m = std::sqrt(h * h + v * v);
    if (m < _joystickDeadZone) {
        StopContinuousMovement();
        return;
    }
    // Fixed world axes: +Horizontal is +X, +Vertical is +Z, whatever the camera shows.
    _currentMovementDirection = m > engine::Math::NormalizeEpsilon ? engine::Vector3(h, 0.f, v) / m : engine::Vector3(0.f);
    // Both are unit vectors, so this is the cosine of the turn: from (1, 0, 0) to (0.8, 0, 0.6) it
    // is 0.8, which renews. After a stop the last direction is zero, and so is the result.
    const float d = glm::dot(_currentMovementDirection, _lastJoystickDirection);
    if (_isMovingContinuously) CheckIfStuck();
    // The recovery move runs role code, so the pointer is checked again before
    // StartContinuousMovement uses it.
    if (!_fielderRole) return;
    if (!_isMovingContinuously || d < kRenewDot || ShouldUpdatePath()) StartContinuousMovement();
    // Stored on every step, renewed or not, so turns are measured from step to step. A slow turn
    // therefore gets a new target only when the old one is near or the path has ended.
    _lastJoystickDirection = _currentMovementDirection;
    _lastMoveUpdateTime = now;
}

void HumanController::StartContinuousMovement() {
    engine::PathAgent* agent = _entity->PathAgent();
    // Releasing the stick leaves the agent stopped, so it has to be resumed before it can follow a
    // new target.
    if (agent && agent->isStopped()) agent->SetIsStopped(false);
    const engine::Vector3 p = Position();
    // A figure already moving that has not left the reference point keeps his timer running;
    // otherwise frequent renewals would hide that he is stuck.
    if (!_isMovingContinuously || engine::Math::Distance(p, _lastValidPosition) > _minMovementDistance) {
        _lastValidPosition = p;
        _stuckTimer = 0.f;
    }
    // Counted as moving once asked, whether or not the role takes the move.
    const engine::Vector3 target = p + _currentMovementDirection * _baseMovementDistance;
    // From (10, 0, 5) heading (0.6, 0, 0.8), the target 8 m ahead is (14.8, 0, 11.4).
    if (IsValidPosition(target)) {
        _fielderRole->MoveToPosition(target);
        _isMovingContinuously = true;
    } else {
        engine::Debug::LogWarning(
            fmt::format("Posición objetivo inválida: {0}. Manteniendo posición actual.", engine::ToString(target)));
        // At (195, 0, 0) heading +X, the full step to 203 is out of range but the half step to 199
        // is accepted. If both fail, no move is asked for and the moving flag keeps its value.
        const engine::Vector3 nearer = p + _currentMovementDirection * (_baseMovementDistance * kHalfDistanceFactor);
        if (IsValidPosition(nearer) && _fielderRole) {
            _fielderRole->MoveToPosition(nearer);
            _isMovingContinuously = true;
        }
    }
    // Only the z part counts, so running straight sideways plays "RunningDown".
    _entity->ChangeMovementYAnimation(_currentMovementDirection.z > kRunningUpZ ? 1.f : -1.f);
}

void HumanController::StopContinuousMovement() {
    // Without this return, the calls made every frame while he pursues the ball would stop the
    // agent on the role's own path.
    if (!_isMovingContinuously) return;
    _isMovingContinuously = false;
    _stuckTimer = 0.f;
    // Only a released stick stops the agent; one inside the dead zone lets it walk on.
    if (IsZero(Axis(VerticalAxisName)) && IsZero(Axis(HorizontalAxisName))) {
        engine::PathAgent* agent = _entity->PathAgent();
        if (agent && !agent->isStopped()) agent->SetIsStopped(true);
        _entity->ChangeMovementYAnimation(0.f);
    }
    _currentMovementDirection = engine::Vector3(0.f);
    _lastJoystickDirection = engine::Vector3(0.f);
}

// Measures progress from a reference point that moves along once he is at least 0.05 m away from
// it. Time spent closer than that adds up until recovery starts.
void HumanController::CheckIfStuck() {
    const engine::Vector3 p = Position();
    if (engine::Math::Distance(p, _lastValidPosition) < _minMovementDistance) {
        // One frame's delta per step, not the time since the last step.
        _stuckTimer += engine::Time::deltaTime();
        // At 60 frames a second with a step on every second frame, about 60 steps fill the 1 s
        // threshold, which is some 2 s of real time.
        if (_stuckTimer >= _stuckThreshold) {
            engine::Debug::LogWarning(_entity->name() + ": Personaje parece estar atascado. Intentando recuperación.");
            RecoverFromStuck();
        }
    } else {
        _lastValidPosition = p;
        _stuckTimer = 0.f;
    }
}

void HumanController::RecoverFromStuck() {
    // Reset first, so another attempt needs a full threshold of standing still again.
    _stuckTimer = 0.f;
    const engine::Vector3 p = Position();
    const engine::Vector3 directions[] = {
        {1, 0, 0},
        {-1, 0, 0},
        {0, 0, 1},
        {0, 0, -1},
        engine::Math::Normalized(engine::Vector3(1, 0, 1)),
        engine::Math::Normalized(engine::Vector3(-1, 0, 1)),
        engine::Math::Normalized(engine::Vector3(1, 0, -1)),
        engine::Math::Normalized(engine::Vector3(-1, 0, -1)),
    };
    for (const engine::Vector3& direction : directions) {
        const engine::Vector3 candidate = p + direction * kRecoveryStep;
        // The first candidate in range wins, so the order of the list matters. At (199, 0, 0), +X
        // gives 201 and is skipped, then -X gives 197 and is taken.
        if (!IsValidPosition(candidate)) continue;
        engine::Debug::Log(fmt::format("{0}: Probando dirección alternativa: {1}", _entity->name(), engine::ToString(direction)));
        if (_fielderRole) _fielderRole->MoveToPosition(candidate);
        return;
    }
    engine::Debug::LogError(_entity->name() + ": No se pudo encontrar una ruta de recuperación válida.");
}

// With a path, it is renewed within 2 m of its end, before the figure would arrive and halt.
// Without one, a new target is due unless a path is still being computed; a missing agent also
// answers true.
bool HumanController::ShouldUpdatePath() const {
    const engine::PathAgent* agent = _entity->PathAgent();
    if (agent && agent->hasPath()) return engine::Math::Distance(Position(), agent->destination()) < kNearTargetDistance;
    return !(agent && agent->pathPending());
}

// Only the distance from the origin: no mesh or field-boundary test.
bool HumanController::IsValidPosition(engine::Vector3 position) const {
    // Height counts too, and the limit itself is valid: (120, 0, 160) has length 200 and passes,
    // while (150, 0, 150) at about 212 fails.
    return engine::Math::Magnitude(position) <= kMaxDistanceFromOrigin;
}

// ---- channel handlers ---------------------------------------------------------------------------

void HumanController::HandleSwipe(engine::Vector2 swipeDirection) {
    if (!_batterRole) return;
    const IBall* ball = _entity->Ball();
    if (!ball) return;
    // The same gesture means toss or strike depending on the ball. Only the strike uses the
    // swipe's direction, and swipes in other ball states are ignored.
    switch (ball->CurrentState()) {
        case BallState::Tossed:
            _batterRole->PerformHit(swipeDirection);
            break;
        case BallState::Waiting:
            _batterRole->PerformToss();
            break;
        default:
            break;
    }
}

void HumanController::HandleBallStateChangeForBatter(IBall*, BallState state) {
    engine::GameObject* hint = _entity->SwipeToTossIndicator();
    if (hint && _batterRole) hint->SetActive(state == BallState::Waiting);
}

void HumanController::HandleThrowSelection(BasementPosition selectedBase) {
    // The choice may arrive after he has lost the ball, so the state is checked at this moment.
    if (!_fielderRole || _fielderRole->CurrentState() != FielderState::HasBall) return;
    const auto* layout = _entity->FieldLayout();
    const engine::Vector3 position = layout ? layout->GetBasePosition(selectedBase) : engine::Vector3(0.f);
    _fielderRole->PerformThrow(selectedBase, position);
    // The throw may have ended the role, whose exit already hides the panel, hence the flag test.
    // If he still holds the ball on the next frame step, the panel is shown again.
    if (_isThrowUIVisible) RaiseHideThrowUI();
}

}  // namespace Tarrowind::CharacterSystem::Controllers
