/*
 * Keeps a PathFollower, which does the walking, in step with the object's transform. After its own
 * writes the agent remembers the transform's position and version; a different version later means
 * someone else wrote, and the follower is warped if the position really moved. Enabling registers
 * with NavigationWorld, which supplies the mesh through AttachMesh.
 */
#include "engine/navigation/PathAgent.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavigationWorld.h"

namespace engine {

namespace {
// Reading the world position back may round; closer than this it is our own write.
constexpr float kOwnWriteTolerance = 1e-4f;
}  // namespace

void PathAgent::Reflect(TypeBuilder<PathAgent>& t) {
    t.Field("speed", &PathAgent::speed_, {.header = "Steering", .tooltip = "Maximum speed (m/s).", .range = std::pair{0.f, 50.f}});
    t.Field("acceleration", &PathAgent::acceleration_,
            {.tooltip = "Speeding up and braking (m/s²).", .range = std::pair{0.f, 100.f}, .positive = true});  // 0: never sets off
    t.Field("isStopped", &PathAgent::isStopped_, {.tooltip = "Halts in place, keeping the path."});
}

// Without any engine the agent stays unregistered and gets no mesh.
void PathAgent::OnEnable() {
    Engine* engine = gameObject()->scene() ? gameObject()->scene()->engine() : nullptr;
    if (!engine) engine = Engine::Current();
    if (engine) engine->Module<NavigationWorld>().Register(this);
}

void PathAgent::OnDisable() {
    if (world_) world_->Unregister(this);
    AttachMesh(nullptr, nullptr);
}

// The mesh is set before the warp, so the follower is placed with the new one. The transform
// itself is not written here.
void PathAgent::AttachMesh(NavigationWorld* world, const NavMesh* mesh) {
    world_ = world;
    follower_.SetNavMesh(mesh);
    follower_.Warp(OwnTransform()->position());
    RememberPose();
}

void PathAgent::RememberPose() const {
    positionVersion_ = OwnTransform()->positionVersion();
    posePosition_ = OwnTransform()->position();
}

void PathAgent::TakeOverPosition() const {
    const Transform* t = OwnTransform();
    const Vector3 p = t->position();
    if (glm::distance(p, posePosition_) > kOwnWriteTolerance) follower_.Warp(p);
    RememberPose();
}

bool PathAgent::SetDestination(Vector3 target) {
    // Must come first: taking over an outside move later would warp the follower and drop the path
    // set below.
    FollowTransform();
    // As in Step: a value equal to the one the follower holds changes nothing when taken again.
    if (!(speed_ == follower_.maxSpeed())) follower_.setMaxSpeed(speed_);
    if (!(acceleration_ == follower_.acceleration())) follower_.setAcceleration(acceleration_);
    return follower_.SetDestination(target);
}

Vector3 PathAgent::destination() const {
    FollowTransform();
    return follower_.destination();
}

void PathAgent::ResetPath() {
    FollowTransform();
    follower_.ResetPath();
}

bool PathAgent::Warp(Vector3 position) {
    const bool onMesh = follower_.Warp(position);
    // Writes the follower's position, which may differ from the one asked for, and does so even
    // when the warp returns false.
    OwnTransform()->SetPosition(follower_.position());
    RememberPose();
    return onMesh;
}

void PathAgent::SetSpeed(float metresPerSecond) {
    speed_ = metresPerSecond;
    follower_.setMaxSpeed(speed_);
}

void PathAgent::SetAcceleration(float metresPerSecond2) {
    acceleration_ = metresPerSecond2;
    follower_.setAcceleration(acceleration_);
}

void PathAgent::SetIsStopped(bool stopped) {
    isStopped_ = stopped;
    follower_.setIsStopped(stopped);
}

bool PathAgent::isOnNavMesh() const { return follower_.navMesh() != nullptr; }

void PathAgent::WritePosition() {
    Transform* t = OwnTransform();
    t->SetPosition(follower_.position());
    positionVersion_ = t->positionVersion();
    // Read back rather than copied from the follower, so that later comparisons start from what
    // the transform really returns.
    posePosition_ = t->position();
}

ENGINE_REGISTER_TYPE(PathAgent);

}  // namespace engine
