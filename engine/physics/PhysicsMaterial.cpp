/*
 * Describes a surface's friction and bounce to the reflection system and merges the values of two
 * touching surfaces into one, each property by the later of the two combine modes.
 */
#include "engine/physics/PhysicsMaterial.h"

#include <algorithm>

#include "engine/core/Reflection.h"

namespace engine {

void PhysicsMaterial::Reflect(TypeBuilder<PhysicsMaterial>& t) {
    t.Field("dynamicFriction", &PhysicsMaterial::dynamicFriction_)
        .Field("staticFriction", &PhysicsMaterial::staticFriction_)
        .Field("bounciness", &PhysicsMaterial::bounciness_, {.range = std::pair{0.f, 1.f}})
        .Field("frictionCombine", &PhysicsMaterial::frictionCombine_)
        .Field("bounceCombine", &PhysicsMaterial::bounceCombine_);
}

const PhysicsMaterial& PhysicsMaterial::Default() {
    // Built on first use and shared by every caller, hence the const return.
    static const PhysicsMaterial fallback("Default");
    return fallback;
}

float PhysicsMaterial::Combine(float a, PhysicsMaterialCombine modeA, float b, PhysicsMaterialCombine modeB) {
    // Compares the enumerators' numbers, so argument order does not matter: 0.2 with Average and
    // 0.8 with Multiply give Multiply, 0.16.
    switch (std::max(modeA, modeB)) {
        case PhysicsMaterialCombine::Average: return (a + b) * 0.5f;
        case PhysicsMaterialCombine::Minimum: return std::min(a, b);
        case PhysicsMaterialCombine::Multiply: return a * b;
        case PhysicsMaterialCombine::Maximum: return std::max(a, b);
    }
    // Reached only with a mode outside the enum's four values.
    return (a + b) * 0.5f;
}

float PhysicsMaterial::CombinedFriction(const PhysicsMaterial& a, const PhysicsMaterial& b) {
    return Combine(a.dynamicFriction_, a.frictionCombine_, b.dynamicFriction_, b.frictionCombine_);
}

float PhysicsMaterial::CombinedBounciness(const PhysicsMaterial& a, const PhysicsMaterial& b) {
    return Combine(a.bounciness_, a.bounceCombine_, b.bounciness_, b.bounceCombine_);
}

ENGINE_REGISTER_TYPE(PhysicsMaterial);
ENGINE_REGISTER_ENUM(PhysicsMaterialCombine, "Average", "Minimum", "Multiply", "Maximum");

}  // namespace engine
