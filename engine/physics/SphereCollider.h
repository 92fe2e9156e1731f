#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A sphere; its world radius is the radius times the largest axis of the object's world scale.
class SphereCollider final : public Collider {
public:
    static void Reflect(TypeBuilder<SphereCollider>& t);

    Shape shape() const override { return Shape::Sphere; }
    float radius() const { return radius_; }
    void SetRadius(float r);
    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& c);
    Vector3 localCenter() const override { return center_; }

private:
    float radius_ = 0.5f;
    Vector3 center_{0.f};
};

}  // namespace engine
