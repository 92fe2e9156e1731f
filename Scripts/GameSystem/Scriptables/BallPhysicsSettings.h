#pragma once
#include "engine/core/AnimationCurve.h"
#include "engine/core/Gradient.h"
#include "engine/core/ScriptableObject.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::GameSystem::Scriptables {

// Ball tuning values kept as an asset. No component reads it: the ball body carries its own copies
// of the physics values with the same defaults.
class BallPhysicsSettings : public engine::ScriptableObject {
public:
    static void Reflect(engine::TypeBuilder<BallPhysicsSettings>& t);

    float ballMass = 0.145f;
    float ballRadius = 0.037f;
    float dragCoefficient = 0.3f;
    float magnusCoefficient = 0.15f;
    float airDensity = 1.225f;
    float bounceMultiplier = 0.6f;
    float minBounceVelocity = 0.5f;
    int maxBounces = 3;
    float groundFriction = 0.4f;
    float spinDecay = 0.95f;
    engine::AnimationCurve gravityCurve = engine::AnimationCurve::Linear(0.f, 1.f, 1.f, 1.f);
    float trailTime = 2.f;
    float trailWidth = 0.02f;
    engine::Gradient trailColor;
};

}  // namespace Tarrowind::GameSystem::Scriptables
