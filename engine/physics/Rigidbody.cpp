/*
 * Keeps a body's settings in plain fields and mirrors them to a Bullet body while that body is in
 * the world. Enabling registers it with the physics world, disabling takes it out, and setters
 * store their value before they touch Bullet. Velocities live in the fields while the body is out
 * of the world and in Bullet while it is in. Continuous forces gather in the backend, while
 * impulses change the velocity at once.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/PhysicsBackend.h"

namespace engine {

using detail::FromBt;
using detail::ToBt;

namespace {
constexpr float kMinimumMass = 1e-7f;
}

Rigidbody::Rigidbody() : backend_(std::make_unique<detail::RigidbodyBackend>()) {}

Rigidbody::~Rigidbody() {
    // The world is held weakly: if it went first, the lock fails and there is nothing to leave.
    if (auto s = backend_->world.lock(); s && backend_->registered) detail::UnregisterBody(*s, *this, false);
}

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
    t.Field("mass", &Rigidbody::mass_)
        .Field("centerOfMass", &Rigidbody::centerOfMass_)
        .Field("linearDamping", &Rigidbody::linearDamping_)
        .Field("angularDamping", &Rigidbody::angularDamping_)
        .Field("useGravity", &Rigidbody::useGravity_)
        .Field("isKinematic", &Rigidbody::isKinematic_);
}

void Rigidbody::OnEnable() {
    // Reflection binds the field itself, so a value set that way skips the clamp in SetMass.
    mass_ = std::max(mass_, kMinimumMass);
    PhysicsWorld::Get().Register(*this);
}

void Rigidbody::OnDisable() {
    if (auto s = backend_->world.lock(); s && backend_->registered) detail::UnregisterBody(*s, *this, true);
}

bool Rigidbody::IsSimulated() const { return backend_->registered && backend_->inWorld; }

Collider* Rigidbody::shapeCollider() const { return backend_->registered ? backend_->collider : nullptr; }

void Rigidbody::SetMass(float kg) {
    // Bullet treats zero mass as a static body, so 0 or a negative figure becomes 1e-7.
    mass_ = std::max(kg, kMinimumMass);
    if (!IsSimulated() || isKinematic_) return;
    btRigidBody& body = *backend_->body;
    btVector3 inertia(0, 0, 0);
    body.getCollisionShape()->calculateLocalInertia(mass_, inertia);
    body.setMassProps(mass_, inertia);
    // setMassProps changes only the local inertia; this carries it into world space at the present
    // rotation.
    body.updateInertiaTensor();
}

void Rigidbody::SetCenterOfMass(const Vector3& local) {
    if (centerOfMass_ == local) return;
    centerOfMass_ = local;
    if (auto s = backend_->world.lock(); s && backend_->registered) detail::RefreshObject(*s, gameObject(), false);
}

void Rigidbody::SetLinearDamping(float d) { linearDamping_ = std::max(d, 0.f); }
void Rigidbody::SetAngularDamping(float d) { angularDamping_ = std::max(d, 0.f); }

void Rigidbody::SetUseGravity(bool value) {
    useGravity_ = value;
    if (!IsSimulated() || isKinematic_) return;
    btRigidBody& body = *backend_->body;
    if (value) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        // Bullet keeps gravity per body, so switching it back on must copy the world's figure
        // again.
        if (auto s = backend_->world.lock()) body.setGravity(s->world->getGravity());
    } else {
        // The flag keeps a later change of the world's gravity from reaching this body; the zero
        // clears what it already holds.
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
}

void Rigidbody::SetIsKinematic(bool value) {
    if (isKinematic_ == value) return;
    isKinematic_ = value;
    velocity_ = angularVelocity_ = Vector3(0.f);
    // Forces queued before the switch must not act after it.
    backend_->pendingForce = backend_->pendingAcceleration = Vector3(0.f);
    if (auto s = backend_->world.lock(); s && backend_->registered) detail::RefreshObject(*s, gameObject(), true);
}

Vector3 Rigidbody::velocity() const {
    if (isKinematic_) return Vector3(0.f);
    return IsSimulated() ? FromBt(backend_->body->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(const Vector3& v) {
    if (isKinematic_) return;
    if (IsSimulated())
        backend_->body->setLinearVelocity(ToBt(v));
    else
        velocity_ = v;
}

Vector3 Rigidbody::angularVelocity() const {
    if (isKinematic_) return Vector3(0.f);
    return IsSimulated() ? FromBt(backend_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
    if (isKinematic_) return;
    if (IsSimulated())
        backend_->body->setAngularVelocity(ToBt(w));
    else
        angularVelocity_ = w;
}

void Rigidbody::AddForce(const Vector3& v, ForceMode mode) {
    if (isKinematic_) return;
    switch (mode) {
        case ForceMode::Force: backend_->pendingForce += v; break;
        case ForceMode::Acceleration: backend_->pendingAcceleration += v; break;
        // Divided by mass: an impulse of 6 on a mass of 2 adds 3 to the velocity.
        case ForceMode::Impulse: SetVelocity(velocity() + v / mass_); break;
        case ForceMode::VelocityChange: SetVelocity(velocity() + v); break;
    }
}

// With mass 2, a force of 10 and an acceleration of 3 give 16.
Vector3 Rigidbody::GetAccumulatedForce() const { return backend_->pendingForce + backend_->pendingAcceleration * mass_; }

Vector3 Rigidbody::position() const {
    if (!IsSimulated()) return transform()->position();
    const btTransform& pose = backend_->body->getWorldTransform();
    const Quaternion r = FromBt(pose.getRotation());
    // Bullet's origin is the centre of mass, so the scaled, turned offset comes off: origin height
    // 5, offset 1 and scale 2 give 3.
    return FromBt(pose.getOrigin()) - r * (transform()->lossyScale() * centerOfMass_);
}

Quaternion Rigidbody::rotation() const {
    if (!IsSimulated()) return transform()->rotation();
    return FromBt(backend_->body->getWorldTransform().getRotation());
}

namespace {
// The reverse of position(): reads the transform, so callers must set that first.
void Teleport(detail::RigidbodyBackend& b, Transform& t, const Vector3& com) {
    const Quaternion r = t.rotation();
    const btTransform pose(ToBt(r), ToBt(t.position() + r * (t.lossyScale() * com)));
    b.body->setWorldTransform(pose);
    // Kinematic velocity comes from the gap between these two poses; a stale one would turn the
    // jump into speed.
    b.body->setInterpolationWorldTransform(pose);
    if (auto s = b.world.lock()) s->world->updateSingleAabb(b.body.get());
    b.writtenPose = t.poseVersion();
}
}  // namespace

void Rigidbody::SetPosition(const Vector3& p) {
    transform()->SetPosition(p);
    if (IsSimulated()) Teleport(*backend_, *transform(), centerOfMass_);
}

void Rigidbody::SetRotation(const Quaternion& q) {
    transform()->SetRotation(q);
    if (IsSimulated()) Teleport(*backend_, *transform(), centerOfMass_);
}

ENGINE_REGISTER_TYPE(Rigidbody);

}  // namespace engine
