/*
 * Drives a path-walking component inside a small running scene and checks it from outside, through
 * its accessors and through the transform it moves. The fixture loads the scene from JSON and
 * keeps raw pointers to the figure's agent and transform. A test sets a destination, lets frames
 * run and reads back path, velocity and position, in some cases writing to the transform or to a
 * field by name in between. For effects that must be immediate no frame runs between the write and
 * the read, so the order of those lines is part of what is tested.
 */
#include "engine/navigation/PathAgent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavigationWorld.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Json;
using engine::NavigationWorld;
using engine::PathAgent;
using engine::Vector3;

constexpr float kTol = 0.01f;

// A tolerance of 0 asks for equal coordinates, and a NaN fails at any tolerance.
void ExpectNear(Vector3 a, Vector3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A 40 x 40 m field with an 8 x 1 x 8 m block in the middle and one figure at (-15, 0, 0).
class PathAgentTest : public testing_support::EngineTest {
protected:
    PathAgent* agent = nullptr;
    engine::Transform* body = nullptr;

    void SetUp() override {
        std::string error;
        auto s = engine::SceneLoader::LoadJson(engine, Json::parse(R"({"objects": [
            {"name": "Ground", "walkable": {"quad": [40, 40]}},
            {"name": "Block", "position": [0, 0.5, 0], "walkable": {"box": [8, 1, 8]}},
            {"name": "Figure", "position": [-15, 0, 0],
             "components": [{"type": "PathAgent", "speed": 5, "acceleration": 20}]}]})"),
                                               "Field", "Field.scene.json", &error);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with agent
        // and body still null.
        ASSERT_TRUE(s) << error;
        engine.ActivateScene(std::move(s));
        agent = scene().Find("Figure")->GetComponent<PathAgent>();
        body = agent->transform();
    }
    // Asks the scene's mesh directly, which gives a length that does not depend on the agent's own
    // bookkeeping. The check is EXPECT because ASSERT needs a function that returns void.
    float PathFrom(Vector3 from, Vector3 to) {
        std::vector<Vector3> corners;
        EXPECT_TRUE(engine.Module<NavigationWorld>().navMesh()->FindPath(from, to, &corners));
        return engine::NavMesh::PathLength(corners);
    }
    bool WalkToEnd(int maxFrames = 600) {
        return engine.StepUntil([&] { return !agent->hasPath(); }, maxFrames);
    }
};

TEST_F(PathAgentTest, WalksRoundTheBlockOnItsTransformAndStopsOnTheTarget) {
    EXPECT_EQ(agent->speed(), 5.0f) << "fields come from the scene";
    EXPECT_EQ(agent->acceleration(), 20.0f);
    const Vector3 target{15, 0, 0};
    ASSERT_TRUE(agent->SetDestination(target));
    EXPECT_FALSE(agent->pathPending());
    EXPECT_TRUE(agent->hasPath());
    const float length = agent->remainingDistance();
    // The straight line is 30 m. Round two corners of the bare block it is already 2 * sqrt(11² +
    // 4²) + 8, about 31.4 m, so a length under 30.5 would mean a path through the block.
    EXPECT_GT(length, 30.5f) << "the block is in the way";

    float last = length;
    int frames = 0;
    while (agent->hasPath() && frames++ < 600) {
        engine.Step(1 / 60.f);
        EXPECT_LE(agent->remainingDistance(), last + 1e-3f);
        EXPECT_LE(glm::length(agent->velocity()), 5.0f + 1e-3f);
        // The block reaches 4 m from the origin in x and z. Only both coordinates under 4.1 at
        // once put the figure in it or within 0.1 m of it; one alone is normal while passing by.
        EXPECT_FALSE(std::abs(body->position().z) < 4.1f && std::abs(body->position().x) < 4.1f) << "crossed the block";
        last = agent->remainingDistance();
    }
    EXPECT_FALSE(agent->hasPath());
    EXPECT_EQ(agent->remainingDistance(), 0.0f);
    ExpectNear(body->position(), target, kTol);
    ExpectNear(agent->velocity(), Vector3(0), 0);
    // Reaching 5 m/s at 20 m/s² takes 0.25 s and costs half of that against cruising, and braking
    // costs the same. About 0.25 s is lost in all, well within the extra second.
    EXPECT_LT(frames / 60.f, length / 5.0f + 1.0f);
}

TEST_F(PathAgentTest, RemainingDistanceIsNeverStaleAfterANewDestination) {
    ASSERT_TRUE(agent->SetDestination({15, 0, 0}));
    const Vector3 targets[] = {{-15, 0, 15}, {12, 0, -12}, {15, 30, 15} /* in the air */, {-15, 0, 0}};
    for (const Vector3& t : targets) {
        SCOPED_TRACE(engine::ToString(t));
        // Walking on for a while makes each new path start midway along the previous one, with the
        // figure in motion.
        Frames(40);
        const Vector3 here = body->position();
        ASSERT_TRUE(agent->SetDestination(t));
        // No frame runs after SetDestination, so a distance left over from the old path would show
        // here. The height is 0 on the expected side because the target in the air is taken down
        // to the ground.
        EXPECT_NEAR(agent->remainingDistance(), PathFrom(here, {t.x, 0, t.z}), 1e-3f);
        ExpectNear(agent->destination(), {t.x, 0, t.z}, kTol);
    }
    // Off the mesh: refused, the path stays.
    const float remaining = agent->remainingDistance();
    // The field ends 20 m from its centre. The distance is then compared exactly, since a refusal
    // must not touch the path in use.
    EXPECT_FALSE(agent->SetDestination({80, 0, 80}));
    EXPECT_EQ(agent->remainingDistance(), remaining);
    ASSERT_TRUE(WalkToEnd());
    ExpectNear(body->position(), {-15, 0, 0}, kTol);
}

// A write that changes the position counts as a teleport and drops the path; a turn, a mirrored
// scale or writing the same position again leaves the figure walking.
TEST_F(PathAgentTest, WritesToItsTransformTellATeleportFromATurn) {
    const struct {
        const char* write;
        void (*apply)(engine::Transform&);
        bool warps;
    } cases[] = {
        {"position", [](engine::Transform& t) { t.SetPosition({-10, 0, 10}); }, true},
        {"local position", [](engine::Transform& t) { t.SetLocalPosition({-10, 0, 10}); }, true},
        {"facing by x-scale", [](engine::Transform& t) { t.SetLocalScale({-1, 1, 1}); }, false},
        {"rotation", [](engine::Transform& t) { t.SetEulerAngles({0, 90, 0}); }, false},
        {"same position", [](engine::Transform& t) { t.SetPosition(t.position()); }, false},
    };
    // Read first one value at a time, then all at once through the path.
    for (const bool throughPath : {false, true})
    for (const auto& c : cases) {
        SCOPED_TRACE(c.write);
        SCOPED_TRACE(throughPath ? "through the path" : "one value at a time");
        // Earlier cases leave the figure elsewhere, so each one starts again from this corner. The
        // line along z = -15 passes clear of the block and runs towards +x, which the "still
        // walking" check relies on.
        agent->Warp({-15, 0, -15});
        ASSERT_TRUE(agent->SetDestination({15, 0, -15}));
        Frames(30);
        c.apply(*body);
        if (c.warps) {
            if (throughPath) {
                // This is the first read after the write, so path() alone has to take the moved
                // transform into account. In the other pass hasPath() is the first read.
                const engine::PathFollower& path = agent->path();
                EXPECT_FALSE(path.hasPath());
                EXPECT_EQ(path.remainingDistance(), 0.0f);
                ExpectNear(path.velocity(), Vector3(0), 0);
                // Without a path the steering target is the figure's own place, here the one just
                // written.
                ExpectNear(path.steeringTarget(), {-10, 0, 10}, kTol);
            }
            EXPECT_FALSE(agent->hasPath());
            EXPECT_EQ(agent->remainingDistance(), 0.0f);
            ExpectNear(agent->velocity(), Vector3(0), 0);
            // Later frames must not pull the figure back to where the old path had it.
            Frames(10);
            ExpectNear(body->position(), {-10, 0, 10}, kTol);
            // The next path starts where the figure was put.
            ASSERT_TRUE(agent->SetDestination({-10, 0, 15}));
            EXPECT_NEAR(agent->remainingDistance(), 5.0f, kTol);
        } else {
            // Calls just one of the two accessors, so the other cannot have caught up with the
            // write beforehand.
            EXPECT_TRUE(throughPath ? agent->path().hasPath() : agent->hasPath());
            const Vector3 before = body->position();
            Frames(10);
            // Ten frames at 5 m/s cover about 0.83 m, so 0.5 m is passed only if the walk went on
            // at nearly full speed.
            EXPECT_GT(body->position().x, before.x + 0.5f) << "still walking";
        }
    }
}

TEST_F(PathAgentTest, SpeedStopAndTimeScaleApplyAtOnce) {
    ASSERT_TRUE(agent->SetDestination({-15, 0, 15}));
    Frames(60);
    ASSERT_NEAR(glm::length(agent->velocity()), 5.0f, 1e-3f);

    agent->SetSpeed(2.0f);
    // No frame has run since SetSpeed, so the lower limit must cut the current velocity itself.
    EXPECT_LE(glm::length(agent->velocity()), 2.0f + 1e-4f);

    agent->SetIsStopped(true);
    Vector3 here = body->position();
    Frames(10);
    EXPECT_EQ(body->position(), here);
    EXPECT_TRUE(agent->hasPath()) << "a stopped agent keeps its path";
    ExpectNear(agent->velocity(), Vector3(0), 0);
    agent->SetIsStopped(false);

    // Frozen game time: frames go on, the figure does not move.
    Frames(10);
    // The ten frames before this bring the figure back to its 2 m/s, so the freeze is tested on a
    // moving figure.
    engine::Time::SetTimeScale(0);
    here = body->position();
    const float remaining = agent->remainingDistance();
    Frames(30);
    EXPECT_EQ(body->position(), here);
    EXPECT_EQ(agent->remainingDistance(), remaining);
    engine::Time::SetTimeScale(0.5f);
    Frames(30);  // half a second of frames, a quarter of game time
    // 30 frames at half scale are 0.25 s of game time, and at 2 m/s that is 0.5 m.
    EXPECT_NEAR(remaining - agent->remainingDistance(), 0.5f, 0.05f);
}

// Speed and acceleration written by name (as the loader and the inspector write them) take hold
// at the next step, with the follower's own limits: below zero, not a number or zero stands the
// figure still. The figure runs at 5 m/s with 20 m/s² when the field is written. A new
// destination asked before that step takes the speed at once: a lower one slows the figure.
TEST_F(PathAgentTest, SpeedAndAccelerationWrittenByNameTakeHoldAtTheNextStep) {
    // Speed 8 gives 5 + 20 / 60, about 5.33 m/s, after one frame but still 5 right after a new
    // destination, as only a step accelerates. Acceleration rows keep 5 there too, because a new
    // destination lowers the velocity for the speed limit alone.
    const struct {
        const char* field;
        float value;
        float speedAfter;  // one frame later; below zero: the speed that brakes to the end in time
        float speedOnRepath;  // right after a new destination
    } cases[] = {{"speed", 2.0f, 2.0f, 2.0f},         {"speed", 8.0f, 5.0f + 20.0f / 60.0f, 5.0f},
                 {"speed", -1.0f, 0.0f, 0.0f},        {"speed", std::nanf(""), 0.0f, 0.0f},
                 {"speed", -0.0f, 0.0f, 0.0f},        {"acceleration", 0.0f, 0.0f, 5.0f},
                 {"acceleration", -3.0f, 0.0f, 5.0f}, {"acceleration", std::nanf(""), 0.0f, 5.0f},
                 {"acceleration", 0.5f, -1.0f, 5.0f}};
    // Restores both fields, since the case before may have left zero or NaN in them. An ASSERT in
    // here leaves only the lambda, hence the ASSERT_NO_FATAL_FAILURE around each call.
    auto runAtFive = [&] {
        ASSERT_TRUE(agent->Warp({-15, 0, 0}));
        engine::SetFieldByName(*agent, "speed", 5.0f);
        engine::SetFieldByName(*agent, "acceleration", 20.0f);
        ASSERT_TRUE(agent->SetDestination({-15, 0, 15}));
        Frames(30);
        ASSERT_NEAR(glm::length(agent->velocity()), 5.0f, 1e-4f);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " " << c.value);
        ASSERT_NO_FATAL_FAILURE(runAtFive());
        ASSERT_TRUE(engine::SetFieldByName(*agent, c.field, c.value));
        ASSERT_TRUE(agent->SetDestination({-15, 0, 15}));
        EXPECT_NEAR(glm::length(agent->velocity()), c.speedOnRepath, 1e-4f) << "right after the new destination";
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " " << c.value);
        ASSERT_NO_FATAL_FAILURE(runAtFive());
        ASSERT_TRUE(engine::SetFieldByName(*agent, c.field, c.value));
        const Vector3 before = body->position();
        // From v² = 2 * a * d: with 0.5 m/s² and about 13 m left this is roughly 3.6 m/s. It is
        // read only for the row marked -1; for negative or NaN values it is itself NaN and goes
        // unused.
        const float braking = std::sqrt(2.0f * c.value * agent->remainingDistance());
        Frames(1);
        EXPECT_NEAR(glm::length(agent->velocity()), c.speedAfter < 0.0f ? braking : c.speedAfter, 2e-3f);
        if (c.speedAfter == 0.0f) {
            EXPECT_EQ(body->position(), before);
        }
    }
}

TEST_F(PathAgentTest, DisabledAgentsStandStillAndComeBackWhereTheyWerePut) {
    ASSERT_TRUE(agent->SetDestination({15, 0, -15}));
    Frames(20);
    agent->SetEnabled(false);
    EXPECT_FALSE(agent->hasPath());
    const Vector3 here = body->position();
    Frames(20);
    EXPECT_EQ(body->position(), here);
    // Moved while disabled: the 5 m expected below holds only if the agent starts from this place
    // and not from where it was switched off.
    body->SetPosition({10, 0, 10});
    agent->SetEnabled(true);
    ASSERT_TRUE(agent->SetDestination({10, 0, 15}));
    EXPECT_NEAR(agent->remainingDistance(), 5.0f, kTol);
    ASSERT_TRUE(WalkToEnd());
    ExpectNear(body->position(), {10, 0, 15}, kTol);
}

}  // namespace
