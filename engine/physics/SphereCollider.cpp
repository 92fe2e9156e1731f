/*
 * Registers the sphere's radius and centre with reflection and reports changes to either through
 * ShapeChanged.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/core/Reflection.h"

namespace engine {

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
    t.Inherit<Collider>().Field("radius", &SphereCollider::radius_).Field("center", &SphereCollider::center_);
}

void SphereCollider::SetRadius(float r) {
    // An equal value returns early, sparing the shape a needless update.
    if (radius_ == r) return;
    radius_ = r;
    ShapeChanged();
}

void SphereCollider::SetCenter(const Vector3& c) {
    if (center_ == c) return;
    center_ = c;
    ShapeChanged();
}

ENGINE_REGISTER_TYPE(SphereCollider);

}  // namespace engine
