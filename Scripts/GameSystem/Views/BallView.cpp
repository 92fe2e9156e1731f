/*
 * Moves the ball through its states (tossed, hovering, hit, held, thrown, reset) and shapes its
 * flight by hand. Init must run first to fetch the body and collider. Each operation sets the
 * body's mode and velocity, and the toss flag then decides what a physics step does: hold the ball
 * to a vertical line, or add drag, spin lift and adjusted gravity. Each step also records the
 * velocity, which the contact handler uses to work out its own bounce.
 */
#include "Scripts/GameSystem/Views/BallView.h"

#include <fmt/format.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Debug.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/TrailRenderer.h"

namespace Tarrowind::GameSystem::Views {

using engine::ForceMode;
using engine::Vector3;
namespace Math = engine::Math;

// Constructor and destructor are defined here because ballMaterial_ can only be destroyed where
// PhysicsMaterial is a full type, and the header does not include it.
BallView::BallView() = default;
BallView::~BallView() = default;

void BallView::Reflect(engine::TypeBuilder<BallView>& t) {
    // Ratios above 1 add speed at every bounce or step: the ball would never come to rest.
    const engine::FieldOptions ratio{.limits = std::pair{0.0, 1.0}};
    // Mass must stay above zero because the drag step divides by the body's mass.
    t.Field("ballMass", &BallView::ballMass, {.header = "Ball Physics", .positive = true})
        .Field("ballRadius", &BallView::ballRadius, {.positive = true})
        .Field("dragCoefficient", &BallView::dragCoefficient)
        .Field("magnusCoefficient", &BallView::magnusCoefficient)
        .Field("bounceMultiplier", &BallView::bounceMultiplier, ratio)
        .Field("minBounceVelocity", &BallView::minBounceVelocity)
        .Field("maxBounces", &BallView::maxBounces)
        .Field("gravityCurve", &BallView::gravityCurve, {.header = "Realistic Physics"})
        .Field("spinDecay", &BallView::spinDecay, ratio)
        .Field("groundFriction", &BallView::groundFriction, ratio)
        .Field("airDensity", &BallView::airDensity)
        .Field("ballTrail", &BallView::ballTrail, {.header = "Visual Effects"})
        .Field("bounceEffect", &BallView::bounceEffect)
        .Field("audioSource", &BallView::audioSource)
        .Field("bounceSound", &BallView::bounceSound)
        .Field("hitSound", &BallView::hitSound);
}

// The body and its sphere always come with the ball.
void BallView::EnsureCompanions() {
    if (!gameObject()->GetComponent<engine::Rigidbody>()) gameObject()->AddComponent<engine::Rigidbody>();
    if (!gameObject()->GetComponent<engine::SphereCollider>()) gameObject()->AddComponent<engine::SphereCollider>();
}

void BallView::Awake() { EnsureCompanions(); }

// ---- set-up ----------------------------------------------------------------------------------

void BallView::Init(IBall* ballController) {
    controller_ = engine::Ref<IBall>(ballController);
    // Repeated from Awake so that Init does not depend on running after it; companions already
    // present are left alone. It has to precede the two lookups below.
    EnsureCompanions();
    rb = engine::Ref<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
    sphereCollider = engine::Ref<engine::SphereCollider>(GetComponent<engine::SphereCollider>());
    // A source assigned in the asset data wins; otherwise one on the ball's own object is used, if
    // there is one.
    if (!audioSource) audioSource = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
    ConfigurePhysics();
    SetTrail(false);
}

void BallView::ConfigurePhysics() {
    if (engine::Rigidbody* body = rb.get()) {
        body->SetMass(ballMass);
        body->SetCenterOfMass(Vector3(0.f));
        body->SetAngularDamping(0.1f);
        body->SetLinearDamping(0.02f);
    }
    if (engine::SphereCollider* sphere = sphereCollider.get()) {
        sphere->SetRadius(ballRadius);
        ballMaterial_ = std::make_unique<engine::PhysicsMaterial>("BallMaterial");
        ballMaterial_->SetDynamicFriction(0.3f);
        ballMaterial_->SetStaticFriction(0.4f);
        ballMaterial_->SetBounciness(bounceMultiplier);
        ballMaterial_->SetFrictionCombine(engine::PhysicsMaterialCombine::Average);
        ballMaterial_->SetBounceCombine(engine::PhysicsMaterialCombine::Average);
        // The collider is handed a bare pointer; the view keeps ownership through ballMaterial_.
        sphere->SetMaterial(ballMaterial_.get());
    }
}

void BallView::SetTrail(bool on) {
    if (engine::TrailRenderer* trail = ballTrail.get()) trail->SetEmitting(on);
}

// ---- operations ------------------------------------------------------------------------------

void BallView::Toss(float tossUpwardForce, bool constrainToVertical, float verticalConstraintForce) {
    constrainToVertical_ = constrainToVertical;
    verticalConstraintForce_ = verticalConstraintForce;
    tossStartPosition_ = transform()->position();
    isVerticalToss_ = true;
    if (engine::Rigidbody* body = rb.get()) {
        // Made dynamic before the impulse, since forces do not move a kinematic body. The old
        // velocity is cleared so that the impulse alone sets the launch speed.
        body->SetIsKinematic(false);
        body->SetUseGravity(true);
        body->SetVelocity(Vector3(0.f));
        body->SetAngularVelocity(Vector3(0.f));
    }
    bounceCount_ = 0;
    spin_ = Vector3(0.f);
    // An impulse changes speed by force over mass: at the default mass of 0.145, a force of 1
    // gives about 6.9 upward.
    if (engine::Rigidbody* body = rb.get()) body->AddForce(Math::Up * tossUpwardForce, ForceMode::Impulse);
    SetTrail(true);
}

bool BallView::IsDescendingOrApex() const {
    const engine::Rigidbody* body = rb.get();
    // The 0.1 margin makes this true just before the top of the toss, and also for a ball at rest.
    // Without a body it is false.
    return body && body->velocity().y <= 0.1f;
}

void BallView::StopAndHover() {
    isVerticalToss_ = false;
    if (engine::Rigidbody* body = rb.get()) {
        body->SetVelocity(Vector3(0.f));
        // With gravity off the ball stays where it stopped; Toss, Hit and Throw each turn it on
        // again.
        body->SetUseGravity(false);
    }
    spin_ = Vector3(0.f);
    SetTrail(false);
}

void BallView::Hit(Vector3 direction, float force) {
    isVerticalToss_ = false;
    bounceCount_ = 0;
    engine::Rigidbody* body = rb.get();
    if (body) {
        body->SetUseGravity(true);
        body->SetIsKinematic(false);
        body->SetVelocity(Vector3(0.f));
        // The direction is used at its given length, so a vector of length 2 doubles the impulse.
        // Throw normalizes its direction instead.
        body->AddForce(direction * force, ForceMode::Impulse);
    }
    spin_ = CalculateHitSpin(direction, force);
    if (body) body->SetAngularVelocity(spin_);
    SetTrail(true);
    if (engine::AudioSource* source = audioSource.get(); source && hitSound) source->PlayOneShot(hitSound, 1.f);
}

void BallView::AttachTo(engine::Transform* location) {
    isVerticalToss_ = false;
    if (engine::Rigidbody* body = rb.get()) {
        body->SetIsKinematic(true);
        body->SetVelocity(Vector3(0.f));
        body->SetAngularVelocity(Vector3(0.f));
    }
    spin_ = Vector3(0.f);
    bounceCount_ = 0;
    // With no location the ball is still frozen and its flight state cleared, but its parent stays
    // as it was.
    if (location) {
        // Recorded only while the ball is free, so passing it from one holder to another keeps the
        // first record.
        if (!attached_) ownScale_ = transform()->localScale();
        attached_ = true;
        transform()->SetParent(location, false);
        transform()->SetPosition(location->position());
        transform()->SetRotation(engine::Quaternion(1, 0, 0, 0));
    }
    SetTrail(false);
}

// Off the hand, keeping the world placement but the ball's own scale: the collider's radius must
// not take on the hand's scale from catch to catch.
void BallView::Detach() {
    transform()->SetParent(nullptr, true);
    // Has to follow the unparenting, which rewrites the local scale: a ball of scale 1 in a hand
    // of scale 2 would come off at 2. A ball that was never attached has no recorded scale and is
    // left alone.
    if (attached_) transform()->SetLocalScale(ownScale_);
    attached_ = false;
}

void BallView::Throw(Vector3 direction, float force) {
    if (!rb) rb = engine::Ref<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
    Detach();
    if (engine::Rigidbody* body = rb.get()) {
        body->SetIsKinematic(false);
        body->SetUseGravity(true);
        // Sets the velocity outright, so force is the speed in units per second whatever the mass.
        // Spin, bounce count and toss flag are not reset here; for a ball thrown from the hand,
        // AttachTo has already cleared them.
        body->SetVelocity(Math::Normalized(direction) * force);
    }
}

void BallView::ResetView(Vector3 startPosition) {
    Detach();
    engine::Debug::Log("BallView: ResetView");
    isVerticalToss_ = false;
    engine::Rigidbody* body = rb.get();
    if (body) {
        body->SetVelocity(Vector3(0.f));
        body->SetAngularVelocity(Vector3(0.f));
    }
    bounceCount_ = 0;
    spin_ = Vector3(0.f);
    // Left kinematic, so the ball stays at the start position until Toss, Hit or Throw makes it
    // dynamic again.
    if (body) body->SetIsKinematic(true);
    transform()->SetPosition(startPosition);
    transform()->SetRotation(engine::Quaternion(1, 0, 0, 0));
    SetTrail(false);
}

Vector3 BallView::CurrentVelocity() const {
    const engine::Rigidbody* body = rb.get();
    return body ? body->velocity() : Vector3(0.f);
}

// ---- each physics step -----------------------------------------------------------------------

void BallView::FixedUpdate() {
    engine::Rigidbody* body = rb.get();
    if (!body) return;
    if (isVerticalToss_)
        ConstrainToVerticalMovement();
    else
        ApplyRealisticPhysics();
    // Taken after the branch so that it includes the vertical correction. OnCollisionEnter needs
    // this value because the contact has already changed the body's velocity by then.
    lastVelocity_ = body->velocity();
}

void BallView::ConstrainToVerticalMovement() {
    // An unconstrained toss gets no added forces at all, since FixedUpdate skips the flight forces
    // while the toss flag is set.
    if (!constrainToVertical_) return;
    engine::Rigidbody& body = *rb.get();
    const Vector3 v = body.velocity();
    body.SetVelocity(Vector3(0.f, v.y, 0.f));
    const Vector3 p = transform()->position();
    // Shares the ball's height, so the distance measured is purely sideways.
    const Vector3 column(tossStartPosition_.x, p.y, tossStartPosition_.z);
    if (Math::Distance(p, column) > 0.01f) {
        const float k = verticalConstraintForce_;
        // Acts like a spring: a drift of 0.1 along x with the default strength of 50 is pulled
        // back with a force of 5.
        body.AddForce(Vector3((tossStartPosition_.x - p.x) * k, 0.f, (tossStartPosition_.z - p.z) * k), ForceMode::Force);
    }
}

void BallView::ApplyRealisticPhysics() {
    const Vector3 v = rb.get()->velocity();
    const float s = Math::Magnitude(v);
    // Keeps the drag step from dividing by a speed near zero. Spin does not decay on such steps
    // either.
    if (s <= 0.1f) return;
    ApplyAirResistance(v, s);
    ApplyMagnusEffect(v);
    ApplyModifiedGravity(v.y);
    spin_ *= spinDecay;
}

void BallView::ApplyAirResistance(const Vector3& velocity, float speed) {
    engine::Rigidbody& body = *rb.get();
    const float area = Math::Pi * ballRadius * ballRadius;
    const float drag = dragCoefficient * (0.5f * airDensity * speed * speed) * area;
    // Drag grows with the square of speed. It is divided by mass here because Acceleration mode
    // ignores mass: with the defaults, a speed of 20 gives a drag force of about 0.32 and a
    // slowdown of about 2.2.
    body.AddForce(-(velocity / speed) * drag / body.mass(), ForceMode::Acceleration);
}

void BallView::ApplyMagnusEffect(const Vector3& velocity) {
    // The push is at right angles to both spin and velocity, so it bends the path. For a ball hit
    // along +x, CalculateHitSpin gives an axis along +z, and the cross product then points up as
    // lift.
    if (Math::Magnitude(spin_) > 0.1f)
        rb.get()->AddForce(magnusCoefficient * glm::cross(spin_, velocity), ForceMode::Acceleration);
}

void BallView::ApplyModifiedGravity(float verticalVelocity) {
    const float c = gravityCurve.Evaluate(verticalVelocity / 20.f);
    // Comes on top of the body's own gravity, hence the minus 1: a curve value of 1 adds nothing,
    // and 0.8 takes away a fifth.
    rb.get()->AddForce((c - 1.f) * engine::PhysicsWorld::Get().gravity(), ForceMode::Acceleration);
}

Vector3 BallView::CalculateHitSpin(const Vector3& direction, float force) const {
    const Vector3 axis = glm::cross(direction, Math::Up);
    // A hit straight up or down leaves no sideways axis to spin about, so it gets no spin.
    if (Math::Magnitude(axis) <= Math::NormalizeEpsilon) return Vector3(0.f);
    // A force of 60 gives a spin of 30; from 100 upward it is capped at 50.
    return Math::Normalized(axis) * Math::Clamp(0.5f * force, 0.f, 50.f);
}

// ---- contacts --------------------------------------------------------------------------------

void BallView::OnCollisionEnter(const engine::Collision& collision) {
    engine::Rigidbody* body = rb.get();
    if (!body || collision.contactCount() == 0) return;
    // A held ball does not bounce, and after maxBounces impacts the engine's own contact response
    // is left in charge.
    if (body->isKinematic() || bounceCount_ >= maxBounces) return;
    const float impact = Math::Magnitude(lastVelocity_);
    if (impact <= minBounceVelocity) return;
    // Sits behind the checks above, so a contact too weak to count does not raise it. Toss, Hit,
    // AttachTo and ResetView set the count back to 0 and so allow it again.
    if (bounceCount_ == 0) onFirstBounce_.Raise(transform()->position());
    ++bounceCount_;

    const engine::ContactPoint& contact = collision.GetContact(0);
    const Vector3 n = contact.normal;
    // Mirrors the incoming velocity about the surface, which relies on a unit normal: (3, -4, 0)
    // on flat ground becomes (3, 4, 0).
    const Vector3 reflected = lastVelocity_ - 2.f * glm::dot(lastVelocity_, n) * n;
    // The count is already raised, so the default ratio of 0.6 keeps 0.6 of the speed at the first
    // bounce, 0.36 at the second and 0.216 at the third.
    const Vector3 b = reflected * std::pow(bounceMultiplier, static_cast<float>(bounceCount_));
    const float nn = glm::dot(n, n);
    const Vector3 bn = nn < FLT_MIN ? Vector3(0.f) : n * (glm::dot(b, n) / nn);
    const Vector3 bt = b - bn;
    // Friction slows only the part along the surface. Continuing the example at the first bounce,
    // (1.8, 2.4, 0) becomes (1.08, 2.4, 0) with the default 0.4.
    const Vector3 after = bt * (1.f - groundFriction) + bn;
    body->SetVelocity(after);

    spin_ *= 0.7f;
    // Written back so that the visible rotation matches the spin used for lift.
    body->SetAngularVelocity(spin_);
    if (engine::ParticleEffect* effect = bounceEffect.get()) {
        effect->transform()->SetPosition(contact.point);
        effect->Play();
    }
    // Volume follows the speed before impact: 10 plays at half volume, 20 and above at full.
    if (engine::AudioSource* source = audioSource.get(); source && bounceSound)
        source->PlayOneShot(bounceSound, std::min(impact / 20.f, 1.f));
    engine::Debug::Log(fmt::format("Rebote #{} - Velocidad: {} -> {}", bounceCount_, engine::FormatF1(impact),
                                   engine::FormatF1(Math::Magnitude(after))));
}

ENGINE_REGISTER_TYPE(BallView);

}  // namespace Tarrowind::GameSystem::Views
