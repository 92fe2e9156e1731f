#pragma once
#include "engine/core/Math.h"

namespace engine {

class Collider;

// One point of a contact, as seen from the collider that receives the event.
struct ContactPoint {
    Vector3 point{0.f};       // between the two surfaces
    Vector3 normal{0.f};      // unit, from the other collider towards this one
    float separation = 0.f;   // negative while the surfaces overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

}  // namespace engine
