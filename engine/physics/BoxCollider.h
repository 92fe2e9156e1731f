#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A box of `size` (full edge lengths) in the object's local space, scaled by its world scale.
class BoxCollider final : public Collider {
public:
    static void Reflect(TypeBuilder<BoxCollider>& t);

    Shape shape() const override { return Shape::Box; }
    Vector3 size() const { return size_; }
    void SetSize(const Vector3& s);
    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& c);
    Vector3 localCenter() const override { return center_; }

private:
    Vector3 size_{1.f};
    Vector3 center_{0.f};
};

}  // namespace engine
