/*
 * Loads scenes from JSON text and checks that the values arrive in the components and in the
 * physics world, and that a wrongly typed field makes the whole load fail with a message that
 * locates it. A loaded scene takes part in the simulation after it is activated, so the field
 * checks and the steps come after that call. The last test builds its object in code to show which
 * collider a body keeps when it is given two.
 */
#include <gtest/gtest.h>

#include "PhysicsTestScene.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/SceneLoader.h"
#include "engine/physics/PhysicsMaterial.h"

namespace physics_test {
namespace {

class PhysicsSceneTest : public PhysicsTest {};

TEST_F(PhysicsSceneTest, ScenesSetBodyAndColliderFields) {
    // The JSON names this material as an asset, and the ground's collider is later expected to
    // hold this very object, not a copy.
    auto* ground = engine.assets().Create<engine::PhysicsMaterial>("Turf");
    ground->SetBounciness(0.2f);
    const auto json = engine::Json::parse(R"({"objects": [
        {"name": "Ground", "components": [{"type": "PlaneCollider", "material": {"asset": "Turf"}}]},
        {"name": "Toss", "position": [0, 1, 0],
         "components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.5, 0.5, 0.5], "center": [0, 0.1, 0]}]},
        {"name": "Ball", "position": [0, 1, 0], "components": [
            {"type": "Rigidbody", "mass": 0.145, "linearDamping": 0.02, "angularDamping": 0.1,
             "useGravity": false, "isKinematic": true, "centerOfMass": [0, 0, 0]},
            {"type": "SphereCollider", "radius": 0.037}]}
    ]})");
    std::string error;
    auto loaded = engine::SceneLoader::LoadJson(engine, json, "Physics", "Physics.scene.json", &error);
    ASSERT_TRUE(loaded) << error;
    // Ownership moves into the engine here, so later lookups go through the returned reference.
    auto& s = engine.ActivateScene(std::move(loaded));

    auto* rb = s.Find("Ball")->GetComponent<engine::Rigidbody>();
    EXPECT_FLOAT_EQ(rb->mass(), 0.145f);
    EXPECT_FLOAT_EQ(rb->linearDamping(), 0.02f);
    EXPECT_FLOAT_EQ(rb->angularDamping(), 0.1f);
    EXPECT_FALSE(rb->useGravity());
    EXPECT_TRUE(rb->isKinematic());
    // Being kinematic does not take a body out of the simulation.
    EXPECT_TRUE(rb->IsSimulated());
    auto* sphere = s.Find("Ball")->GetComponent<engine::SphereCollider>();
    EXPECT_FLOAT_EQ(sphere->radius(), 0.037f);
    EXPECT_EQ(sphere->attachedRigidbody(), rb);
    EXPECT_EQ(rb->shapeCollider(), sphere);
    auto* box = s.Find("Toss")->GetComponent<engine::BoxCollider>();
    EXPECT_TRUE(box->isTrigger());
    EXPECT_EQ(box->size(), engine::Vector3(0.5f));
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    EXPECT_EQ(s.Find("Ground")->GetComponent<engine::PlaneCollider>()->material(), ground);
    // The plane, the trigger box and the ball's sphere make three, so triggers and colliders
    // without a body count too.
    EXPECT_EQ(engine::PhysicsWorld::Get().colliderCount(), 3);

    // The kinematic ball sits inside the trigger: one entry on the first step.
    auto* rec = s.Find("Toss")->AddComponent<ContactRecorder>();
    // The trigger spans y 0.85 to 1.35 and the ball sits at y 1. The second step shows that an
    // overlap that lasts is not reported again.
    Steps(2);
    EXPECT_EQ(rec->Count("trigger"), 1);
}

TEST_F(PhysicsSceneTest, BadFieldIsOneErrorNamingFileObjectComponentField) {
    const auto json = engine::Json::parse(R"({"objects": [
        {"name": "Ball", "components": [{"type": "Rigidbody", "mass": "heavy"}, {"type": "SphereCollider"}]}
    ]})");
    std::string error;
    auto loaded = engine::SceneLoader::LoadJson(engine, json, "Bad", "Bad.scene.json", &error);
    EXPECT_FALSE(loaded);
    EXPECT_NE(error.find("Bad.scene.json"), std::string::npos) << error;
    // The quotes are part of the searched text, so the names must appear quoted in the message.
    EXPECT_NE(error.find("'Ball'"), std::string::npos) << error;
    EXPECT_NE(error.find("'Rigidbody'"), std::string::npos) << error;
    EXPECT_NE(error.find("'mass'"), std::string::npos) << error;
    EXPECT_EQ(engine::PhysicsWorld::Get().bodyCount(), 0) << "nothing of a failed scene reaches the world";
}

TEST_F(PhysicsSceneTest, SecondColliderOnABodyIsIgnoredWithAWarning) {
    auto* ball = Ball({0, 1, 0});
    // Ball has already added a sphere, which makes this box the second collider on the same
    // object.
    auto* extra = ball->AddComponent<engine::BoxCollider>();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Rigidbody on 'Ball'"));
    // The extra collider stays on the object but belongs to no body, and the body keeps the sphere
    // it had first.
    EXPECT_EQ(extra->attachedRigidbody(), nullptr);
    EXPECT_EQ(ball->GetComponent<engine::Rigidbody>()->shapeCollider(), ball->GetComponent<engine::SphereCollider>());
}

}  // namespace
}  // namespace physics_test
