/*
 * Puts rigidbodies in small scenes, steps them by the fixed kStep and compares velocity, position
 * and accumulated force with values worked out by hand. The pattern is to set a state or apply a
 * force, read what changes at once, then call Steps and read what only the simulation changes.
 * Most expectations are one-step sums such as acceleration times kStep, so an extra step before a
 * read would break them. Gravity is turned off wherever it would blur the quantity under test.
 */
#include <gtest/gtest.h>

#include "PhysicsTestScene.h"

namespace physics_test {
namespace {

using engine::ForceMode;
using engine::Vector3;

class RigidbodyTest : public PhysicsTest {
protected:
    // With gravity off, a velocity change on this body comes only from what the test applies, and
    // starting ten units up keeps it clear of anything near the origin.
    engine::Rigidbody* FreeBody(float mass) {
        auto* rb = Ball({0, 10, 0}, 0.1f, mass)->GetComponent<engine::Rigidbody>();
        rb->SetUseGravity(false);
        return rb;
    }
};

struct ForceCase {
    const char* name;
    ForceMode mode;
    float mass;
    float immediate;   // x velocity right after AddForce
    float afterStep;   // after one step of 0.02 s
};

TEST_F(RigidbodyTest, ForceModesApplyNowOrInTheNextStep) {
    // With 10 along x and a step of 0.02 s, Force on mass 2 gives 10 / 2 * 0.02 = 0.1 and
    // Acceleration gives 0.2, both only after the step. Impulse gives 10 / 2 = 5 and
    // VelocityChange gives 10, both before it.
    const ForceCase cases[] = {
        {"force integrates over the step, divided by the mass", ForceMode::Force, 2.f, 0.f, 10.f / 2.f * kStep},
        {"acceleration integrates whatever the mass", ForceMode::Acceleration, 2.f, 0.f, 10.f * kStep},
        {"impulse is J/m at once", ForceMode::Impulse, 2.f, 5.f, 5.f},
        {"velocity change at once", ForceMode::VelocityChange, 2.f, 10.f, 10.f},
        {"impulse on a light ball", ForceMode::Impulse, 0.145f, 10.f / 0.145f, 10.f / 0.145f},
    };
    for (const ForceCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine.NewScene("T");
        auto* rb = FreeBody(c.mass);
        rb->AddForce({10, 0, 0}, c.mode);
        EXPECT_NEAR(rb->velocity().x, c.immediate, 1e-3f);
        Steps(1);
        EXPECT_NEAR(rb->velocity().x, c.afterStep, 1e-3f);
        // Forces do not carry over into the step after.
        Steps(1);
        EXPECT_NEAR(rb->velocity().x, c.afterStep, 1e-3f);
    }
}

TEST_F(RigidbodyTest, ForcesAndAccelerationsAccumulateUntilTheStep) {
    auto* rb = FreeBody(2.f);
    rb->AddForce({4, 0, 0});
    rb->AddForce({6, 0, 0});
    rb->AddForce({0, 1, 0}, ForceMode::Acceleration);
    EXPECT_NEAR(rb->GetAccumulatedForce().x, 10.f, 1e-5f);
    // The acceleration of 1 is stored as a force of 1 * 2 = 2. The step divides by the mass again,
    // so y velocity ends at 2 / 2 * 0.02 = 0.02, which is kStep.
    EXPECT_NEAR(rb->GetAccumulatedForce().y, 2.f, 1e-5f) << "acceleration counts times the mass";
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, 10.f / 2.f * kStep, 1e-4f);
    EXPECT_NEAR(rb->velocity().y, kStep, 1e-4f);
    EXPECT_EQ(rb->GetAccumulatedForce(), Vector3(0.f));
}

TEST_F(RigidbodyTest, DampingScalesVelocityPerStep) {
    struct Case {
        float linear, angular;
    } cases[] = {{0.f, 0.f}, {0.02f, 0.1f}, {1.f, 5.f}, {10.f, 0.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "linear " << c.linear << ", angular " << c.angular);
        engine.NewScene("T");
        auto* rb = FreeBody(1.f);
        rb->SetLinearDamping(c.linear);
        rb->SetAngularDamping(c.angular);
        rb->SetVelocity({10, 0, 0});
        rb->SetAngularVelocity({0, 0, 4});
        Steps(1);
        // The step divides by 1 + kStep * damping, so damping may exceed 1 without stopping or
        // reversing the body: linear 10 turns 10 into 10 / 1.2 = 8.33, and angular 5 turns 4 into
        // 4 / 1.1 = 3.64.
        EXPECT_NEAR(rb->velocity().x, 10.f / (1.f + kStep * c.linear), 1e-3f);
        EXPECT_NEAR(rb->angularVelocity().z, 4.f / (1.f + kStep * c.angular), 1e-3f);
    }
}

TEST_F(RigidbodyTest, GravityIsWorldWideAndCanBeTurnedOffPerBody) {
    auto* falling = Ball({0, 10, 0})->GetComponent<engine::Rigidbody>();
    auto* floating = Ball({5, 10, 0})->GetComponent<engine::Rigidbody>();
    floating->SetUseGravity(false);
    EXPECT_EQ(engine::PhysicsWorld::Get().gravity(), Vector3(0, -9.81f, 0));
    Steps(1);
    EXPECT_NEAR(falling->velocity().y, -9.81f * kStep, 1e-4f);
    EXPECT_EQ(floating->velocity(), Vector3(0.f));

    // A world change reaches bodies that use it, and only them.
    engine::PhysicsWorld::Get().SetGravity({0, -20, 0});
    Steps(1);
    // The first step's velocity stays and the new gravity adds to it: -0.1962 - 0.4 = -0.5962.
    EXPECT_NEAR(falling->velocity().y, -9.81f * kStep - 20.f * kStep, 1e-3f);
    EXPECT_EQ(floating->velocity(), Vector3(0.f));

    floating->SetUseGravity(true);
    Steps(1);
    // Only the one step since gravity came back on counts, -0.4; the steps spent floating are not
    // made up for.
    EXPECT_NEAR(floating->velocity().y, -20.f * kStep, 1e-3f);
}

TEST_F(RigidbodyTest, KinematicBodyFollowsItsTransformAndParentsAndReadsZero) {
    engine::GameObject* hand = nullptr;
    auto* ball = BallHeldIn(hand, {1, 2, 3});
    auto* rb = ball->GetComponent<engine::Rigidbody>();

    // One call that would act at once, one that would wait for the step and one direct write: none
    // may leave a trace on a kinematic body.
    rb->AddForce({0, 100, 0}, ForceMode::Impulse);
    rb->AddForce({0, 100, 0});
    rb->SetVelocity({5, 5, 5});
    EXPECT_EQ(rb->velocity(), Vector3(0.f));
    EXPECT_EQ(rb->GetAccumulatedForce(), Vector3(0.f)) << "forces are ignored";

    for (int i = 1; i <= 5; ++i) {
        hand->transform()->SetPosition({1.f + i, 2, 3});
        Steps(1);
        EXPECT_NEAR(rb->position().x, 1.f + i, 1e-5f) << "step " << i;
        EXPECT_NEAR(rb->position().y, 2.5f, 1e-5f) << "no gravity, follows the parent chain";
        // The hand jumps one unit per step, yet velocity still reads zero rather than the distance
        // moved over time.
        EXPECT_EQ(rb->velocity(), Vector3(0.f));
    }
}

TEST_F(RigidbodyTest, SwitchingKinematicReaddsTheBodyWithItsMass) {
    auto* rb = Ball({0, 10, 0}, 0.037f, 0.145f)->GetComponent<engine::Rigidbody>();
    rb->SetVelocity({3, 0, 0});
    rb->SetIsKinematic(true);
    Steps(3);
    EXPECT_NEAR(rb->position().y, 10.f, 1e-5f) << "kinematic: no gravity";

    rb->SetIsKinematic(false);
    EXPECT_EQ(rb->velocity(), Vector3(0.f)) << "starts at rest";
    rb->AddForce({0, 8, 0}, ForceMode::Impulse);
    // 8 / 0.145 is about 55.17. A body still treated as kinematic would stay at zero here, before
    // any step.
    EXPECT_NEAR(rb->velocity().y, 8.f / 0.145f, 1e-3f) << "the mass is back";
    Steps(1);
    EXPECT_NEAR(rb->velocity().y, 8.f / 0.145f - 9.81f * kStep, 1e-3f) << "gravity is back";
    EXPECT_GT(rb->position().y, 10.f);

    // A new mass must count for the very next impulse, with no step between: 1 / 1 = 1, where the
    // old mass would give about 6.9.
    rb->SetMass(1.f);
    rb->SetVelocity({0, 0, 0});
    rb->AddForce({0, 1, 0}, ForceMode::Impulse);
    EXPECT_NEAR(rb->velocity().y, 1.f, 1e-4f);
}

TEST_F(RigidbodyTest, DynamicBodiesNeverSleep) {
    Ground(false);
    auto* rb = Ball({0, 0.037f, 0})->GetComponent<engine::Rigidbody>();
    // 300 steps of 0.02 s are 6 s of simulated time.
    Steps(300);  // long past any sleeping threshold
    // Fatal, because the check below only means something if the ball has really come to rest.
    ASSERT_LT(engine::Math::Magnitude(rb->velocity()), 0.05f);
    rb->AddForce({0.2f, 0, 0});
    Steps(1);
    EXPECT_GT(rb->velocity().x, 0.001f) << "a resting body still reacts to a small force";
}

TEST_F(RigidbodyTest, SettingThePositionTeleportsWithoutContacts) {
    auto* ball = Ball({0, 1, 0});
    auto* rec = ball->AddComponent<ContactRecorder>();
    // The wall stands between the start near x = 1 and the target at x = 10, so a move swept
    // through space would touch it and leave entries in the recorders.
    auto* wall = Box("Wall", {5, 1, 0}, {1, 10, 10}, false);
    auto* wallRec = wall->AddComponent<ContactRecorder>();
    auto* rb = ball->GetComponent<engine::Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetVelocity({1, 0, 0});
    Steps(1);
    rb->SetPosition({10, 1, 0});
    // Body and transform must agree at once, before a step has had the chance to sync them.
    EXPECT_NEAR(rb->position().x, 10.f, 1e-5f);
    EXPECT_NEAR(ball->transform()->position().x, 10.f, 1e-5f);
    Steps(5);
    EXPECT_NEAR(rb->position().x, 10.f + 5 * kStep, 1e-3f) << "velocity kept, moved on from the new place";
    EXPECT_TRUE(rec->entries.empty());
    EXPECT_TRUE(wallRec->entries.empty());

    // Moving the transform of a dynamic body is a teleport too.
    ball->transform()->SetPosition({-10, 1, 0});
    Steps(1);
    // One step at the kept velocity of 1 leads to -10 + 0.02 = -9.98. The jump crosses the wall
    // again, this time from the other side.
    EXPECT_NEAR(rb->position().x, -10.f + kStep, 1e-3f);
    EXPECT_TRUE(rec->entries.empty());
}

TEST_F(RigidbodyTest, DisabledBodyLeavesTheWorldAndKeepsItsVelocity) {
    auto* rb = FreeBody(1.f);
    rb->SetVelocity({2, 0, 0});
    auto& world = engine::PhysicsWorld::Get();
    EXPECT_EQ(world.bodyCount(), 1);
    rb->SetEnabled(false);
    EXPECT_EQ(world.bodyCount(), 0);
    EXPECT_FALSE(rb->IsSimulated());
    const float x = rb->position().x;
    Steps(3);
    // Compared exactly: a body out of the world is not integrated at all, so not even rounding may
    // change its position.
    EXPECT_EQ(rb->position().x, x);
    rb->SetEnabled(true);
    // Read before stepping, so the velocity must have survived the removal itself. The next step
    // then moves the body by 2 * 0.02 = 0.04.
    EXPECT_NEAR(rb->velocity().x, 2.f, 1e-5f);
    Steps(1);
    EXPECT_NEAR(rb->position().x, x + 2.f * kStep, 1e-4f);
}

}  // namespace
}  // namespace physics_test
