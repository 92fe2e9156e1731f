/*
 * Steps a path follower by hand over a shared test mesh, with no scene or engine loop around it.
 * Each test builds its own follower from a mesh pointer and a start point, gives it a destination
 * and calls Step with a chosen time, reading position, velocity and remaining distance between
 * steps. A path counts as finished when hasPath turns false, which is what the Walk helper waits
 * for. Tolerance 0 is used where a value must not change at all, and small tolerances where points
 * are projected onto the mesh or sums are rounded.
 */
#include "engine/navigation/PathFollower.h"

#include "TestField.h"

#include <functional>
#include <limits>

namespace engine {
namespace {

using test::DistanceToBox;
using test::TestField;

constexpr float kEps = 1e-3f;

void ExpectNear(glm::vec3 a, glm::vec3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Steps until arrival or the time limit; returns the seconds walked.
float Walk(PathFollower& agent, float dt, float limit, const std::function<void()>& afterStep = {}) {
    // The result is a whole number of steps, so it can pass the true arrival by up to dt. dt must
    // be positive, or t would never reach the limit. Running out of time is not reported, so
    // callers check hasPath or the position afterwards.
    float t = 0;
    while (agent.hasPath() && t < limit) {
        agent.Step(dt);
        t += dt;
        if (afterStep) afterStep();
    }
    return t;
}

float PathFrom(glm::vec3 from, glm::vec3 to) {
    std::vector<glm::vec3> corners;
    EXPECT_TRUE(TestField().FindPath(from, to, &corners));
    return NavMesh::PathLength(corners);
}

TEST(PathFollower, WalksAroundTheBoxAndStopsOnTheTarget) {
    const glm::vec3 target{15, 0, 0};
    // From fine to very coarse steps: at 0.5 s the 8 m/s² would add 4 m/s, so a single step could
    // already exceed the 3.5 m/s limit, and one step may cover 1.75 m.
    for (float dt : {1 / 60.0f, 1 / 30.0f, 0.1f, 0.5f}) {
        SCOPED_TRACE(dt);
        PathFollower agent(&TestField(), {-15, 0, 0});
        ASSERT_TRUE(agent.SetDestination(target));
        const float pathLength = agent.remainingDistance();
        float lastRemaining = pathLength, lastSpeed = 0, topSpeed = 0;
        glm::vec3 last = agent.position();
        // The callback compares each step with the one before through the last* variables, so they
        // are updated at its end. The ASSERT leaves only the callback; the walk itself goes on.
        const float seconds = Walk(agent, dt, 30, [&] {
            const float remaining = agent.remainingDistance();
            const float speed = glm::length(agent.velocity());
            ASSERT_LE(remaining, lastRemaining + kEps) << "turned back";
            EXPECT_LE(glm::distance(agent.position(), last), agent.maxSpeed() * dt + kEps);
            EXPECT_LE(speed, agent.maxSpeed() + kEps);
            // Only gains in speed are bounded by one step of acceleration; a drop may be larger.
            EXPECT_LE(speed - lastSpeed, agent.acceleration() * dt + kEps);
            // Never faster than what the acceleration can still brake before the end.
            EXPECT_LE(speed * speed, 2 * agent.acceleration() * lastRemaining + kEps);
            EXPECT_GT(DistanceToBox(agent.position()), 0.1f);
            topSpeed = std::max(topSpeed, speed);
            lastRemaining = remaining;
            lastSpeed = speed;
            last = agent.position();
        });
        EXPECT_FALSE(agent.hasPath());
        ExpectNear(agent.position(), target, kEps);
        ExpectNear(agent.velocity(), glm::vec3(0), 0);
        EXPECT_EQ(agent.remainingDistance(), 0);
        EXPECT_NEAR(topSpeed, agent.maxSpeed(), kEps);
        // Cruising at 3.5 m/s plus a little for speeding up and braking at 8 m/s^2.
        EXPECT_GT(seconds, pathLength / agent.maxSpeed());
        // Reaching 3.5 m/s at 8 m/s² takes about 0.44 s and loses half of that, and braking loses
        // as much again. The rest of the second covers the last step being counted whole, up to
        // 0.5 s here.
        EXPECT_LT(seconds, pathLength / agent.maxSpeed() + 1.0f);
        // A step after arrival must leave the position exactly as it is, with no drift around the
        // target.
        agent.Step(dt);
        ExpectNear(agent.position(), target, 0);
    }
}

TEST(PathFollower, RemainingDistanceIsFreshAfterEachDestination) {
    PathFollower agent(&TestField(), {-15, 0, -15});
    ASSERT_TRUE(agent.SetDestination({15, 0, 0}));
    // The search is done inside SetDestination, so path and distance are ready when it returns.
    EXPECT_FALSE(agent.pathPending());
    EXPECT_TRUE(agent.hasPath());
    EXPECT_NEAR(agent.remainingDistance(), PathFrom({-15, 0, -15}, {15, 0, 0}), kEps);
    // Before the first step the agent heads for the corner at index 1.
    ExpectNear(agent.steeringTarget(), agent.corners()[1], 0);

    for (int i = 0; i < 120; ++i) agent.Step(1 / 60.0f);
    // Taken before the new destination, as the new path has to be measured from where the agent is
    // now and not from where it began.
    const glm::vec3 here = agent.position();
    ASSERT_TRUE(agent.SetDestination({-15, 0, 15}));
    EXPECT_NEAR(agent.remainingDistance(), PathFrom(here, {-15, 0, 15}), kEps);
    ExpectNear(agent.destination(), {-15, 0, 15}, 0.01f);

    Walk(agent, 1 / 60.0f, 30);
    EXPECT_FALSE(agent.hasPath());
    EXPECT_NEAR(agent.remainingDistance(), 0, kEps);
    ExpectNear(agent.position(), {-15, 0, 15}, 0.01f);
}

TEST(PathFollower, RejectedDestinationKeepsTheOldPath) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    PathFollower agent(&TestField(), {-15, 0, -15});
    ASSERT_TRUE(agent.SetDestination({15, 0, -15}));
    for (int i = 0; i < 60; ++i) agent.Step(1 / 60.0f);
    const float remaining = agent.remainingDistance();
    const glm::vec3 steering = agent.steeringTarget();

    // One point is off the field, one too high above it and one not a number. A target 30 m up is
    // accepted in the next test, while 60 m is refused here.
    for (glm::vec3 bad : {glm::vec3(200, 0, 200), glm::vec3(10, 60, 10), glm::vec3(nan, 0, 0)}) {
        SCOPED_TRACE(bad.x);
        EXPECT_FALSE(agent.SetDestination(bad));
        EXPECT_TRUE(agent.hasPath());
        EXPECT_EQ(agent.remainingDistance(), remaining);
        ExpectNear(agent.steeringTarget(), steering, 0);
        ExpectNear(agent.destination(), {15, 0, -15}, 0.01f);
    }
    Walk(agent, 1 / 60.0f, 30);
    ExpectNear(agent.position(), {15, 0, -15}, 0.01f);

    // A follower may be built without a mesh; it then refuses destinations and has no path.
    PathFollower noMesh(nullptr, {0, 0, 0});
    EXPECT_FALSE(noMesh.SetDestination({1, 0, 1}));
    EXPECT_FALSE(noMesh.hasPath());
}

TEST(PathFollower, DestinationInTheAirIsTakenFromTheGroundBelow) {
    PathFollower agent(&TestField(), {-15, 0, -15});
    ASSERT_TRUE(agent.SetDestination({10, 30, 12}));
    ExpectNear(agent.destination(), {10, 0, 12}, 0.01f);
    Walk(agent, 1 / 60.0f, 30);
    ExpectNear(agent.position(), {10, 0, 12}, 0.01f);
}

// Success with no path left to walk: SetDestination returns true while hasPath is already false,
// so code waiting for hasPath to end does not hang.
TEST(PathFollower, DestinationAtItsOwnPositionIsArrivedAtOnce) {
    PathFollower agent(&TestField(), {5, 0, -10});
    ASSERT_TRUE(agent.SetDestination({5, 0, -10}));
    EXPECT_FALSE(agent.hasPath());
    EXPECT_EQ(agent.remainingDistance(), 0);
    agent.Step(0.1f);
    ExpectNear(agent.position(), {5, 0, -10}, kEps);
    ExpectNear(agent.velocity(), glm::vec3(0), 0);
}

TEST(PathFollower, StoppedAgentHoldsItsPlaceAndPath) {
    PathFollower agent(&TestField(), {-15, 0, -15});
    ASSERT_TRUE(agent.SetDestination({15, 0, -15}));
    for (int i = 0; i < 60; ++i) agent.Step(1 / 60.0f);
    const glm::vec3 here = agent.position();
    const float remaining = agent.remainingDistance();

    agent.setIsStopped(true);
    for (int i = 0; i < 30; ++i) agent.Step(1 / 60.0f);
    ExpectNear(agent.position(), here, 0);
    ExpectNear(agent.velocity(), glm::vec3(0), 0);
    EXPECT_TRUE(agent.hasPath());
    EXPECT_EQ(agent.remainingDistance(), remaining);

    // Resuming starts again from rest.
    agent.setIsStopped(false);
    const float dt = 1 / 60.0f;
    agent.Step(dt);
    const float moved = glm::distance(agent.position(), here);
    EXPECT_GT(moved, 0);
    // From rest one step reaches at most 8 / 60 m/s and moves about 0.002 m. Resuming at the old
    // 3.5 m/s would move about 0.058 m and fail.
    EXPECT_LE(moved, agent.acceleration() * dt * dt + kEps);
    Walk(agent, dt, 30);
    ExpectNear(agent.position(), {15, 0, -15}, 0.01f);
}

TEST(PathFollower, MaxSpeedChangesApplyAtOnce) {
    const float dt = 1 / 60.0f;
    PathFollower agent(&TestField(), {-18, 0, -15});
    ASSERT_TRUE(agent.SetDestination({18, 0, -15}));
    for (int i = 0; i < 60; ++i) agent.Step(dt);
    ASSERT_NEAR(glm::length(agent.velocity()), 3.5f, kEps);

    const struct {
        float maxSpeed;
        float speedRightAfter;  // before the next step
        float nextStepSpeed;
    } cases[] = {
        {1.0f, 1.0f, 1.0f},                  // slowing is immediate
        {6.0f, 1.0f, 1.0f + 8.0f * dt},      // speeding up goes by the acceleration
        {0.0f, 0.0f, 0.0f},
    };
    // The rows build on each other: the second expects 1.0 right after raising the limit because
    // the first left the agent at 1 m/s. Its step then gives 1 + 8 / 60, about 1.13 m/s.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxSpeed);
        agent.setMaxSpeed(c.maxSpeed);
        EXPECT_NEAR(glm::length(agent.velocity()), c.speedRightAfter, kEps);
        const glm::vec3 before = agent.position();
        agent.Step(dt);
        // The whole step is walked at the new speed, not at an average of old and new.
        EXPECT_NEAR(glm::distance(agent.position(), before), c.nextStepSpeed * dt, kEps);
        EXPECT_NEAR(glm::length(agent.velocity()), c.nextStepSpeed, kEps);
    }
    // A speed limit of 0 halts the agent but does not end its path.
    EXPECT_TRUE(agent.hasPath());
}

TEST(PathFollower, WarpTeleportsAndDropsThePath) {
    PathFollower agent(&TestField(), {-15, 0, -15});
    ASSERT_TRUE(agent.SetDestination({15, 0, -15}));
    for (int i = 0; i < 30; ++i) agent.Step(1 / 60.0f);

    // The 5 m height is dropped: the agent lands on the ground below.
    EXPECT_TRUE(agent.Warp({10, 5, 10}));
    ExpectNear(agent.position(), {10, 0, 10}, 0.01f);
    EXPECT_FALSE(agent.hasPath());
    ExpectNear(agent.velocity(), glm::vec3(0), 0);
    EXPECT_EQ(agent.remainingDistance(), 0);
    agent.Step(0.1f);
    ExpectNear(agent.position(), {10, 0, 10}, 0.01f);
    // The next path starts from the new place.
    ASSERT_TRUE(agent.SetDestination({10, 0, 15}));
    EXPECT_NEAR(agent.remainingDistance(), 5, 0.01f);

    // Off the mesh Warp returns false yet still puts the agent exactly there, without a path. From
    // that place even a destination on the mesh is refused.
    EXPECT_FALSE(agent.Warp({300, 1, 0}));
    ExpectNear(agent.position(), {300, 1, 0}, 0);
    EXPECT_FALSE(agent.hasPath());
    EXPECT_FALSE(agent.SetDestination({10, 0, 10}));
}

TEST(PathFollower, NoTimeNoMovement) {
    PathFollower agent(&TestField(), {-15, 0, -15});
    ASSERT_TRUE(agent.SetDestination({15, 0, -15}));
    for (int i = 0; i < 30; ++i) agent.Step(1 / 60.0f);
    // Velocity is compared too: a step of zero or negative time keeps it, unlike stopping, which
    // sets it to zero.
    const glm::vec3 here = agent.position(), velocity = agent.velocity();
    for (float dt : {0.0f, -0.1f}) {
        agent.Step(dt);
        ExpectNear(agent.position(), here, 0);
        ExpectNear(agent.velocity(), velocity, 0);
    }
}

}  // namespace
}  // namespace engine
