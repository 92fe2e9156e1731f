#pragma once
#include "engine/core/Math.h"

namespace engine {

// A half line: origin and unit direction.
struct Ray {
    Vector3 origin{0.f};
    Vector3 direction{0, 0, 1};
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
