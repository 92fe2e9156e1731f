#include "Scripts/CharacterSystem/Entities/CharacterEntity.h"

#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "Scripts/CharacterSystem/Controllers/AIController.h"
#include "Scripts/CharacterSystem/Controllers/HumanController.h"
#include "Scripts/CharacterSystem/Entities/ClassName.h"
#include "Scripts/CharacterSystem/Roles/BatterRole.h"
#include "Scripts/CharacterSystem/Roles/FielderRole.h"
#include "Scripts/CharacterSystem/Scriptables/CharacterSignalScriptable.h"
#include "Scripts/CharacterSystem/Scriptables/CharacterStatsScriptable.h"
#include "Scripts/FieldSystem/Scriptables/BasementSignalScriptable.h"
#include "Scripts/FieldSystem/Scriptables/FieldLayoutScriptable.h"
#include "Scripts/GameSystem/Controllers/AimingController.h"
#include "Scripts/GameSystem/Interfaces/IBall.h"
#include "Scripts/GameSystem/Scriptables/BallStateSignalScriptable.h"
#include "Scripts/GameSystem/Scriptables/LiveGameStatusScriptable.h"
#include "Scripts/GameSystem/Scriptables/PlayResultSignalScriptable.h"
#include "Scripts/GameSystem/Scriptables/RunnerArrivalSignalScriptable.h"
#include "Scripts/GameSystem/Views/TossView.h"
#include "Scripts/InputSystem/Scriptables/TouchSignalScriptable.h"
#include "Scripts/InputSystem/TouchHandler.h"
#include "Scripts/UISystem/Scriptables/ThrowUIStateSignalScriptable.h"
#include "engine/animation/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Retired.h"
#include "engine/core/Transform.h"
#include "engine/navigation/PathAgent.h"
#include "engine/render/SpriteRenderer.h"

namespace Tarrowind::CharacterSystem::Entities {

namespace {
constexpr float kFacingSpeedX = 0.1f;   // m/s sideways before the sprite turns
constexpr float kTowardsPlusZ = 0.3f;   // above this the figure counts as running towards +z
constexpr float kRunningRemaining = 0.2f;
constexpr float kRunningSpeed = 0.1f;
}  // namespace

void CharacterEntity::Reflect(engine::TypeBuilder<CharacterEntity>& t) {
    t.Field("controllerType", &CharacterEntity::controllerType);
    t.Field("Stats", &CharacterEntity::Stats_);
    t.Field("movementJoystick", &CharacterEntity::movementJoystick);
    t.Field("currentVelocityMagnitude", &CharacterEntity::currentVelocityMagnitude);
    t.Field("currentVelocityVector", &CharacterEntity::currentVelocityVector);
    t.Field("velocityY", &CharacterEntity::velocityY);
    t.Field("hasPath", &CharacterEntity::hasPath);
    t.Field("pathPending", &CharacterEntity::pathPending);
    t.Field("steeringTargetDebug", &CharacterEntity::steeringTargetDebug);
    t.Field("remainingDistance", &CharacterEntity::remainingDistance);
    t.Field("spriteRenderer", &CharacterEntity::spriteRenderer, {.required = true});
    t.Field("animator", &CharacterEntity::animator, {.required = true});
    t.Field("pathAgent", &CharacterEntity::pathAgent, {.required = true});
    t.Field("tossView", &CharacterEntity::tossView, {.required = true});
    t.Field("handAttach", &CharacterEntity::handAttach, {.required = true});
    t.Field("playerIndicator", &CharacterEntity::playerIndicator,
            {.tooltip = "Asigna aquí el objeto visual que funcionará como indicador de jugador activo."});
    t.Field("swipeToTossIndicator", &CharacterEntity::swipeToTossIndicator,
            {.tooltip = "Asigna aquí el objeto visual que indica al jugador que deslice hacia arriba para lanzar la pelota."});
    t.Field("characterSignal", &CharacterEntity::characterSignal, {.required = true});
    t.Field("ballStateSignal", &CharacterEntity::ballStateSignal, {.required = true});
    t.Field("touchSignal", &CharacterEntity::touchSignal, {.required = true});
    t.Field("runnerArrivalSignal", &CharacterEntity::runnerArrivalSignal, {.required = true});
    t.Field("playResultSignal", &CharacterEntity::playResultSignal, {.required = true});
    t.Field("basementSignal", &CharacterEntity::basementSignal, {.required = true});
    t.Field("throwUIStateSignal", &CharacterEntity::throwUIStateSignal, {.required = true});
    t.Field("liveGameStatus", &CharacterEntity::liveGameStatus, {.required = true});
    t.Field("fieldLayout", &CharacterEntity::fieldLayout, {.required = true});
}

CharacterEntity::CharacterEntity() = default;

CharacterEntity::~CharacterEntity() {
    // Nothing of ours is on the stack at destruction; the role goes first, while its figure's
    // events still exist.
    currentRole_.reset();
    controller_.reset();
}

// ---- set-up -------------------------------------------------------------------------------------

void CharacterEntity::Init(CharacterStatsScriptable* stats, IBall* ball, GameSystem::Controllers::AimingController* aimingController,
                           InputSystem::TouchHandler* touchHandler) {
    Stats_ = stats;
    ball_ = engine::Ref<IBall>(ball);
    aimingController_ = engine::Ref<GameSystem::Controllers::AimingController>(aimingController);
    touchHandler_ = engine::Ref<InputSystem::TouchHandler>(touchHandler);
    if (!stats) return;
    if (auto* renderer = spriteRenderer.get()) renderer->SetSprite(stats->Sprite());
    if (auto* anim = animator.get()) anim->SetController(stats->AnimatorController());
}

// ---- role and controller ------------------------------------------------------------------------

void CharacterEntity::SetRole(std::unique_ptr<ICharacterRole> newRole) {
    if (!newRole) return;
    // A figure that is not enabled holds its role without entering it (see OnEnable).
    const bool engaged = !asleep_;
    if (engaged) {
        if (ICharacterRole* old = currentRole_.get()) old->Exit();
        if (ICharacterController* c = controller_.get()) c->OnExitRole(currentRole_.get());
    }
    // The old role may be the caller (a runner taking his base): it lives to the end of the frame.
    engine::Retire(std::exchange(currentRole_, std::move(newRole)));
    roleIsBatter_ = dynamic_cast<Roles::BatterRole*>(currentRole_.get()) != nullptr;
    if (engaged) {
        if (ICharacterController* c = controller_.get()) c->OnEnterRole(currentRole_.get());
        if (ICharacterRole* role = currentRole_.get()) role->Enter(this);
    }
    UpdatePlayerIndicator();
    if (ICharacterRole* role = currentRole_.get()) {
        engine::Debug::Log(fmt::format("{0} ({1}) ha cambiado al rol: {2}", name(), engine::EnumName(controllerType),
                                       ClassName(*role)));
    }
}

void CharacterEntity::SetController(CharacterControllerType newType) {
    const bool engaged = !asleep_;
    if (engaged && controller_) {
        if (ICharacterRole* role = currentRole_.get()) role->Exit();
        if (ICharacterController* c = controller_.get()) c->OnExitRole(currentRole_.get());
    }
    controllerType = newType;
    // The old controller may be the caller: it lives to the end of the frame, with no further call.
    engine::Retire(std::exchange(controller_, CreateController(newType)));
    auto* computer = dynamic_cast<Controllers::AIController*>(controller_.get());
    controllerIsComputer_ = computer != nullptr;
    if (computer) computer->ShowFigure();
    if (engaged) {
        if (ICharacterRole* role = currentRole_.get()) {
            if (ICharacterController* c = controller_.get()) c->OnEnterRole(role);
            if (ICharacterRole* again = currentRole_.get()) again->Enter(this);
        }
    }
    UpdatePlayerIndicator();
    engine::Debug::Log(fmt::format("{0} ha cambiado su controlador a: {1}", name(), engine::EnumName(newType)));
}

std::unique_ptr<CharacterEntity::ICharacterController> CharacterEntity::CreateController(CharacterControllerType type) {
    if (type == CharacterControllerType::Human) return std::make_unique<Controllers::HumanController>(this);
    return std::make_unique<Controllers::AIController>(this);
}

// ---- hooks --------------------------------------------------------------------------------------

void CharacterEntity::Start() {
    UpdatePlayerIndicator();
    if (engine::GameObject* hint = swipeToTossIndicator.get()) hint->SetActive(false);
}

void CharacterEntity::OnEnable() {
    RegisterAnimationEvents();
    if (!asleep_) return;
    asleep_ = false;
    if (ICharacterRole* role = currentRole_.get()) {
        if (ICharacterController* c = controller_.get()) c->OnEnterRole(role);
        if (ICharacterRole* again = currentRole_.get()) again->Enter(this);
    }
}

void CharacterEntity::OnDisable() {
    if (engine::Animator* anim = eventsRegisteredOn_.get()) anim->UnregisterEvents(this);
    eventsRegisteredOn_.Reset();
    if (asleep_) return;
    asleep_ = true;
    // No handler of a role or controller may stay on a shared channel while the figure is away
    // (a scene unload ends here too).
    if (ICharacterRole* role = currentRole_.get()) {
        role->Exit();
        if (ICharacterController* c = controller_.get()) c->OnExitRole(currentRole_.get());
    }
}

void CharacterEntity::OnDestroy() {
    OnDisable();
}

void CharacterEntity::RegisterAnimationEvents() {
    engine::Animator* anim = animator.get();
    if (!anim || eventsRegisteredOn_.get() == anim) return;
    if (engine::Animator* old = eventsRegisteredOn_.get()) old->UnregisterEvents(this);
    anim->RegisterEvent("AnimationActionFinished", this, [this] { AnimationActionFinished(); });
    anim->RegisterEvent("RaiseOnTossTriggered", this, [this] { RaiseOnTossTriggered(); });
    anim->RegisterEvent("RaiseOnHitTriggered", this, [this] { RaiseOnHitTriggered(); });
    anim->RegisterEvent("RaiseOnThrowTriggered", this, [this] { RaiseOnThrowTriggered(); });
    eventsRegisteredOn_ = engine::Ref<engine::Animator>(anim);
}

// ---- movement and animation ---------------------------------------------------------------------

void CharacterEntity::MoveTo(engine::Vector3 destination) {
    if (engine::PathAgent* agent = pathAgent.get()) agent->SetDestination(destination);
}

float CharacterEntity::FacingXScale(float currentXScale, engine::Vector3 velocity) {
    const float s = std::fabs(currentXScale);
    if (velocity.x > kFacingSpeedX) return velocity.z > kTowardsPlusZ ? -s : s;
    if (velocity.x < -kFacingSpeedX) return velocity.z > kTowardsPlusZ ? s : -s;
    return currentXScale;
}

namespace {
// The running rule for an agent with a path that is not stopped.
inline float RunningDirection(float remaining, engine::Vector3 velocity) {
    if (remaining < kRunningRemaining) return 0.f;
    if (engine::Math::Magnitude(velocity) < kRunningSpeed) return 0.f;
    return engine::Math::Normalized(velocity).z > kTowardsPlusZ ? 1.f : -1.f;
}
}  // namespace

float CharacterEntity::MovementYFor(bool agentHasPath, bool isStopped, float remaining, engine::Vector3 velocity) {
    if (!agentHasPath || isStopped) return 0.f;
    return RunningDirection(remaining, velocity);
}

namespace {
// The state names as literals: the compare against the playing state's name has a size known
// when compiled, so it needs no call.
template <std::size_t N>
bool IsState(const std::string& playing, const char (&state)[N]) {
    return playing.size() == N - 1 && std::memcmp(playing.data(), state, N - 1) == 0;
}
}  // namespace

template <std::size_t N>
void CharacterEntity::Say(const char (&what)[N], std::string_view state) {
    // Built in the figure's own buffer, which only grows: these lines are written most frames
    // while a figure runs. The middle piece is a literal, copied without a call.
    const std::string& who = name();
    constexpr std::size_t whatSize = N - 1;
    const std::size_t length = who.size() + whatSize + state.size();
    if (line_.size() < length) line_.resize(length);
    char* out = line_.data();
    // An empty view may have no data to copy from.
    if (!who.empty()) std::memcpy(out, who.data(), who.size());
    std::memcpy(out + who.size(), what, whatSize);
    if (!state.empty()) std::memcpy(out + who.size() + whatSize, state.data(), state.size());
    engine::Debug::Log(std::string_view(line_.data(), length));
}

// Inline: the movement update asks every frame, and most frames keep the state.
[[gnu::always_inline]] inline void CharacterEntity::PickMovementAnimation(float movementY) {
    engine::Animator* anim;
    if (movementY == -1.f) {
        anim = animator.get();
        if (!anim || IsState(anim->CurrentStateName(), "RunningDown")) return;
        SwitchMovementAnimation(*anim, "RunningDown");
    } else if (movementY == 1.f) {
        Say(": Activando animación RunningUp", {});
        anim = animator.get();
        if (!anim || IsState(anim->CurrentStateName(), "RunningUp")) return;
        SwitchMovementAnimation(*anim, "RunningUp");
    } else {
        anim = animator.get();
        if (!anim || IsState(anim->CurrentStateName(), "Idle")) return;
        SwitchMovementAnimation(*anim, "Idle");
    }
}

void CharacterEntity::ChangeMovementYAnimation(float movementY) { PickMovementAnimation(movementY); }

// Out of line: the sprite turns on few frames, and the whole scale is read only then (nothing
// else writes it during the update).
void CharacterEntity::SetFacingScale(engine::Transform& t, float x) {
    engine::Vector3 scale = t.localScale();
    scale.x = x;
    t.SetLocalScale(scale);
}

// Inline in Update, as is the debug read-out: both run for every figure every frame.
[[gnu::always_inline]] inline void CharacterEntity::UpdateMovementAnimation() {
    if (_isAnimationLocked) return;
    engine::Transform* t = transform();
    const float scaleX = t->localScale().x;
    engine::PathAgent* agent = pathAgent.get();
    // Turning the sprite changes the scale only, never where the agent stands or how it moves, so
    // the path read here holds for the whole update.
    const engine::PathFollower* path = agent ? &agent->path() : nullptr;
    const engine::Vector3 velocity = path ? path->velocity() : engine::Vector3(0.f);
    float x = scaleX;
    if (roleIsBatter_)
        x = std::fabs(scaleX);
    else if (agent)
        x = FacingXScale(scaleX, velocity);
    if (x != scaleX) SetFacingScale(*t, x);
    // MovementYFor, with the path's length measured only when the rule looks at it.
    float movementY = 0.f;
    if (path && path->hasPath() && !agent->isStopped()) movementY = RunningDirection(path->remainingDistance(), velocity);
    PickMovementAnimation(movementY);
}

void CharacterEntity::SwitchMovementAnimation(engine::Animator& anim, std::string_view state) {
    Say(": Cambiando animación a ", state);
    anim.Play(state);
}

void CharacterEntity::PlayAnimation(std::string_view animationName) {
    _isAnimationLocked = true;
    if (engine::Animator* anim = animator.get()) anim->Play(animationName);
}

void CharacterEntity::AnimationActionFinished() { _isAnimationLocked = false; }

void CharacterEntity::UnlockAnimation() { _isAnimationLocked = false; }

// ---- read-outs ----------------------------------------------------------------------------------

void CharacterEntity::UpdatePlayerIndicator() {
    engine::GameObject* marker = playerIndicator.get();
    if (!marker) return;
    const bool show = controllerType == CharacterControllerType::Human &&
                      dynamic_cast<Roles::FielderRole*>(currentRole_.get()) != nullptr;
    marker->SetActive(show);
}

[[gnu::always_inline]] inline void CharacterEntity::UpdateDebugInfo() {
    engine::PathAgent* agent = pathAgent.get();
    if (!agent) return;
    const engine::PathFollower& path = agent->path();
    hasPath = path.hasPath();
    pathPending = path.pathPending();
    steeringTargetDebug = path.steeringTarget();
    remainingDistance = path.remainingDistance();
    // By its parts: copied whole, the velocity goes through the stack on its way to the fields.
    const engine::Vector3 v = path.velocity();
    const float vx = v.x, vy = v.y, vz = v.z;
    currentVelocityMagnitude = engine::Math::Magnitude(engine::Vector3(vx, vy, vz));
    currentVelocityVector.x = vx;
    currentVelocityVector.y = vy;
    currentVelocityVector.z = vz;
    velocityY = vy;
}

// The frame hook, kept after the two routines it takes inline.
void CharacterEntity::Update() {
    UpdateMovementAnimation();
    // The computer controller's step does nothing on most frames; the figure tells those by what the
    // controller keeps here, without reading it.
    if (ICharacterController* c = controller_.get();
        c && (!controllerIsComputer_ || Controllers::AIController::StepActs(computerFielder_, computerDecided_)))
        c->OnUpdateRole();
    if (ICharacterRole* role = currentRole_.get()) role->OnUpdate();
    UpdateDebugInfo();
}

ENGINE_REGISTER_TYPE(CharacterEntity);

}  // namespace Tarrowind::CharacterSystem::Entities
