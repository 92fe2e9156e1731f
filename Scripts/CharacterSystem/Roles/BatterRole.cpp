/*
 * Runs a batter's turn in steps. Enter sends the figure to its spot, and OnUpdate notices the
 * arrival and has the ball reset. PerformToss then needs a waiting ball and PerformHit a tossed
 * one. PerformHit only stores the direction and has the ball hover: the strike comes later, when
 * the figure's hit relay calls NotifyHit.
 */
#include "Scripts/CharacterSystem/Roles/BatterRole.h"

#include "Scripts/CharacterSystem/Entities/CharacterEntity.h"
#include "Scripts/CharacterSystem/Entities/ClassName.h"
#include "Scripts/CharacterSystem/Scriptables/CharacterStatsScriptable.h"
#include "Scripts/GameSystem/Controllers/AimingController.h"
#include "Scripts/GameSystem/Interfaces/IBall.h"
#include "Scripts/GameSystem/Views/TossView.h"
#include "engine/core/Debug.h"

namespace Tarrowind::CharacterSystem::Roles {

using GameSystem::Enums::BallState;

namespace {
constexpr float kBatPositionDistance = 0.5f;
}

BatterRole::BatterRole(engine::Vector3 spawnPosition) : _targetPosition(spawnPosition) {}

// A role can be destroyed without Exit having run, and the relay must not keep a handler to a dead
// object.
BatterRole::~BatterRole() { Unsubscribe(); }

void BatterRole::Enter(Entities::CharacterEntity* owner) {
    CharacterRoleBase::Enter(owner);
    // Drops a handler left by an earlier Enter, since a second one would strike twice per swing.
    Unsubscribe();
    Entity->AddOnHitTriggered(this, &BatterRole::NotifyHit);
    subscribedTo_ = engine::Ref<Entities::CharacterEntity>(Entity);
    isInBatPosition_ = false;
    SetAgentStopped(false);
    Entity->MoveTo(_targetPosition);
}

void BatterRole::OnUpdate() {
    if (!Entity) return;
    if (CheckController("el segundo paso del controlador", true)) Entity->Controller()->OnUpdateRole();
    // The controller's step may have replaced this role; a retired batter does not reset the ball.
    if (Entity->CurrentRole() != this) return;
    // The flag makes the arrival a single event per entry, although the agent stays within 0.5 on
    // later frames.
    if (!isInBatPosition_ && AgentWithin(kBatPositionDistance)) ReadyToBat();
}

void BatterRole::ReadyToBat() {
    isInBatPosition_ = true;
    if (GameSystem::Views::TossView* toss = Entity->TossView()) toss->ForceResetBall();
    Entity->PlayAnimation("HandingBall");
}

void BatterRole::PerformToss() {
    if (!Entity) return;
    GameSystem::Interfaces::IBall* ball = Entity->Ball();
    if (!ball || ball->CurrentState() != BallState::Waiting) return;
    if (CheckController("el registro del toss"))
        engine::Debug::Log(Entity->name() + " (" + Entities::ClassName(*Entity->Controller()) + ") hace el toss.");
    ball->Toss();
    Entity->PlayAnimation("TossBall");
}

void BatterRole::PerformHit(engine::Vector2 hitDirection) {
    if (!Entity) return;
    GameSystem::Interfaces::IBall* ball = Entity->Ball();
    if (!ball || ball->CurrentState() != BallState::Tossed) return;
    // Kept for NotifyHit, which runs from the clip's event after this call has returned.
    _hitDirection = hitDirection;
    ball->StopAndHover();
    Entity->PlayAnimation("HittingBall");
}

void BatterRole::NotifyHit() {
    if (!Entity) return;
    GameSystem::Interfaces::IBall* ball = Entity->Ball();
    if (!ball) return;
    GameSystem::Controllers::AimingController* aim = Entity->AimingController();
    if (!aim) {
        engine::Debug::LogError(Entity->name() + ": BatterRole sin AimingController; el golpe se omite.");
        return;
    }
    // Without stats the power is 0; a batting power of 20 and a multiplier of 1.5 give a hit of
    // 30.
    const float power = Entity->Stats() ? Entity->Stats()->battingPower : 0.f;
    // The hit hands the figure a runner role before it returns: nothing may follow it here.
    ball->Hit(Entity, engine::Vector3(_hitDirection.x, _hitDirection.y, 0.f), power * aim->GetForceMultiplier());
}

void BatterRole::Exit() {
    Unsubscribe();
    if (!Entity) return;
    Entity->PlayAnimation("Idle");
    Entity->UnlockAnimation();
}

void BatterRole::Unsubscribe() {
    // Enter has already replaced Entity when it calls this, so the handler is removed through the
    // remembered figure.
    if (Entities::CharacterEntity* figure = subscribedTo_.get()) figure->RemoveOnHitTriggered(this, &BatterRole::NotifyHit);
    subscribedTo_.Reset();
}

}  // namespace Tarrowind::CharacterSystem::Roles
