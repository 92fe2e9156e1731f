/*
 * Gives physics tests a fixture that puts balls, grounds and boxes into the current scene, and a
 * component that writes down the trigger and collision callbacks its object receives. A test
 * builds its objects, adds a recorder before the steps it wants to observe, advances time with
 * Steps and then reads the entries. The helpers return plain pointers and keep no record of what
 * they made.
 */
#pragma once
// Small worlds built in code for the physics tests: one fixed step per frame.
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PlaneCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/EngineFixture.h"

namespace physics_test {

// Records what the physics layer tells its object.
class ContactRecorder : public engine::Component {
public:
    // Trigger entries leave the normal, point and both velocities at zero, so a zero there does
    // not mean a measured one.
    struct Entry {
        std::string kind;   // "trigger" or "contact"
        std::string other;  // the other object's name
        engine::Vector3 normal{0.f};
        engine::Vector3 point{0.f};
        engine::Vector3 velocityAtEvent{0.f};
        engine::Vector3 relativeVelocity{0.f};
        engine::Rigidbody* otherBody = nullptr;
        std::int64_t step = 0;
    };
    std::vector<Entry> entries;
    // Null unless a test sets it. Several recorders may point at one list owned by the test, which
    // then shows the order of events across objects.
    std::vector<std::string>* sharedLog = nullptr;

    void OnTriggerEnter(engine::Collider& other) override {
        Entry e{"trigger", other.gameObject()->name()};
        e.otherBody = other.attachedRigidbody();
        e.step = engine::PhysicsWorld::Get().stepCount();
        entries.push_back(e);
        if (sharedLog) sharedLog->push_back("trigger:" + name() + "<" + e.other);
    }
    void OnCollisionEnter(const engine::Collision& c) override {
        Entry e{"contact", c.gameObject()->name()};
        // Just the first contact point is kept, even if the collision has more.
        e.normal = c.GetContact(0).normal;
        e.point = c.GetContact(0).point;
        e.relativeVelocity = c.relativeVelocity;
        e.otherBody = c.rigidbody;
        // Read inside the callback, so later steps do not change it. It stays zero if this object
        // has no body.
        if (auto* rb = GetComponent<engine::Rigidbody>()) e.velocityAtEvent = rb->velocity();
        e.step = engine::PhysicsWorld::Get().stepCount();
        entries.push_back(e);
        if (sharedLog) sharedLog->push_back("contact:" + name() + "<" + e.other);
    }
    int Count(const std::string& kind) const {
        int n = 0;
        for (const auto& e : entries) n += e.kind == kind;
        return n;
    }
};

class PhysicsTest : public testing_support::EngineTest {
protected:
    // In seconds, so Steps(50) advances the engine by one second.
    static constexpr float kStep = 0.02f;
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Step(kStep);
    }

    engine::GameObject* Ball(const engine::Vector3& at, float radius = 0.037f, float mass = 0.145f) {
        auto* go = scene().CreateGameObject("Ball");
        go->transform()->SetPosition(at);
        auto* rb = go->AddComponent<engine::Rigidbody>();
        rb->SetMass(mass);
        go->AddComponent<engine::SphereCollider>()->SetRadius(radius);
        return go;
    }
    // A kinematic ball half a metre above a hand object placed at `handAt`, as a figure holds it.
    engine::GameObject* BallHeldIn(engine::GameObject*& hand, const engine::Vector3& handAt) {
        // The caller's pointer is overwritten with the new hand.
        hand = scene().CreateGameObject("Hand");
        hand->transform()->SetPosition(handAt);
        auto* ball = Ball({0, 0, 0});
        ball->GetComponent<engine::Rigidbody>()->SetIsKinematic(true);
        ball->transform()->SetParent(hand->transform(), false);
        // Set after the parenting, so the offset counts from the hand: with an unturned, unscaled
        // hand at y 1 the ball is at y 1.5.
        ball->transform()->SetLocalPosition({0, 0.5f, 0});
        return ball;
    }
    // The box is lowered by half its thickness to keep its top at y 0: a thickness of 1 puts the
    // centre at -0.5. A plane ignores the thickness.
    engine::GameObject* Ground(bool plane, float thickness = 1.f, const std::string& name = "Ground") {
        auto* go = scene().CreateGameObject(name);
        if (plane) {
            go->AddComponent<engine::PlaneCollider>();
        } else {
            go->transform()->SetPosition({0, -thickness / 2, 0});
            go->AddComponent<engine::BoxCollider>()->SetSize({100, thickness, 100});
        }
        return go;
    }
    // No Rigidbody is added, so the box is a bare collider whose attached body is null.
    engine::GameObject* Box(const std::string& name, const engine::Vector3& at, const engine::Vector3& size, bool trigger) {
        auto* go = scene().CreateGameObject(name);
        go->transform()->SetPosition(at);
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return go;
    }
};

}  // namespace physics_test
