#pragma once
// The physics layer: one simulated world stepped once per fixed step, then trigger-entry events,
// then contact-begin events. Made on first use (Engine::Module<PhysicsWorld>()), which is what a
// Rigidbody or Collider does when it is enabled.
#include <cstdint>
#include <memory>

#include "engine/core/EngineModule.h"
#include "engine/core/Math.h"

namespace engine {

class Collider;
class Engine;
class Rigidbody;

namespace detail {
struct PhysicsWorldState;
}

class PhysicsWorld final : public EngineModule {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;

    // The world of the current engine (made if needed).
    static PhysicsWorld& Get();

    void RunPhase(FramePhase phase, Engine& engine) override;
    std::uint32_t Phases() const override { return PhaseBit(FramePhase::FixedStep); }

    Vector3 gravity() const;
    void SetGravity(const Vector3& g);

    // One step of `dt` seconds with its events; the frame calls it with the fixed delta.
    void Simulate(float dt);
    std::int64_t stepCount() const;

    // Bodies and colliders enabled in the world right now.
    int bodyCount() const;
    int colliderCount() const;

    // Engine-internal: components add and remove themselves.
    void Register(Rigidbody& body);
    void Unregister(Rigidbody& body);
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    // Re-adds the body with its current flags, mass and shape.
    void Rebuild(Rigidbody& body);
    // The collider's size, trigger flag or centre changed.
    void ColliderChanged(Collider& collider);

    const std::shared_ptr<detail::PhysicsWorldState>& state() const { return state_; }

private:
    std::shared_ptr<detail::PhysicsWorldState> state_;
};

}  // namespace engine
