#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// An endless flat surface through the object's origin, facing the object's up axis; everything
// below it counts as inside. For grounds (a wall is better a box: it ends).
class PlaneCollider final : public Collider {
public:
    static void Reflect(TypeBuilder<PlaneCollider>& t);
    Shape shape() const override { return Shape::Plane; }
};

}  // namespace engine
