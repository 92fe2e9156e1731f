/*
 * Ties a collider's enabled time to its registration with the physics world. OnEnable registers
 * it; later calls reach the world through a weak pointer in backend_ and act only while that world
 * exists and the collider is registered.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Reflection.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/PhysicsBackend.h"

namespace engine {

Collider::Collider() : backend_(std::make_unique<detail::ColliderBackend>()) {}

Collider::~Collider() {
    if (auto s = backend_->world.lock(); s && backend_->registered) detail::UnregisterCollider(*s, *this, false);
}

void Collider::Reflect(TypeBuilder<Collider>& t) {
    t.Field("isTrigger", &Collider::isTrigger_).Field("material", &Collider::material_);
}

// Reflection fills material_ alone, so the reference that material() reads is built from it here.
void Collider::Awake() { materialRef_ = Ref<PhysicsMaterial>(material_); }

void Collider::OnEnable() { PhysicsWorld::Get().Register(*this); }

void Collider::OnDisable() {
    if (auto s = backend_->world.lock(); s && backend_->registered) detail::UnregisterCollider(*s, *this, true);
}

void Collider::SetIsTrigger(bool value) {
    if (isTrigger_ == value) return;
    isTrigger_ = value;
    ShapeChanged();
}

PhysicsMaterial* Collider::material() const { return materialRef_.get(); }

void Collider::SetMaterial(PhysicsMaterial* material) {
    material_ = material;
    materialRef_ = Ref<PhysicsMaterial>(material);
}

// The stored body counts only during registration; otherwise the answer is null.
Rigidbody* Collider::attachedRigidbody() const { return backend_->registered ? backend_->body : nullptr; }

void Collider::ShapeChanged() {
    if (auto s = backend_->world.lock(); s && backend_->registered) detail::RefreshObject(*s, gameObject(), false);
}

}  // namespace engine
