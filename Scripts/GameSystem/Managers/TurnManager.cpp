/*
 * Runs a play from the strike to the next batter by reacting to signals. A hit turns the batter
 * and the runners on base into moving runners and starts the defence routine; catches, arrivals
 * and outs at a base then update the counts and test whether the play has ended. That test rests
 * on shared state: the number of runners in motion, whether the ball is controlled, and a
 * play-over flag that lets a play end only once. The end of a play leads to the next batter or, at
 * three outs, to the three-outs event, after which StartNewHalfInning can reset the counts and
 * bases.
 */
#include "Scripts/GameSystem/Managers/TurnManager.h"

#include <limits>
#include <memory>

#include <fmt/format.h>

#include "Scripts/CharacterSystem/Controllers/AIController.h"
#include "Scripts/CharacterSystem/Entities/CharacterEntity.h"
#include "Scripts/CharacterSystem/Roles/RunnerRole.h"
#include "Scripts/CharacterSystem/Scriptables/CharacterSignalScriptable.h"
#include "Scripts/FieldSystem/Scriptables/FieldLayoutScriptable.h"
#include "Scripts/GameSystem/Interfaces/IBall.h"
#include "Scripts/GameSystem/Managers/TeamManager.h"
#include "Scripts/GameSystem/Scriptables/BallStateSignalScriptable.h"
#include "Scripts/GameSystem/Scriptables/LiveGameStatusScriptable.h"
#include "Scripts/GameSystem/Scriptables/PlayResultSignalScriptable.h"
#include "Scripts/GameSystem/Scriptables/RunnerArrivalSignalScriptable.h"
#include "engine/core/Debug.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

namespace Tarrowind::GameSystem::Managers {

namespace {
constexpr double kPursuerDelay = 0.2;        // s after the strike
constexpr double kNextBatterDelay = 1.5;     // s after an ordinary end of play
using FieldSystem::Enums::BasementPosition;
// The order is a priority: First picks its fielder before Second, and Second before Third. Home is
// absent because AssignBaseCovers fills it last, from whoever is left.
constexpr BasementPosition kCoveredBases[] = {BasementPosition::First, BasementPosition::Second,
                                              BasementPosition::Third};
}  // namespace

// The references marked required are still tested for null wherever they are used, so a missing
// one skips its step. Play state such as _runnersInMotion is not registered.
void TurnManager::Reflect(engine::TypeBuilder<TurnManager>& t) {
    t.Field("ballStateSignal", &TurnManager::ballStateSignal, {.header = "Signals", .required = true});
    t.Field("runnerArrivalSignal", &TurnManager::runnerArrivalSignal, {.required = true});
    t.Field("characterSignal", &TurnManager::characterSignal, {.required = true});
    t.Field("playResultSignal", &TurnManager::playResultSignal, {.required = true});
    t.Field("teamManager", &TurnManager::teamManager, {.header = "System References", .required = true});
    t.Field("gameStatus", &TurnManager::gameStatus, {.header = "Game State", .required = true});
    t.Field("fieldLayout", &TurnManager::fieldLayout, {.required = true});
    t.Field("currentScore", &TurnManager::currentScore);
    t.Field("currentOuts", &TurnManager::currentOuts);
}

TurnManager::TurnManager() = default;

// ---- subscriptions ------------------------------------------------------------------------------

void TurnManager::OnEnable() {
    // The assignment inside the condition both remembers the channel for OnDisable and skips the
    // block when the field is null.
    if ((subscribedBall_ = ballStateSignal)) {
        ballStateSignal->AddOnBallHit(this, &TurnManager::HandleBallHit);
        ballStateSignal->AddOnBallCaught(this, &TurnManager::HandleBallCaught);
        ballStateSignal->AddOnRequestBallReset(this, &TurnManager::HandleResetBall);
    }
    if ((subscribedArrival_ = runnerArrivalSignal))
        runnerArrivalSignal->OnRunnerArrived =
            runnerArrivalSignal->OnRunnerArrived +
            engine::Handler<CharacterEntity*, BasementPosition>::Member(this, &TurnManager::HandleRunnerArrival);
    if ((subscribedResult_ = playResultSignal)) playResultSignal->AddOnPlayConcluded(this, &TurnManager::HandlePlayResult);
}

void TurnManager::OnDisable() {
    if (subscribedBall_) {
        subscribedBall_->RemoveOnBallHit(this, &TurnManager::HandleBallHit);
        subscribedBall_->RemoveOnBallCaught(this, &TurnManager::HandleBallCaught);
        subscribedBall_->RemoveOnRequestBallReset(this, &TurnManager::HandleResetBall);
    }
    // Removal builds an equal handler from the same receiver and method, so both must match the
    // pair used in OnEnable.
    if (subscribedArrival_)
        subscribedArrival_->OnRunnerArrived =
            subscribedArrival_->OnRunnerArrived -
            engine::Handler<CharacterEntity*, BasementPosition>::Member(this, &TurnManager::HandleRunnerArrival);
    if (subscribedResult_) subscribedResult_->RemoveOnPlayConcluded(this, &TurnManager::HandlePlayResult);
    // Clearing the remembered channels turns a second OnDisable without an OnEnable between them
    // into a no-op.
    subscribedBall_ = nullptr;
    subscribedArrival_ = nullptr;
    subscribedResult_ = nullptr;
}

// ---- counts -------------------------------------------------------------------------------------

void TurnManager::SetCurrentScore(std::int32_t value) {
    currentScore = value;
    onScored_.Raise(value);
}

void TurnManager::SetCurrentOuts(std::int32_t value) {
    currentOuts = value;
    onOut_.Raise(value);
}

// Both counts are zeroed before either event is raised; going through the two setters would let a
// score handler still read the old outs. The batter is called last, once the bases and the tracked
// runners are empty.
void TurnManager::StartNewHalfInning() {
    currentScore = 0;
    currentOuts = 0;
    onScored_.Raise(0);
    onOut_.Raise(currentOuts);
    _runnersOnBase.clear();
    if (gameStatus) gameStatus->ClearState();
    if (TeamManager* teams = teamManager.get()) teams->SetupNextBatter();
}

// ---- play rules ---------------------------------------------------------------------------------

void TurnManager::HandleBallHit(CharacterEntity* batterEntity, IBall* ball, engine::Vector3) {
    _isBallControlled = false;
    _isPlayOver = false;
    // Counted before the map is cleared: one leg for each occupied base plus one for the batter.
    // With runners on First and Third this gives 2 + 1 = 3, and each arrival or out takes one off.
    _runnersInMotion = static_cast<std::int32_t>(_runnersOnBase.size()) + 1;
    if (gameStatus) gameStatus->ClearState();

    // Lead runner first; everyone moves up one base, forced or not.
    const auto onBase = _runnersOnBase;
    // The walk below uses the copy, so the map can start empty and be refilled by
    // HandleRunnerArrival as runners reach their bases.
    _runnersOnBase.clear();
    for (auto it = onBase.rbegin(); it != onBase.rend(); ++it) {
        CharacterEntity* runner = it->second.get();
        if (!runner) continue;
        // Without a layout the runner is sent to Home, with the origin as its target position.
        const BasementPosition next = fieldLayout ? fieldLayout->GetNextBaseEnum(it->first) : BasementPosition::Home;
        auto role = std::make_unique<CharacterSystem::Roles::RunnerRole>();
        role->SetTarget(next, fieldLayout ? fieldLayout->GetBasePosition(next) : engine::Vector3(0.f));
        runner->SetRole(std::move(role));
        if (gameStatus) gameStatus->AddOrUpdateRunnerTarget(runner, next);
    }

    if (batterEntity) {
        auto role = std::make_unique<CharacterSystem::Roles::RunnerRole>();
        role->SetTarget(BasementPosition::First,
                        fieldLayout ? fieldLayout->GetBasePosition(BasementPosition::First) : engine::Vector3(0.f));
        batterEntity->SetRole(std::move(role));
        // This entry is what HandleBallCaught looks up: it takes the runner approaching First to
        // be the batter.
        if (gameStatus) gameStatus->AddOrUpdateRunnerTarget(batterEntity, BasementPosition::First);
    }
    ActivateDefense(ball);
}

// A catch is a fly-out only if the ball has not bounced and the play is still open; otherwise it
// just marks the ball as controlled, which may complete the play. A null ball counts as not
// bounced.
void TurnManager::HandleBallCaught(CharacterEntity*, IBall* ball) {
    _isBallControlled = true;
    if ((ball && ball->HasBounced()) || _isPlayOver) {
        CheckIfPlayIsOver();
        return;
    }
    // The out is counted before EndPlay reads the total, so a fly-out with two outs already on the
    // board ends the half-inning instead of calling a batter.
    SetCurrentOuts(currentOuts + 1);
    const engine::Ref<CharacterEntity> batter =
        gameStatus ? gameStatus->GetRunnerApproachingBase(BasementPosition::First) : engine::Ref<CharacterEntity>();
    if (CharacterEntity* b = batter.get()) {
        engine::Debug::Log(fmt::format("<color=red>¡FLYOUT! Bateador {0} está fuera. Outs: {1}/3</color>", b->name(),
                                       currentOuts));
        // gameStatus needs no test here, since a batter can only have been found through it.
        gameStatus->RemoveRunner(batter);
        if (TeamManager* teams = teamManager.get()) teams->ReturnPlayerToBench(b);
        --_runnersInMotion;
    } else {
        engine::Debug::LogError("FLYOUT: No se pudo identificar al bateador para sacarlo del juego.");
    }
    // Nobody is tracked any more: no one can be put out at a base in this play.
    if (gameStatus) gameStatus->ClearState();
    // True skips the pause before the next batter.
    EndPlay(true);
}

// Home scores a run and sends the runner to the bench; another base records the runner there,
// ready for the next strike. The end of the play is tested last, once the counter and the map are
// up to date.
void TurnManager::HandleRunnerArrival(CharacterEntity* runner, BasementPosition baseReached) {
    --_runnersInMotion;
    if (baseReached == BasementPosition::Home) {
        SetCurrentScore(currentScore + 1);
        if (TeamManager* teams = teamManager.get()) teams->ReturnPlayerToBench(runner);
    } else {
        _runnersOnBase[baseReached] = engine::Ref<CharacterEntity>(runner);
    }
    if (gameStatus) gameStatus->RemoveRunner(runner);
    CheckIfPlayIsOver();
}

// Only OutAtBase changes the counts. Other results just repeat the end-of-play test.
void TurnManager::HandlePlayResult(PlayResultType result, CharacterEntity* runner) {
    if (result == PlayResultType::OutAtBase) {
        SetCurrentOuts(currentOuts + 1);
        --_runnersInMotion;
        if (TeamManager* teams = teamManager.get()) teams->ReturnPlayerToBench(runner);
        if (gameStatus) gameStatus->RemoveRunner(runner);
    }
    CheckIfPlayIsOver();
}

// Dropping the control flag along with the runner count matters: zero runners and a controlled
// ball would together satisfy the end-of-play test.
void TurnManager::HandleResetBall(engine::Vector3) {
    if (TeamManager* teams = teamManager.get()) teams->ResetDefendingTeamPositions();
    _isBallControlled = false;
    _runnersInMotion = 0;
}

void TurnManager::CheckIfPlayIsOver() {
    if (_isPlayOver) return;
    // A third out ends the play at once, even with runners still moving. Otherwise both conditions
    // are needed, in either order: with one runner on base a hit starts two legs, and the play
    // stays open after both are finished until the ball is controlled.
    if (currentOuts > 2 || (_runnersInMotion <= 0 && _isBallControlled)) EndPlay(false);
}

void TurnManager::EndPlay(bool isFlyout) {
    if (_isPlayOver) return;
    // Set before the routine starts or the event is raised, so a handler that leads back here
    // cannot end the same play twice. The flag is lowered again by the next hit.
    _isPlayOver = true;
    if (currentOuts < 3)
        StartRoutine(SetupNextBatterRoutine(isFlyout));
    else
        onThreeOuts_.Raise();
}

engine::Routine TurnManager::SetupNextBatterRoutine(bool immediately) {
    // teamManager is looked up after the wait, so the reference used is the one valid at that
    // moment.
    if (!immediately) co_await engine::WaitForSeconds(kNextBatterDelay);
    if (TeamManager* teams = teamManager.get()) teams->SetupNextBatter();
}

// ---- defence ------------------------------------------------------------------------------------

void TurnManager::ActivateDefense(IBall* ball) {
    // A new strike cancels the assignments still pending from the previous one, so two routines
    // never give out orders side by side.
    if (_moveDefenseCoroutine.IsValid()) StopRoutine(_moveDefenseCoroutine);
    _moveDefenseCoroutine = StartRoutine(Coroutine_MoveDefense(engine::Ref<IBall>(ball)));
}

engine::Routine TurnManager::Coroutine_MoveDefense(engine::Ref<IBall> ball) {
    TeamManager* teams = teamManager.get();
    // The roster list as it is now; after a change of sides it is the other team's.
    const std::shared_ptr<Roster> roster = teams ? teams->GetDefenders() : nullptr;
    if (!roster || roster->empty()) co_return;
    co_await engine::WaitForSeconds(kPursuerDelay);

    // The ball is resolved only after the delay, so the distance is measured from where it is by
    // then. If it is gone there is no pursuer, and the whole roster is free to cover bases.
    IBall* b = ball.get();
    const engine::Ref<CharacterEntity> pursuer =
        b ? FindClosestFielder(*roster, b->WorldPosition()) : engine::Ref<CharacterEntity>();
    if (CharacterEntity* p = pursuer.get()) {
        // Called before the controller is inspected, so the branch below follows the controller
        // the fielder has after this call. Only an AI pursuer gets the pursuit signal.
        if (TeamManager* t = teamManager.get()) t->SetDefensivePlayerControl(p);
        if (dynamic_cast<CharacterSystem::Controllers::AIController*>(p->Controller())) {
            engine::Debug::Log(fmt::format("<color=cyan>DEFENSE AI: {} (CPU) perseguirá la pelota.</color>", p->name()));
            if (characterSignal) characterSignal->RaiseAssignPursuitBall(p, b);
        } else {
            engine::Debug::Log(fmt::format("<color=cyan>DEFENSE AI: {} (HUMAN) ahora es controlable.</color>", p->name()));
        }
    }
    co_await engine::WaitForEndOfFrame();

    // A separate list, because AssignBaseCovers erases from what it is given and the roster must
    // stay whole.
    Roster available;
    for (const engine::Ref<CharacterEntity>& defender : *roster)
        if (!(pursuer && defender == pursuer)) available.push_back(defender);
    AssignBaseCovers(available);
    // An empty handle makes IsDefenseRoutinePending report false and leaves ActivateDefense
    // nothing to stop.
    _moveDefenseCoroutine = engine::RoutineHandle{};
}

// Greedy choice: each base in turn takes the nearest fielder still free and removes him, so nobody
// covers two bases. With five available, three go to the bases, the first one left covers Home and
// the fifth gets no order; with three, Home gets no backup.
void TurnManager::AssignBaseCovers(Roster& availableFielders) {
    for (BasementPosition base : kCoveredBases) {
        if (availableFielders.empty()) break;
        const engine::Vector3 target = fieldLayout ? fieldLayout->GetBasePosition(base) : engine::Vector3(0.f);
        const engine::Ref<CharacterEntity> defender = FindClosestFielder(availableFielders, target);
        CharacterEntity* d = defender.get();
        if (!d) continue;
        engine::Debug::Log(fmt::format("<color=cyan>DEFENSE AI: {0} cubrirá {1}.</color>", d->name(), engine::EnumName(base)));
        if (characterSignal) characterSignal->RaiseAssignBasementToCover(d, base, target);
        for (auto it = availableFielders.begin(); it != availableFielders.end(); ++it) {
            if (*it == defender) {
                availableFielders.erase(it);
                // The erase invalidates the iterator, so the loop must stop here.
                break;
            }
        }
    }
    if (availableFielders.empty()) return;
    // Home takes the first fielder left in roster order, not the nearest one.
    CharacterEntity* backup = availableFielders.front().get();
    if (!backup) return;
    engine::Debug::Log(fmt::format("<color=#9400D3>DEFENSE AI: {} cubrirá HOME como respaldo.</color>", backup->name()));
    const engine::Vector3 home = fieldLayout ? fieldLayout->GetBasePosition(BasementPosition::Home) : engine::Vector3(0.f);
    if (characterSignal) characterSignal->RaiseAssignBasementToCover(backup, BasementPosition::Home, home);
}

// Keeps the best distance so far and skips null entries. Distances of 5, 3 and 3 return the second
// fielder; a list with only null entries returns an empty reference.
engine::Ref<TurnManager::CharacterEntity> TurnManager::FindClosestFielder(const Roster& defenders,
                                                                         engine::Vector3 targetPosition) {
    engine::Ref<CharacterEntity> candidate;
    float best = std::numeric_limits<float>::max();
    for (const engine::Ref<CharacterEntity>& defender : defenders) {
        const CharacterEntity* d = defender.get();
        if (!d) continue;
        const float distance = engine::Math::Distance(d->transform()->position(), targetPosition);
        // Strictly nearer: ties keep the earlier one, and NaN or infinity never wins.
        if (distance < best) {
            best = distance;
            candidate = defender;
        }
    }
    return candidate;
}

ENGINE_REGISTER_TYPE(TurnManager);

}  // namespace Tarrowind::GameSystem::Managers
