/*
 * Drops, throws and places balls against grounds, walls and trigger boxes, then checks which
 * collision and trigger callbacks arrive, in what order, and what the bodies hold when they do. A
 * test builds its scene, puts a ContactRecorder on the objects it wants to listen to, advances
 * with Steps and reads the recorded entries or the body's position and velocity. Where order
 * across objects matters, several recorders write to one shared log. Recorders have to be in place
 * before the step that brings two objects together, because a touch is reported at its start and
 * not again while it lasts.
 */
#include <gtest/gtest.h>

#include "PhysicsTestScene.h"

namespace physics_test {
namespace {

using engine::Vector3;

class ContactTest : public PhysicsTest {};

// At 100 m/s a ball crosses 5 cm in half a millisecond, so testing for overlap at the end of a
// step could miss the slab altogether. The slanted case runs at about 99 m/s and, from (-3, 3),
// reaches the surface near x = 0.
TEST_F(ContactTest, FastBallDoesNotTunnelThroughGroundOrWall) {
    struct Case {
        const char* name;
        bool plane;
        float thickness;
        Vector3 start, velocity;
    } cases[] = {
        {"100 m/s down onto a plane", true, 0.f, {0, 3, 0}, {0, -100, 0}},
        {"100 m/s down onto a 5 cm slab", false, 0.05f, {0, 3, 0}, {0, -100, 0}},
        {"100 m/s slanted onto a 5 cm slab", false, 0.05f, {-3, 3, 0}, {70, -70, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.NewScene("T");
        Ground(c.plane, c.thickness);
        auto* ball = Ball(c.start);
        auto* rec = ball->AddComponent<ContactRecorder>();
        auto* rb = ball->GetComponent<engine::Rigidbody>();
        rb->SetVelocity(c.velocity);
        float lowest = 1e9f;
        for (int i = 0; i < 30; ++i) {
            Steps(1);
            // Sampled after every step, so a dip below the surface counts even if the ball is back
            // above it by the end.
            lowest = std::min(lowest, rb->position().y);
        }
        EXPECT_GT(lowest, -0.01f) << "never below the surface";
        // Without this, a ball that never reached the ground would pass the height check too.
        EXPECT_GE(rec->Count("contact"), 1);
    }

    engine.NewScene("Wall");
    Box("Wall", {5, 0, 0}, {0.1f, 10, 10}, false);
    auto* rb = Ball({0, 0, 0})->GetComponent<engine::Rigidbody>();
    // With no gravity the ball flies straight along x at the wall's middle, so only the wall can
    // turn it back.
    rb->SetUseGravity(false);
    rb->SetVelocity({100, 0, 0});
    float furthest = -1e9f;
    for (int i = 0; i < 30; ++i) {
        Steps(1);
        furthest = std::max(furthest, rb->position().x);
    }
    EXPECT_LT(furthest, 5.f) << "stays on its side of the wall";
    EXPECT_LT(rb->velocity().x, 0.f) << "and comes back";
}

// Follows one ball through bouncing, resting and rolling, and compares what the ball and the
// ground each record about the same touches.
TEST_F(ContactTest, ContactBeginsOncePerPairWithPointNormalAfterTheResponse) {
    auto* ground = Ground(false);
    auto* groundRec = ground->AddComponent<ContactRecorder>();
    auto* ball = Ball({0, 1, 0});
    auto* rec = ball->AddComponent<ContactRecorder>();
    auto* rb = ball->GetComponent<engine::Rigidbody>();
    rb->SetVelocity({0, -5, 0});
    Steps(80);  // falls, bounces a few times, settles

    // Stops the test here if nothing was recorded, since front() on an empty list is undefined.
    ASSERT_GE(rec->Count("contact"), 1);
    const auto& first = rec->entries.front();
    EXPECT_EQ(first.kind, "contact");
    EXPECT_EQ(first.other, "Ground");
    EXPECT_NEAR(first.normal.y, 1.f, 1e-3f) << "from the other collider towards this one";
    EXPECT_NEAR(first.point.y, 0.f, 0.02f);
    EXPECT_GT(first.velocityAtEvent.y, 0.f) << "the body already holds the response";
    // Taken from before the impact, unlike velocityAtEvent: starting at 5 m/s and falling about 1
    // m, the ball lands at roughly sqrt(25 + 2 * 9.81) = 6.7 m/s downwards, so the ground
    // approaches it at about +6.7.
    EXPECT_GT(first.relativeVelocity.y, 5.f) << "ground seen from the falling ball moves up";
    EXPECT_EQ(first.otherBody, nullptr);

    // Equal counts, with at least one on the ball's side, also make the front() calls on the
    // ground's list valid.
    ASSERT_EQ(groundRec->Count("contact"), rec->Count("contact")) << "both sides hear each begin";
    EXPECT_NEAR(groundRec->entries.front().normal.y, -1.f, 1e-3f);
    EXPECT_EQ(groundRec->entries.front().otherBody, rb);

    // Each begin is a new bounce: a pair in touch does not report again.
    for (std::size_t i = 1; i < rec->entries.size(); ++i) EXPECT_GT(rec->entries[i].step, rec->entries[i - 1].step + 1);
    const int settled = rec->Count("contact");
    Steps(100);
    EXPECT_EQ(rec->Count("contact"), settled) << "a resting ball reports nothing more";

    // Rolling along stays one contact.
    rb->SetVelocity({3, 0, 0});
    // The touching point moves along the ground while the pair stays the same, so a begin tied to
    // contact points instead of pairs would raise the count here.
    Steps(50);
    EXPECT_EQ(rec->Count("contact"), settled);
}

TEST_F(ContactTest, OverwritingVelocityInTheEventSticks) {
    // The ball's own bounce rule writes the velocity from inside the event.
    struct Bouncer : engine::Component {
        void OnCollisionEnter(const engine::Collision&) override { GetComponent<engine::Rigidbody>()->SetVelocity({0, 2, 0}); }
    };
    Ground(true);
    auto* ball = Ball({0, 0.5f, 0});
    ball->AddComponent<Bouncer>();
    auto* rb = ball->GetComponent<engine::Rigidbody>();
    rb->SetVelocity({0, -6, 0});
    // Ends at the first step that leaves the ball rising, so the next check sees the velocity as
    // that step left it, before another step's gravity.
    ASSERT_TRUE(engine.StepUntil([&] { return rb->velocity().y > 0.f; }, 60, kStep));
    // The tight tolerance shows that neither the collision response nor gravity is added after the
    // event has written its value.
    EXPECT_NEAR(rb->velocity().y, 2.f, 1e-4f);
    Steps(1);
    EXPECT_NEAR(rb->velocity().y, 2.f - 9.81f * kStep, 0.05f);
}

// The box spans y from -0.5 to 0.5, so the ball spends several steps inside it, yet each side may
// record one entry only.
TEST_F(ContactTest, TriggerEntryCarriesTheOtherColliderToBothSides) {
    auto* trigger = Box("Toss", {0, 0, 0}, {1, 1, 1}, true);
    auto* triggerRec = trigger->AddComponent<ContactRecorder>();
    auto* ball = Ball({0, 3, 0});
    auto* rec = ball->AddComponent<ContactRecorder>();
    auto* rb = ball->GetComponent<engine::Rigidbody>();
    Steps(60);  // falls through: a trigger has no response

    ASSERT_EQ(triggerRec->Count("trigger"), 1);
    EXPECT_EQ(triggerRec->entries[0].other, "Ball");
    EXPECT_EQ(triggerRec->entries[0].otherBody, rb) << "the toss trigger finds the ball's body";
    ASSERT_EQ(rec->Count("trigger"), 1);
    EXPECT_EQ(rec->entries[0].other, "Toss");
    EXPECT_EQ(rec->Count("contact"), 0);
    EXPECT_LT(rb->position().y, -0.5f) << "passed through";
}

TEST_F(ContactTest, KinematicBodyEntersTriggersButNotStaticSolids) {
    auto* trigger = Box("Toss", {0, 0, 0}, {1, 1, 1}, true);
    auto* triggerRec = trigger->AddComponent<ContactRecorder>();
    auto* wall = Box("Wall", {3, 0, 0}, {1, 1, 1}, false);
    auto* wallRec = wall->AddComponent<ContactRecorder>();
    auto* ball = Ball({-3, 0, 0});
    ball->GetComponent<engine::Rigidbody>()->SetIsKinematic(true);
    // A step with the ball still outside, so that the move to the origin is a real change from
    // apart to overlapping.
    Steps(1);
    ball->transform()->SetPosition({0, 0, 0});
    Steps(1);
    EXPECT_EQ(triggerRec->Count("trigger"), 1);
    Steps(3);
    EXPECT_EQ(triggerRec->Count("trigger"), 1) << "once while it stays inside";
    // Puts the ball right inside the solid wall, which must stay silent for a kinematic body
    // against a static collider. It also takes the ball out of the trigger, which the second entry
    // below depends on.
    ball->transform()->SetPosition({3, 0, 0});
    Steps(2);
    EXPECT_TRUE(wallRec->entries.empty());
    ball->transform()->SetPosition({0, 0, 0});
    Steps(1);
    EXPECT_EQ(triggerRec->Count("trigger"), 2) << "a new entry after leaving";
}

TEST_F(ContactTest, TriggerEntriesComeBeforeContactBeginsInAStep) {
    std::vector<std::string> order;
    auto* ground = Ground(false);
    ground->AddComponent<ContactRecorder>()->sharedLog = &order;
    auto* zone = Box("Zone", {0, 0, 0}, {1, 0.2f, 1}, true);
    zone->AddComponent<ContactRecorder>()->sharedLog = &order;
    auto* ball = Ball({0, 5, 0});
    ball->AddComponent<ContactRecorder>()->sharedLog = &order;
    auto* rb = ball->GetComponent<engine::Rigidbody>();
    // Keeps the ball where it is put, so the first step touches nothing and the second starts both
    // touches together.
    rb->SetUseGravity(false);
    Steps(1);
    ASSERT_TRUE(order.empty());
    rb->SetPosition({0, 0.03f, 0});  // in the zone and on the ground at once
    Steps(1);
    // Two pairs, ball with zone and ball with ground, each heard on both sides. The ground and the
    // zone overlap as well, but both are static and must add nothing.
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0].rfind("trigger:", 0), 0u);
    EXPECT_EQ(order[1].rfind("trigger:", 0), 0u);
    EXPECT_EQ(order[2].rfind("contact:", 0), 0u);
    EXPECT_EQ(order[3].rfind("contact:", 0), 0u);
}

TEST_F(ContactTest, PairsBeginningInOneStepReportInColliderOrderAndAgainAfterAColliderReturns) {
    std::vector<std::string> order;
    engine::GameObject* balls[3];
    for (int i = 0; i < 3; ++i) {
        // Spaced 3 m apart, at x = 0, 3 and 6, so the balls touch the ground but not each other.
        balls[i] = Ball({3.f * i, 5, 0});
        balls[i]->SetName("Ball" + std::to_string(i));
        balls[i]->AddComponent<ContactRecorder>()->sharedLog = &order;
    }
    auto* ground = Ground(false);
    ground->AddComponent<ContactRecorder>()->sharedLog = &order;
    Steps(1);
    ASSERT_TRUE(order.empty());
    // Put down last to first, so Bullet finds the pairs in the other order.
    for (int i = 2; i >= 0; --i) balls[i]->GetComponent<engine::Rigidbody>()->SetPosition({3.f * i, 0.037f, 0});
    Steps(1);
    // An entry reads kind, listener, then the other object. The pairs follow the order in which
    // the balls were created, not the order in which they were put down.
    const std::vector<std::string> expected = {"contact:Ball0<Ground", "contact:Ground<Ball0", "contact:Ball1<Ground",
                                               "contact:Ground<Ball1", "contact:Ball2<Ground", "contact:Ground<Ball2"};
    EXPECT_EQ(order, expected);
    Steps(10);
    EXPECT_EQ(order.size(), expected.size()) << "resting pairs report nothing more";

    // A collider that leaves and comes back starts its contacts afresh, with or without a step
    // between.
    auto* middle = balls[1]->GetComponent<engine::SphereCollider>();
    for (int stepsAway : {1, 0}) {
        order.clear();
        middle->SetEnabled(false);
        // With stepsAway at 0 no step runs while the collider is off, so switching it off and on
        // has to be enough to restart the contact. The other two balls keep resting and must not
        // report.
        Steps(stepsAway);
        middle->SetEnabled(true);
        Steps(1);
        EXPECT_EQ(order, (std::vector<std::string>{"contact:Ball1<Ground", "contact:Ground<Ball1"})) << stepsAway << " steps away";
    }
}

TEST_F(ContactTest, DestroyingAnObjectInsideItsEventIsSafe) {
    struct SelfDestruct : engine::Component {
        void OnTriggerEnter(engine::Collider&) override { engine::Object::DestroyImmediate(gameObject()); }
    };
    std::vector<std::string> heard;
    auto* trigger = Box("Toss", {0, 0, 0}, {1, 1, 1}, true);
    // Added before the recorder, so it hears the entry first and destroys the object before the
    // recorder's turn. The log stays empty only if the ball's side is not told first either, and
    // is then skipped because its partner is gone.
    trigger->AddComponent<SelfDestruct>();
    trigger->AddComponent<ContactRecorder>()->sharedLog = &heard;
    auto* ball = Ball({0, 0, 0});
    ball->AddComponent<ContactRecorder>()->sharedLog = &heard;
    ball->GetComponent<engine::Rigidbody>()->SetUseGravity(false);
    Steps(1);
    EXPECT_TRUE(heard.empty()) << "the recorder after the destroyer is gone, and the other side's partner with it";
    Steps(3);
    // Just the ball's collider is left, so the destroyed trigger has been taken out of the physics
    // world as well.
    EXPECT_EQ(engine::PhysicsWorld::Get().colliderCount(), 1);
}

TEST_F(ContactTest, ColliderRadiusFollowsWorldScale) {
    Ground(true);
    auto* holder = scene().CreateGameObject("Holder");
    holder->transform()->SetLocalScale({2, 2, 2});
    auto* ball = Ball({0, 1, 0}, 0.1f);
    ball->transform()->SetParent(holder->transform(), false);  // world (0, 2, 0), world scale 2
    Steps(150);
    EXPECT_NEAR(ball->transform()->position().y, 0.2f, 0.01f) << "rests on a sphere of twice the radius";
    // The radius goes from 0.2 back to 0.1. A collider that kept the old size would hold the
    // ball's centre at 0.2 and fail the last check.
    holder->transform()->SetLocalScale({1, 1, 1});
    Steps(100);
    EXPECT_NEAR(ball->transform()->position().y, 0.1f, 0.01f);
}

}  // namespace
}  // namespace physics_test
