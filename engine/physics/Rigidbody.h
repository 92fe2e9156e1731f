#pragma once
// A simulated body. Dynamic bodies move under gravity, forces and contacts and write their pose to
// the transform after each step; kinematic bodies follow their transform (and its parents) every
// step, read back zero velocity and ignore forces. Dynamic bodies never sleep.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/ForceMode.h"

namespace engine {

class Collider;
template <class T>
class TypeBuilder;

namespace detail {
struct RigidbodyBackend;
struct PhysicsAccess;
}

class Rigidbody final : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;
    static void Reflect(TypeBuilder<Rigidbody>& t);

    float mass() const { return mass_; }
    void SetMass(float kg);
    // Local to the object.
    Vector3 centerOfMass() const { return centerOfMass_; }
    void SetCenterOfMass(const Vector3& local);

    // Velocity lost per step: v *= 1 / (1 + dt * damping).
    float linearDamping() const { return linearDamping_; }
    void SetLinearDamping(float d);
    float angularDamping() const { return angularDamping_; }
    void SetAngularDamping(float d);

    // Off: the world's gravity does not act on this body.
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool value);
    // Switching re-adds the body with the new flags and mass; the velocity starts at zero.
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool value);

    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);
    Vector3 angularVelocity() const;  // rad/s
    void SetAngularVelocity(const Vector3& w);

    void AddForce(const Vector3& v, ForceMode mode = ForceMode::Force);
    // Force and acceleration (times the mass) waiting for the next step, in newtons.
    Vector3 GetAccumulatedForce() const;

    // The body's pose. Setting it teleports the body (and its transform): no sweep, no contacts
    // along the way.
    Vector3 position() const;
    void SetPosition(const Vector3& p);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);

    // The collider that shapes this body, or null.
    Collider* shapeCollider() const;
    // Whether the body is in the physics world now (enabled on an active object in a live scene).
    bool IsSimulated() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend struct detail::PhysicsAccess;
    float mass_ = 1.f;
    Vector3 centerOfMass_{0.f};
    float linearDamping_ = 0.f;
    float angularDamping_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    // Used while the body is not in the world.
    Vector3 velocity_{0.f};
    Vector3 angularVelocity_{0.f};
    std::unique_ptr<detail::RigidbodyBackend> backend_;
};

}  // namespace engine
