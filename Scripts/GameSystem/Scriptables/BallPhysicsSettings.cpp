/*
 * Registers the ball tuning asset with the reflection system: its create-menu entry, and its
 * fields with their group headers and value ranges.
 */
#include "Scripts/GameSystem/Scriptables/BallPhysicsSettings.h"

#include "engine/core/Reflection.h"

namespace Tarrowind::GameSystem::Scriptables {

void BallPhysicsSettings::Reflect(engine::TypeBuilder<BallPhysicsSettings>& t) {
    using P = std::pair<float, float>;
    using S = BallPhysicsSettings;
    t.CreateAssetMenu("BallPhysicsSettings", "Quorrel/Physics/Ball Physics Settings");
    // A header is given only on the first field of a group, so moving a field can put it under
    // another heading. The defaults in the class lie inside these ranges, for example 0.145 within
    // 0.1 to 0.5 here; a changed default should stay inside too.
    t.Field("ballMass", &S::ballMass, {.header = "Physical Properties", .range = P{0.1f, 0.5f}});
    t.Field("ballRadius", &S::ballRadius, {.range = P{0.02f, 0.05f}});
    t.Field("dragCoefficient", &S::dragCoefficient, {.header = "Aerodynamics", .range = P{0.1f, 0.5f}});
    t.Field("magnusCoefficient", &S::magnusCoefficient, {.range = P{0.05f, 0.3f}});
    t.Field("airDensity", &S::airDensity, {.range = P{0.5f, 2.f}});
    t.Field("bounceMultiplier", &S::bounceMultiplier, {.header = "Bounce Properties", .range = P{0.3f, 0.8f}});
    t.Field("minBounceVelocity", &S::minBounceVelocity, {.range = P{0.1f, 2.f}});
    // The field is an int, but the range type is a pair of floats, hence 1.f and 10.f.
    t.Field("maxBounces", &S::maxBounces, {.range = P{1.f, 10.f}});
    t.Field("groundFriction", &S::groundFriction, {.header = "Surface Friction", .range = P{0.1f, 0.8f}});
    t.Field("spinDecay", &S::spinDecay, {.range = P{0.8f, 0.99f}});
    // The curve, like the trail gradient below, is not a single number and so has no range.
    t.Field("gravityCurve", &S::gravityCurve, {.header = "Gravity Modification"});
    t.Field("trailTime", &S::trailTime, {.header = "Visual Effects", .range = P{0.1f, 5.f}});
    t.Field("trailWidth", &S::trailWidth, {.range = P{0.01f, 0.1f}});
    t.Field("trailColor", &S::trailColor);
}

ENGINE_REGISTER_TYPE(BallPhysicsSettings);

}  // namespace Tarrowind::GameSystem::Scriptables
