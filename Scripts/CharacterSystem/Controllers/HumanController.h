#pragma once
#include <string_view>

#include "Scripts/CharacterSystem/Controllers/Interfaces/ICharacterController.h"
#include "Scripts/FieldSystem/Enums/BasementPosition.h"
#include "Scripts/GameSystem/Enums/BallState.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::CharacterSystem::Controllers {

// The human's controller. As batter: swipes toss a waiting ball and strike a tossed one, and the
// swipe hint follows the ball. As fielder: the on-screen stick steers the figure (rate-limited
// steps, targets set ahead, stuck recovery), the throw panel is announced while he holds the
// ball, and the base chosen on it gets the throw. Other roles run by themselves.
class HumanController final : public Interfaces::ICharacterController {
public:
    static constexpr std::string_view HorizontalAxisName = "Horizontal";
    static constexpr std::string_view VerticalAxisName = "Vertical";

    explicit HumanController(Entities::CharacterEntity* entity);
    // Leaves every channel it still listens on: no handler outlives the controller.
    ~HumanController() override;

    void OnEnterRole(ICharacterRole* role) override;
    void OnUpdateRole() override;
    void OnExitRole(ICharacterRole* role) override;

    Entities::CharacterEntity* Character() const { return _entity; }

private:
    using BasementPosition = FieldSystem::Enums::BasementPosition;
    using BallState = GameSystem::Enums::BallState;
    using IBall = GameSystem::Interfaces::IBall;

    void HandleSwipe(engine::Vector2 swipeDirection);
    void HandleBallStateChangeForBatter(IBall* ball, BallState state);
    void HandleThrowSelection(BasementPosition selectedBase);

    void HandleContinuousJoystickMovement();
    void StartContinuousMovement();
    void StopContinuousMovement();
    void CheckIfStuck();
    void RecoverFromStuck();
    bool ShouldUpdatePath() const;
    bool IsValidPosition(engine::Vector3 position) const;

    void UnsubscribeBatter();
    void UnsubscribeFielder();
    void RaiseHideThrowUI();
    engine::Vector3 Position() const;

    Entities::CharacterEntity* _entity;
    Roles::BatterRole* _batterRole = nullptr;
    Roles::FielderRole* _fielderRole = nullptr;
    bool _isThrowUIVisible = false;
    float _lastMoveUpdateTime = 0.f;
    engine::Vector3 _lastJoystickDirection{0.f};
    engine::Vector3 _currentMovementDirection{0.f};
    const float _continuousUpdateInterval = 0.025f;  // s between two stick steps
    const float _joystickDeadZone = 0.05f;
    const float _baseMovementDistance = 8.f;  // m ahead of the figure
    bool _isMovingContinuously = false;
    engine::Vector3 _lastValidPosition{0.f};
    float _stuckTimer = 0.f;
    const float _stuckThreshold = 1.f;          // s
    const float _minMovementDistance = 0.05f;  // m

    // The channels our handlers sit on, held weakly so that the destructor can leave them safely.
    engine::Ref<InputSystem::Scriptables::TouchSignalScriptable> swipeChannel_;
    engine::Ref<GameSystem::Scriptables::BallStateSignalScriptable> ballStateChannel_;
    engine::Ref<FieldSystem::Scriptables::BasementSignalScriptable> baseChannel_;
};

}  // namespace Tarrowind::CharacterSystem::Controllers
