#pragma once
#include "Scripts/CharacterSystem/Roles/CharacterRoleBase.h"
#include "Scripts/CharacterSystem/Roles/FielderState.h"
#include "Scripts/FieldSystem/Enums/BasementPosition.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::CharacterSystem::Roles {

// A figure of the fielding team: walks to his spot and waits, pursues or covers a base on orders
// naming him, catches within reach, applies the force-out rule at a covered base, and throws
// when his controller asks.
class FielderRole final : public CharacterRoleBase {
public:
    using BasementPosition = FieldSystem::Enums::BasementPosition;
    using IBall = GameSystem::Interfaces::IBall;

    explicit FielderRole(engine::Vector3 defensivePosition);
    ~FielderRole() override;

    void Enter(Entities::CharacterEntity* owner) override;
    void OnUpdate() override;
    void Exit() override;

    FielderState CurrentState() const { return _currentState; }
    void PerformThrow(BasementPosition targetBase, engine::Vector3 targetPosition);
    void MoveToPosition(engine::Vector3 worldPosition);

    // True only when a hand directly under the figure, itself a root or directly under one, is surely
    // `distance` or farther from the target (a hand's world position, worked out, would never be
    // nearer): the hand lies within its offset times the scales above it of the figure's world
    // position, since turns keep lengths. False whenever it cannot tell.
    static bool HandClearlyBeyond(const engine::Transform& hand, const engine::Transform& figure,
                                  const engine::Vector3& target, float distance);

private:
    static constexpr float BaseSafeDistanceThreshold = 1.5f;      // runner to base (m)
    static constexpr float FielderMaxDistanceToBaseForOut = 1.0f;  // fielder to base (m)

    void HandleBasementToCover(Entities::CharacterEntity* entity, BasementPosition basement, engine::Vector3 position);
    void HandlePursuitBall(Entities::CharacterEntity* entity, IBall* ball);
    void TransitionToState(FielderState newState);
    void PursueBall(IBall* ball);
    void CatchBall(IBall* ball);
    void CatchBallAtBase();
    bool IsBallComingTowardsUs() const;

    // Whether the distance from the hand point to the ball is under `distance`.
    bool WithinReach(const IBall& ball, float distance) const;
    engine::Vector3 HandPosition() const;
    void Unsubscribe();

    FielderState _currentState = FielderState::Positioning;
    engine::Vector3 _defensivePosition;
    BasementPosition _coveringBase = BasementPosition::Home;
    engine::Ref<IBall> _ballToPursue;
    // The channel holding our two handlers, kept so that a retired role can still leave it.
    Scriptables::CharacterSignalScriptable* subscribedTo_ = nullptr;
};

}  // namespace Tarrowind::CharacterSystem::Roles
