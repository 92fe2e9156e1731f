/*
 * Checks how the friction and bounciness of two touching surfaces are merged, first as plain
 * arithmetic and then as the speed of a ball that has hit a ground box. The simulated cases go
 * through ReboundSpeed, which starts a new scene per call, so one case's ball and ground do not
 * carry over into the next. Colliders are given plain pointers to materials that live on the
 * test's stack, and the last test covers what a collider reports once such a material is gone.
 */
#include <gtest/gtest.h>

#include "PhysicsTestScene.h"
#include "engine/core/Reflection.h"
#include "engine/physics/PhysicsMaterial.h"

namespace physics_test {
namespace {

using engine::PhysicsMaterial;
using Mode = engine::PhysicsMaterialCombine;

TEST(PhysicsMaterialCombine, ModesAndPriority) {
    struct Case {
        Mode a, b;
        float expected;  // for the values 0.6 and 0.2
    } cases[] = {
        {Mode::Average, Mode::Average, 0.4f},   {Mode::Minimum, Mode::Minimum, 0.2f},
        {Mode::Multiply, Mode::Multiply, 0.12f}, {Mode::Maximum, Mode::Maximum, 0.6f},
        // Different modes: the later one in Average, Minimum, Multiply, Maximum wins, on either side.
        {Mode::Average, Mode::Minimum, 0.2f},   {Mode::Minimum, Mode::Average, 0.2f},
        {Mode::Average, Mode::Multiply, 0.12f}, {Mode::Maximum, Mode::Minimum, 0.6f},
        {Mode::Multiply, Mode::Maximum, 0.6f},
    };
    // For example, Average with Multiply must give 0.6 * 0.2 = 0.12 and not the mean 0.4, because
    // Multiply ranks later.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << engine::EnumName(c.a) << " with " << engine::EnumName(c.b));
        EXPECT_NEAR(PhysicsMaterial::Combine(0.6f, c.a, 0.2f, c.b), c.expected, 1e-6f);
    }
    PhysicsMaterial ball("BallMaterial");
    ball.SetDynamicFriction(0.3f);
    ball.SetBounciness(0.6f);
    EXPECT_EQ(ball.name(), "BallMaterial");
    // Both results are means with the default surface: (0.6 + 0) / 2 = 0.3 for bounciness and (0.3
    // + 0.6) / 2 = 0.45 for friction.
    EXPECT_NEAR(PhysicsMaterial::CombinedBounciness(ball, PhysicsMaterial::Default()), 0.3f, 1e-6f);
    EXPECT_NEAR(PhysicsMaterial::CombinedFriction(ball, PhysicsMaterial::Default()), 0.45f, 1e-6f);
}

class MaterialTest : public PhysicsTest {
protected:
    // Upward speed right after the first contact of a ball dropped at 5 m/s.
    float ReboundSpeed(PhysicsMaterial* ballMaterial, PhysicsMaterial* groundMaterial) {
        engine.NewScene("T");
        auto* ground = Ground(false);
        ground->GetComponent<engine::BoxCollider>()->SetMaterial(groundMaterial);
        auto* ball = Ball({0, 0.5f, 0}, 0.1f);
        ball->GetComponent<engine::SphereCollider>()->SetMaterial(ballMaterial);
        auto* rb = ball->GetComponent<engine::Rigidbody>();
        // Without gravity the ball meets the ground at the speed set here, and the rebound is not
        // slowed before it is read.
        rb->SetUseGravity(false);
        rb->SetVelocity({0, -5, 0});
        // The ball's underside starts 0.4 m up and falls 0.1 m a step. A speed above -4 means the
        // contact has changed it, which also holds for a dead stop at 0.
        engine.StepUntil([&] { return rb->velocity().y > -4.f; }, 100, kStep);
        return rb->velocity().y;
    }
};

TEST_F(MaterialTest, BouncinessUsesTheEngineRuleNotBulletsProduct) {
    PhysicsMaterial bouncy("BallMaterial");
    bouncy.SetBounciness(0.6f);
    PhysicsMaterial dead("Dead");
    dead.SetBounciness(0.f);
    PhysicsMaterial full("Full");
    full.SetBounciness(1.f);
    full.SetBounceCombine(Mode::Maximum);
    PhysicsMaterial product("Product");
    product.SetBounciness(0.5f);
    product.SetBounceCombine(Mode::Multiply);

    struct Case {
        const char* name;
        PhysicsMaterial* ball;
        PhysicsMaterial* ground;
        float restitution;
    } cases[] = {
        {"average 0.6 with 0 (a product would give no bounce)", &bouncy, &dead, 0.3f},
        {"average with the default surface", &bouncy, nullptr, 0.3f},
        {"maximum wins", &full, &dead, 1.f},
        {"multiply 0.5 with 0.6", &product, &bouncy, 0.3f},
        {"no materials at all", nullptr, nullptr, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tolerance keeps the rules apart: an average of 0.6 and 0 rebounds at 1.5 m/s, while
        // a product would leave 0.
        EXPECT_NEAR(ReboundSpeed(c.ball, c.ground), 5.f * c.restitution, 0.25f);
    }
}

TEST_F(MaterialTest, ADestroyedMaterialCountsAsNone) {
    auto* ball = Ball({0, 1, 0});
    auto* collider = ball->GetComponent<engine::SphereCollider>();
    {
        PhysicsMaterial temporary("Temporary");
        collider->SetMaterial(&temporary);
        EXPECT_EQ(collider->material(), &temporary);
    }
    // The collider still had the material set when the block ended and destroyed it, so the getter
    // must give null and not the old address.
    EXPECT_EQ(collider->material(), nullptr);
}

}  // namespace
}  // namespace physics_test
