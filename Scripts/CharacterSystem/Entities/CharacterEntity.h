#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "Scripts/CharacterSystem/Controllers/Interfaces/CharacterControllerType.h"
#include "Scripts/CharacterSystem/Controllers/Interfaces/ICharacterController.h"
#include "Scripts/CharacterSystem/Roles/Interfaces/ICharacterRole.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::CharacterSystem::Controllers {
class AIController;
}  // namespace Tarrowind::CharacterSystem::Controllers

namespace Tarrowind::CharacterSystem::Entities {

// One player figure: a sprite on a path agent, animated by state name. It holds one role (what it
// does) and one controller (who decides), changes them in a fixed order, ticks both every frame,
// faces and animates by its movement, relays its clips' events, and carries every reference its
// roles and controllers need. Starts on a cache line, so that the fields its frame hook reads
// take as few lines as they can.
class alignas(64) CharacterEntity : public engine::Component {
public:
    using ICharacterRole = Roles::Interfaces::ICharacterRole;
    using ICharacterController = Controllers::Interfaces::ICharacterController;
    using CharacterControllerType = Controllers::Interfaces::CharacterControllerType;
    using CharacterStatsScriptable = Scriptables::CharacterStatsScriptable;
    using IBall = GameSystem::Interfaces::IBall;
    using RelayHandler = engine::Handler<>;

    static void Reflect(engine::TypeBuilder<CharacterEntity>& t);

    CharacterEntity();
    ~CharacterEntity() override;

    void Init(CharacterStatsScriptable* stats, IBall* ball, GameSystem::Controllers::AimingController* aimingController,
              InputSystem::TouchHandler* touchHandler);
    // The figure owns the role from here on; the one it replaces lives to the end of the frame.
    void SetRole(std::unique_ptr<ICharacterRole> newRole);
    // Builds a new controller of that kind on every call and restarts the current role under it.
    void SetController(CharacterControllerType newType);
    void MoveTo(engine::Vector3 destination);
    void PlayAnimation(std::string_view animationName);
    void ChangeMovementYAnimation(float movementY);

    // Clears the animation lock without an animation event (the batter's exit).
    void UnlockAnimation();

    // Called by the clips' animation events.
    void AnimationActionFinished();
    void RaiseOnTossTriggered() const { onTossTriggered_.Raise(); }
    void RaiseOnHitTriggered() const { onHitTriggered_.Raise(); }
    void RaiseOnThrowTriggered() const { onThrowTriggered_.Raise(); }

    template <class R, class M>
    void AddOnTossTriggered(R* receiver, M method) { onTossTriggered_.Add(receiver, method); }
    template <class R, class M>
    void RemoveOnTossTriggered(R* receiver, M method) { onTossTriggered_.Remove(receiver, method); }
    template <class R, class M>
    void AddOnHitTriggered(R* receiver, M method) { onHitTriggered_.Add(receiver, method); }
    template <class R, class M>
    void RemoveOnHitTriggered(R* receiver, M method) { onHitTriggered_.Remove(receiver, method); }
    template <class R, class M>
    void AddOnThrowTriggered(R* receiver, M method) { onThrowTriggered_.Add(receiver, method); }
    template <class R, class M>
    void RemoveOnThrowTriggered(R* receiver, M method) { onThrowTriggered_.Remove(receiver, method); }
    void AddOnTossTriggered(const RelayHandler& h) { onTossTriggered_.Add(h); }
    void RemoveOnTossTriggered(const RelayHandler& h) { onTossTriggered_.Remove(h); }
    void AddOnHitTriggered(const RelayHandler& h) { onHitTriggered_.Add(h); }
    void RemoveOnHitTriggered(const RelayHandler& h) { onHitTriggered_.Remove(h); }
    void AddOnThrowTriggered(const RelayHandler& h) { onThrowTriggered_.Add(h); }
    void RemoveOnThrowTriggered(const RelayHandler& h) { onThrowTriggered_.Remove(h); }

    CharacterStatsScriptable* Stats() const { return Stats_; }
    ICharacterController* Controller() const { return controller_.get(); }
    ICharacterRole* CurrentRole() const { return currentRole_.get(); }
    IBall* Ball() const { return ball_.get(); }
    GameSystem::Controllers::AimingController* AimingController() const { return aimingController_.get(); }
    InputSystem::TouchHandler* TouchHandler() const { return touchHandler_.get(); }

    Scriptables::CharacterSignalScriptable* CharacterSignal() const { return characterSignal; }
    GameSystem::Scriptables::BallStateSignalScriptable* BallStateSignal() const { return ballStateSignal; }
    InputSystem::Scriptables::TouchSignalScriptable* TouchSignal() const { return touchSignal; }
    GameSystem::Scriptables::RunnerArrivalSignalScriptable* RunnerArrivalSignal() const { return runnerArrivalSignal; }
    GameSystem::Scriptables::PlayResultSignalScriptable* PlayResultSignal() const { return playResultSignal; }
    FieldSystem::Scriptables::BasementSignalScriptable* BasementSignal() const { return basementSignal; }
    UISystem::Scriptables::ThrowUIStateSignalScriptable* ThrowUIStateSignal() const { return throwUIStateSignal; }
    GameSystem::Scriptables::LiveGameStatusScriptable* LiveGameStatus() const { return liveGameStatus; }
    FieldSystem::Scriptables::FieldLayoutScriptable* FieldLayout() const { return fieldLayout; }

    engine::GameObject* MovementJoystick() const { return movementJoystick.get(); }
    engine::Animator* Animator() const { return animator.get(); }
    engine::PathAgent* PathAgent() const { return pathAgent.get(); }
    GameSystem::Views::TossView* TossView() const { return tossView.get(); }
    engine::Transform* HandAttach() const { return handAttach.get(); }
    engine::GameObject* SwipeToTossIndicator() const { return swipeToTossIndicator.get(); }

    // The facing rule on the x-scale for a figure that is not batting: the new x-scale for the
    // current one and the agent's velocity (unchanged while |vx| <= 0.1).
    static float FacingXScale(float currentXScale, engine::Vector3 velocity);
    // The running rule: 1 (towards +z), -1 (any other run) or 0 (not running).
    static float MovementYFor(bool hasPath, bool isStopped, float remainingDistance, engine::Vector3 velocity);

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // The controller SetController builds: a HumanController for Human, an AIController otherwise.
    std::unique_ptr<ICharacterController> CreateController(CharacterControllerType type);

    void UpdatePlayerIndicator();
    void UpdateMovementAnimation();
    [[gnu::noinline]] static void SetFacingScale(engine::Transform& t, float x);
    void UpdateDebugInfo();
    void PickMovementAnimation(float movementY);  // ChangeMovementYAnimation
    void SwitchMovementAnimation(engine::Animator& anim, std::string_view state);
    // Writes the figure's name, `what` and `state` as one log line.
    template <std::size_t N>
    void Say(const char (&what)[N], std::string_view state);
    void RegisterAnimationEvents();
    // What the computer controller's frame step looks at (see AIController::StepActs), kept by the
    // controller itself.
    friend class Controllers::AIController;
    void KeepComputerStep(const Roles::FielderRole* fielder, bool decided) {
        computerFielder_ = fielder;
        computerDecided_ = decided;
    }

    // What the frame hook and the roles read for every figure every frame comes first, next to the
    // component's own fields, so that a figure's update touches few cache lines of it.
    std::unique_ptr<ICharacterController> controller_;
    std::unique_ptr<ICharacterRole> currentRole_;
    engine::Ref<engine::PathAgent> pathAgent;
    engine::Ref<engine::Animator> animator;
    bool _isAnimationLocked = false;
    bool roleIsBatter_ = false;  // set with the role: the facing rule asks every frame
    bool controllerIsComputer_ = false;  // set with the controller
    bool computerDecided_ = false;
    bool hasPath = false;
    bool pathPending = false;
    const Roles::FielderRole* computerFielder_ = nullptr;
    float currentVelocityMagnitude = 0.f;
    float velocityY = 0.f;
    engine::Vector3 currentVelocityVector{0.f};
    engine::Vector3 steeringTargetDebug{0.f};
    float remainingDistance = 0.f;
    CharacterStatsScriptable* Stats_ = nullptr;
    engine::Ref<IBall> ball_;
    // Read by fielders only in some states, so after the lines every figure reads.
    engine::Ref<engine::Transform> handAttach;
    std::string line_;  // holds the last running line at its start; its buffer is reused

    engine::Event<> onTossTriggered_;
    engine::Event<> onHitTriggered_;
    engine::Event<> onThrowTriggered_;

    CharacterControllerType controllerType = CharacterControllerType::Human;
    engine::Ref<engine::GameObject> movementJoystick;

    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    engine::Ref<GameSystem::Views::TossView> tossView;
    engine::Ref<engine::GameObject> playerIndicator;
    engine::Ref<engine::GameObject> swipeToTossIndicator;

    Scriptables::CharacterSignalScriptable* characterSignal = nullptr;
    GameSystem::Scriptables::BallStateSignalScriptable* ballStateSignal = nullptr;
    InputSystem::Scriptables::TouchSignalScriptable* touchSignal = nullptr;
    GameSystem::Scriptables::RunnerArrivalSignalScriptable* runnerArrivalSignal = nullptr;
    GameSystem::Scriptables::PlayResultSignalScriptable* playResultSignal = nullptr;
    FieldSystem::Scriptables::BasementSignalScriptable* basementSignal = nullptr;
    UISystem::Scriptables::ThrowUIStateSignalScriptable* throwUIStateSignal = nullptr;
    GameSystem::Scriptables::LiveGameStatusScriptable* liveGameStatus = nullptr;
    FieldSystem::Scriptables::FieldLayoutScriptable* fieldLayout = nullptr;

    engine::Ref<GameSystem::Controllers::AimingController> aimingController_;
    engine::Ref<InputSystem::TouchHandler> touchHandler_;

    // Not enabled: the role and controller are held but not entered, so no handler of theirs
    // sits on a shared channel; enabling enters them again, without a log line.
    bool asleep_ = true;
    engine::Ref<engine::Animator> eventsRegisteredOn_;
};

}  // namespace Tarrowind::CharacterSystem::Entities
