/*
 * Makes the computer's choices in routines that run on the figure. Entering a batter role starts
 * the batting routine at once, while entering a fielder role only clears the decision flag, and
 * the frame step starts the throw routine once he holds the ball. Changes to the fielder role or
 * the flag are passed to the figure, which uses them to skip idle frame steps.
 */
#include "Scripts/CharacterSystem/Controllers/AIController.h"

#include <fmt/format.h>

#include "Scripts/CharacterSystem/Entities/CharacterEntity.h"
#include "Scripts/CharacterSystem/Roles/BatterRole.h"
#include "Scripts/CharacterSystem/Roles/FielderRole.h"
#include "Scripts/FieldSystem/Scriptables/FieldLayoutScriptable.h"
#include "Scripts/GameSystem/Interfaces/IBall.h"
#include "Scripts/GameSystem/Scriptables/LiveGameStatusScriptable.h"
#include "engine/core/Debug.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"

namespace Tarrowind::CharacterSystem::Controllers {

using GameSystem::Enums::BallState;
using Roles::FielderState;

namespace {
constexpr float kTossDelayMin = 0.5f, kTossDelayMax = 1.5f;     // s, once at the plate
constexpr float kStrikeDelayMin = 0.2f, kStrikeDelayMax = 0.5f;  // s, once the ball is tossed
constexpr float kStrikeXMin = -1.f, kStrikeXMax = 1.f;
constexpr float kStrikeYMin = -0.5f, kStrikeYMax = 1.f;
constexpr float kDecisionDelayMin = 0.3f, kDecisionDelayMax = 0.8f;  // s, once he holds the ball
}  // namespace

AIController::AIController(Entities::CharacterEntity* entity) : _entity(entity), figure_(entity) {}

// A controller dropped without an exit (the figure going away) takes its routines with it.
AIController::~AIController() {
    StopOnFigure(_battingCoroutine);
    StopOnFigure(_fielderCoroutine);
}

// Goes through the weak reference, not _entity, because the destructor may run when the figure is
// already gone; then only the handle is cleared. An invalid handle returns early, so repeated
// calls do nothing.
void AIController::StopOnFigure(engine::RoutineHandle& handle) {
    if (!handle.IsValid()) return;
    if (Entities::CharacterEntity* figure = figure_.get()) figure->StopRoutine(handle);
    handle = {};
}

void AIController::OnEnterRole(ICharacterRole* role) {
    if (!role) return;
    if (auto* batter = dynamic_cast<Roles::BatterRole*>(role)) {
        _batterRole = batter;
        // The controller is entered before the role's own Enter, so the routine has to wait for
        // the batting position itself.
        _battingCoroutine = _entity->StartRoutine(Coroutine_Batting());
    } else if (auto* fielder = dynamic_cast<Roles::FielderRole*>(role)) {
        _fielderRole = fielder;
        _hasDecisionBeenMade = false;
        ShowFigure();
    }
}

void AIController::OnUpdateRole() {
    // Tested here as well as in the figure, since this step can also be called from elsewhere.
    if (!StepActs(_fielderRole, _hasDecisionBeenMade)) return;
    _fielderCoroutine = _entity->StartRoutine(Coroutine_DecideThrow());
    // Set in the same step as the start, or the next frame would start a second routine.
    _hasDecisionBeenMade = true;
    ShowFigure();
}

void AIController::ShowFigure() const {
    // A controller that has been replaced must not overwrite what the figure keeps for its
    // successor.
    if (_entity && _entity->Controller() == this) _entity->KeepComputerStep(_fielderRole, _hasDecisionBeenMade);
}

void AIController::OnExitRole(ICharacterRole* role) {
    if (!role) return;
    if (dynamic_cast<Roles::BatterRole*>(role)) {
        StopOnFigure(_battingCoroutine);
        _batterRole = nullptr;
    } else if (dynamic_cast<Roles::FielderRole*>(role)) {
        // The decision flag stays: only a new fielder entry clears it.
        StopOnFigure(_fielderCoroutine);
        _fielderRole = nullptr;
        ShowFigure();
    }
}

engine::Routine AIController::Coroutine_Batting() {
    co_await engine::WaitUntil([this] { return _batterRole && _batterRole->IsInBatPosition(); });
    co_await engine::WaitForSeconds(engine::Random::Range(kTossDelayMin, kTossDelayMax));
    // The role pointer is read again after the waits, as it may have been cleared meanwhile.
    if (_batterRole) _batterRole->PerformToss();
    // After a refused toss this waits on until the role ends.
    co_await engine::WaitUntil([this] {
        const GameSystem::Interfaces::IBall* ball = _entity->Ball();
        return ball && ball->CurrentState() == BallState::Tossed;
    });
    co_await engine::WaitForSeconds(engine::Random::Range(kStrikeDelayMin, kStrikeDelayMax));
    // Normalizing keeps only the direction: (0.3, 0.4) and (0.6, 0.8) both strike as (0.6, 0.8).
    const float x = engine::Random::Range(kStrikeXMin, kStrikeXMax);
    const float y = engine::Random::Range(kStrikeYMin, kStrikeYMax);
    // Length 1: every computer strike is a full-power swipe.
    if (_batterRole) _batterRole->PerformHit(engine::Math::Normalized(engine::Vector2(x, y)));
}

engine::Routine AIController::Coroutine_DecideThrow() {
    co_await engine::WaitForSeconds(engine::Random::Range(kDecisionDelayMin, kDecisionDelayMax));
    // Read after the delay, so the choice rests on the play as it stands now. A missing status, no
    // lead play or a runner who is gone all end in keeping the ball, and the flag makes that final
    // for this fielder entry.
    const GameSystem::Scriptables::LiveGameStatusScriptable* status = _entity->LiveGameStatus();
    const auto lead = status ? status->GetLeadRunnerPlay() : std::nullopt;
    const Entities::CharacterEntity* runner = lead ? lead->first.get() : nullptr;
    if (runner) {
        const FieldSystem::Enums::BasementPosition base = lead->second;
        const auto* layout = _entity->FieldLayout();
        // Without a layout the throw is aimed at the world origin.
        const engine::Vector3 target = layout ? layout->GetBasePosition(base) : engine::Vector3(0.f);
        engine::Debug::Log(fmt::format("<color=purple>IA DECISION: {0} ve a {1} yendo a {2}. ¡Lanzando!</color>",
                                       _entity->name(), runner->name(), engine::EnumName(base)));
        // Refused by the role if he no longer holds the ball.
        if (_fielderRole) _fielderRole->PerformThrow(base, target);
    } else {
        engine::Debug::Log("<color=purple>IA DECISION: " + _entity->name() +
                           " no ve jugadas claras. Retiene la pelota.</color>");
    }
}

}  // namespace Tarrowind::CharacterSystem::Controllers
