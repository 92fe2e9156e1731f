#pragma once
// The physical side of the ball: sets up its body, adds the flight forces at each physics step and
// replaces the engine's bounce with its own damped one for the first few impacts. Driven only by
// the ball controller, which hands itself over through Init.
#include <memory>

#include "Scripts/GameSystem/Interfaces/IBall.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::GameSystem::Views {

class BallView : public engine::Component {
public:
    using IBall = Interfaces::IBall;
    using FirstBounceHandler = engine::Handler<engine::Vector3>;

    BallView();
    ~BallView() override;
    static void Reflect(engine::TypeBuilder<BallView>& t);

    void Init(IBall* ballController);
    void Toss(float tossUpwardForce, bool constrainToVertical, float verticalConstraintForce);
    bool IsDescendingOrApex() const;
    void StopAndHover();
    void Hit(engine::Vector3 direction, float force);
    void AttachTo(engine::Transform* location);
    void Throw(engine::Vector3 direction, float force);
    void ResetView(engine::Vector3 startPosition);
    engine::Vector3 CurrentVelocity() const;

    // The ball handed over by Init; null before it, and once that ball is gone.
    IBall* Controller() const { return controller_.get(); }

    void AddOnFirstBounce(const FirstBounceHandler& h) { onFirstBounce_.Add(h); }
    void RemoveOnFirstBounce(const FirstBounceHandler& h) { onFirstBounce_.Remove(h); }
    template <class R, class M>
    void AddOnFirstBounce(R* receiver, M method) { onFirstBounce_.Add(receiver, method); }
    template <class R, class M>
    void RemoveOnFirstBounce(R* receiver, M method) { onFirstBounce_.Remove(receiver, method); }

    void Awake() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    // Run-time state, read by tests and the debug view.
    engine::Vector3 spin() const { return spin_; }
    int bounceCount() const { return bounceCount_; }
    engine::Vector3 lastVelocity() const { return lastVelocity_; }
    bool isVerticalToss() const { return isVerticalToss_; }
    engine::Vector3 tossStartPosition() const { return tossStartPosition_; }
    engine::PhysicsMaterial* ballMaterial() const { return ballMaterial_.get(); }

private:
    void EnsureCompanions();
    void ConfigurePhysics();
    void ConstrainToVerticalMovement();
    void ApplyRealisticPhysics();
    void ApplyAirResistance(const engine::Vector3& velocity, float speed);
    void ApplyMagnusEffect(const engine::Vector3& velocity);
    void ApplyModifiedGravity(float verticalVelocity);
    engine::Vector3 CalculateHitSpin(const engine::Vector3& direction, float force) const;
    void SetTrail(bool on);
    void Detach();

    // Ball Physics
    float ballMass = 0.145f;
    float ballRadius = 0.037f;
    float dragCoefficient = 0.3f;
    float magnusCoefficient = 0.15f;
    float bounceMultiplier = 0.6f;
    float minBounceVelocity = 0.5f;
    int maxBounces = 3;
    // Realistic Physics
    engine::AnimationCurve gravityCurve = engine::AnimationCurve::Linear(0.f, 1.f, 1.f, 1.f);
    float spinDecay = 0.95f;
    float groundFriction = 0.4f;
    float airDensity = 1.225f;
    // Visual Effects
    engine::Ref<engine::TrailRenderer> ballTrail;
    engine::Ref<engine::ParticleEffect> bounceEffect;
    engine::Ref<engine::AudioSource> audioSource;
    engine::AudioClip* bounceSound = nullptr;
    engine::AudioClip* hitSound = nullptr;

    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<engine::SphereCollider> sphereCollider;
    bool constrainToVertical_ = true;
    float verticalConstraintForce_ = 50.f;
    bool isVerticalToss_ = false;
    engine::Vector3 tossStartPosition_{0.f};
    engine::Vector3 spin_{0.f};
    int bounceCount_ = 0;
    engine::Vector3 lastVelocity_{0.f};
    engine::Event<engine::Vector3> onFirstBounce_;
    engine::Ref<IBall> controller_;
    std::unique_ptr<engine::PhysicsMaterial> ballMaterial_;
    // A caught ball keeps its own scale when it leaves the hand.
    bool attached_ = false;
    engine::Vector3 ownScale_{1.f};
};

}  // namespace Tarrowind::GameSystem::Views
