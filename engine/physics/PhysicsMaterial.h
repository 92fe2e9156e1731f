#pragma once
// Surface properties of a collider. Made in code (`new PhysicsMaterial("BallMaterial")`) or kept as
// a data asset that scenes name with {"asset": "id"}.
#include <string>

#include "engine/core/ScriptableObject.h"
#include "engine/physics/PhysicsMaterialCombine.h"

namespace engine {

template <class T>
class TypeBuilder;

class PhysicsMaterial : public ScriptableObject {
public:
    PhysicsMaterial() = default;
    explicit PhysicsMaterial(std::string materialName) { SetName(std::move(materialName)); }

    static void Reflect(TypeBuilder<PhysicsMaterial>& t);

    float dynamicFriction() const { return dynamicFriction_; }
    void SetDynamicFriction(float v) { dynamicFriction_ = v; }
    // Kept with the material; the solver has one Coulomb coefficient and uses the dynamic one.
    float staticFriction() const { return staticFriction_; }
    void SetStaticFriction(float v) { staticFriction_ = v; }
    float bounciness() const { return bounciness_; }
    void SetBounciness(float v) { bounciness_ = v; }
    PhysicsMaterialCombine frictionCombine() const { return frictionCombine_; }
    void SetFrictionCombine(PhysicsMaterialCombine m) { frictionCombine_ = m; }
    PhysicsMaterialCombine bounceCombine() const { return bounceCombine_; }
    void SetBounceCombine(PhysicsMaterialCombine m) { bounceCombine_ = m; }

    // The values a collider without a material uses.
    static const PhysicsMaterial& Default();

    // The engine's rule for one property of two touching surfaces.
    static float Combine(float a, PhysicsMaterialCombine modeA, float b, PhysicsMaterialCombine modeB);
    static float CombinedFriction(const PhysicsMaterial& a, const PhysicsMaterial& b);
    static float CombinedBounciness(const PhysicsMaterial& a, const PhysicsMaterial& b);

private:
    float dynamicFriction_ = 0.6f;
    float staticFriction_ = 0.6f;
    float bounciness_ = 0.f;
    PhysicsMaterialCombine frictionCombine_ = PhysicsMaterialCombine::Average;
    PhysicsMaterialCombine bounceCombine_ = PhysicsMaterialCombine::Average;
};

}  // namespace engine
