/*
 * Holds a box's size and centre; a setter stores a changed value before calling ShapeChanged, and
 * an equal value causes no refresh.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/Reflection.h"

namespace engine {

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
    t.Inherit<Collider>().Field("size", &BoxCollider::size_).Field("center", &BoxCollider::center_);
}

void BoxCollider::SetSize(const Vector3& s) {
    if (size_ == s) return;
    size_ = s;
    ShapeChanged();
}

void BoxCollider::SetCenter(const Vector3& c) {
    if (center_ == c) return;
    center_ = c;
    ShapeChanged();
}

ENGINE_REGISTER_TYPE(BoxCollider);

}  // namespace engine
