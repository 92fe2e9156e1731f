/*
 * Runs an engine fixture frame by frame and checks which virtual camera the brain makes live and
 * where the main camera stands as a result. The tests change priorities, enabled flags, targets or
 * rotations, run a frame and then compare, because the brain chooses and poses during the frame.
 * The fixture supplies the main camera and the tests put virtual cameras beside it in the same
 * scene, except the last, which loads its whole set-up from JSON. The brain is reached through a
 * global accessor, so its answer has to follow the active scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraBrain.h"
#include "engine/render/VirtualCamera.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Vector3;

class CameraBrainTest : public testing_support::EngineTest {
protected:
    // Belongs to the scene that SetUp fills. Tests that switch scenes stop using it afterwards and
    // ask Camera::Main() or the brain instead.
    engine::Camera* main = nullptr;
    void SetUp() override {
        auto* go = scene().CreateGameObject("Main Camera");
        main = go->AddComponent<engine::Camera>();
        main->SetIsMain(true);
    }
    // Creation order matters in a tie: of two cameras made here with equal priority, the later one
    // counts as the last raised.
    engine::VirtualCamera* Virtual(const std::string& name, int priority, const Vector3& at) {
        auto* go = scene().CreateGameObject(name);
        go->transform()->SetPosition(at);
        auto* v = go->AddComponent<engine::VirtualCamera>();
        v->SetPriority(priority);
        return v;
    }
    // Null when no virtual camera can be live, as in an empty scene.
    engine::VirtualCamera* Live() { return engine::CameraBrain::Get().ActiveVirtualCamera(); }
};

TEST_F(CameraBrainTest, HighestPriorityGoesLiveAndTheMainCameraCutsToIt) {
    auto* hand = Virtual("Hand", 1, {0, 1, -2});
    auto* ball = Virtual("Ball", 0, {5, 5, -10});
    hand->SetFieldOfView(40.f);
    Frames(1);
    EXPECT_EQ(Live(), hand);
    EXPECT_EQ(main->transform()->position(), Vector3(0, 1, -2));
    EXPECT_FLOAT_EQ(main->fieldOfView(), 40.f);

    // What the ball does at a strike: a cut in the same frame's camera phase.
    hand->SetPriority(0);
    // The two setters pass through a tie at 0, but the choice is read after the frame, so just the
    // final 0 against 1 counts.
    ball->SetPriority(1);
    Frames(1);
    EXPECT_EQ(Live(), ball);
    EXPECT_EQ(main->transform()->position(), Vector3(5, 5, -10));
    // Ball never sets a field of view, so 60 is the default of a virtual camera; the 40 taken from
    // Hand must not stay on the main camera.
    EXPECT_FLOAT_EQ(main->fieldOfView(), 60.f);

    // Ball still has priority 1 against Hand's 0, so Hand can win only if disabled cameras drop
    // out of the choice.
    ball->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(Live(), hand) << "a disabled one is never live";
}

TEST_F(CameraBrainTest, TieGoesToTheMostRecentlyRaised) {
    auto* a = Virtual("A", 5, {1, 0, 0});
    auto* b = Virtual("B", 5, {2, 0, 0});
    struct Step {
        const char* what;
        std::function<void()> act;
        engine::VirtualCamera* live;
    };
    // The steps build on each other and must run in this order: A goes from 5 to 6 and back to 5,
    // and the two steps after it rely on that tie. The last step switches B off and on with no
    // frame in between, so the enabling itself has to count as raising.
    const std::vector<Step> steps = {
        {"B was enabled last", [] {}, b},
        {"A raised above", [&] { a->SetPriority(6); }, a},
        {"A lowered back to a tie: still the last raised", [&] { a->SetPriority(5); }, a},
        {"setting the same value raises nothing", [&] { b->SetPriority(5); }, a},
        {"B re-enabled", [&] { b->SetEnabled(false), b->SetEnabled(true); }, b},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        Frames(1);
        EXPECT_EQ(Live(), s.live);
        EXPECT_EQ(main->transform()->position(), s.live->transform()->position());
    }
}

// The brain poses and chooses in one pass: a camera that is not live still follows its target,
// so it stands in its place when it goes live; a disabled one holds still.
TEST_F(CameraBrainTest, EveryEnabledVirtualCameraFollowsItsTargetLiveOrNot) {
    auto* target = scene().CreateGameObject("Ball");
    target->transform()->SetPosition({1, 2, 3});
    auto* first = Virtual("First", 2, {0, 0, 0});
    auto* second = Virtual("Second", 1, {0, 0, 0});
    // With the offset one unit up, a target at (1, 2, 3) puts both cameras at (1, 3, 3).
    for (engine::VirtualCamera* v : {first, second}) {
        v->SetFollow(target->transform());
        v->SetFollowOffset({0, 1, 0});
    }
    Frames(1);
    EXPECT_EQ(Live(), first);
    EXPECT_EQ(second->transform()->position(), Vector3(1, 3, 3));

    // Priority and target change before the same frame, so the newly live camera must already be
    // at the target's new place, (4, 0, 0) plus the offset, when the main camera copies it.
    first->SetPriority(0);
    target->transform()->SetPosition({4, 0, 0});
    Frames(1);
    EXPECT_EQ(Live(), second);
    EXPECT_EQ(first->transform()->position(), Vector3(4, 1, 0));
    EXPECT_EQ(main->transform()->position(), Vector3(4, 1, 0));

    first->SetEnabled(false);
    target->transform()->SetPosition({9, 9, 9});
    Frames(1);
    EXPECT_EQ(first->transform()->position(), Vector3(4, 1, 0)) << "a disabled one holds still";
    EXPECT_EQ(main->transform()->position(), Vector3(9, 10, 9));
}

TEST_F(CameraBrainTest, FollowAndLookAtPlaceTheVirtualCamera) {
    auto* target = scene().CreateGameObject("Ball");
    target->transform()->SetPosition({10, 2, 30});
    auto* v = Virtual("Follow", 1, {0, 0, 0});
    v->SetFollow(target->transform());
    // Added to the target's position: (10, 2, 30) gives (10, 5, 24). The view direction is then
    // the offset reversed, (0, -3, 6) before normalising.
    v->SetFollowOffset({0, 3, -6});
    v->SetLookAt(target->transform());
    Frames(1);
    EXPECT_EQ(v->transform()->position(), Vector3(10, 5, 24));
    const Vector3 toTarget = glm::normalize(Vector3(0, -3, 6));
    EXPECT_NEAR(glm::dot(main->transform()->forward(), toTarget), 1.f, 1e-5f);
    // The main camera shows the target at the screen's centre.
    const Vector3 s = main->WorldToScreenPoint(target->transform()->position());
    EXPECT_NEAR(s.x, main->pixelWidth() / 2.f, 0.05f);
    EXPECT_NEAR(s.y, main->pixelHeight() / 2.f, 0.05f);

    // The follow has no lag: a single frame takes the camera the whole way to the new place.
    target->transform()->SetPosition({-4, 2, 0});
    Frames(1);
    EXPECT_EQ(main->transform()->position(), Vector3(-4, 5, -6));
}

// Looking at a target that holds still, the camera keeps facing it whatever turned it in between;
// a target at the camera's own place leaves whatever rotation it has.
TEST_F(CameraBrainTest, LookAtTurnsBackAfterAnyOtherTurnAndKeepsItWithNoDirection) {
    auto* target = scene().CreateGameObject("Aim");
    target->transform()->SetPosition({0, 0, 10});
    auto* v = Virtual("Hand", 1, {0, 0, 0});
    v->SetLookAt(target->transform());
    engine::Transform* t = v->transform();
    Frames(1);
    EXPECT_NEAR(glm::dot(t->forward(), Vector3(0, 0, 1)), 1.f, 1e-6f);
    const engine::Quaternion facing = t->rotation();
    t->SetRotation(engine::Math::Euler({0, 90, 0}));
    Frames(1);
    const engine::Quaternion again = t->rotation();
    // Compares bits because a dot product near 1 would also pass for a slightly different
    // rotation, and its absolute value for the negated quaternion.
    EXPECT_EQ(std::memcmp(&again, &facing, sizeof again), 0) << "turned back to the same rotation, bit for bit";

    target->transform()->SetPosition({0, 0, 0});
    const engine::Quaternion set = engine::Math::Euler({0, -45, 0});
    // Two different rotations are tried, so a camera that went back to some remembered facing
    // would fail at least one of them.
    for (int i = 0; i < 2; ++i) {
        t->SetRotation(i == 0 ? set : engine::Math::Euler({30, 0, 0}));
        const engine::Quaternion before = t->rotation();
        Frames(1);
        // A quaternion and its negation are the same rotation, hence the absolute value.
        EXPECT_NEAR(std::fabs(glm::dot(t->rotation(), before)), 1.f, 1e-6f) << "no direction: rotation " << i << " stays";
    }
}

TEST_F(CameraBrainTest, NoMainCameraOrNoVirtualCameraIsQuiet) {
    // Without an enabled main camera the brain still picks a live virtual camera, but the disabled
    // one's transform stays at the origin.
    main->SetEnabled(false);
    Virtual("Only", 1, {1, 2, 3});
    Frames(2);
    EXPECT_EQ(Live()->name(), "Only");
    EXPECT_EQ(main->transform()->position(), Vector3(0.f));

    // The new scene holds no virtual camera, so the brain must stop reporting the one from the
    // scene before.
    engine.NewScene("Empty");
    Frames(1);
    EXPECT_EQ(Live(), nullptr);
}

TEST_F(CameraBrainTest, ScenesSetPriorityAndTargets) {
    const auto json = engine::Json::parse(R"({"objects": [
        {"name": "Main Camera", "components": [{"type": "Camera", "isMain": true, "fieldOfView": 50}]},
        {"name": "Ball", "position": [0, 1, 0]},
        {"name": "BallCam", "components": [{"type": "VirtualCamera", "priority": 3, "follow": {"object": "Ball"},
                                             "lookAt": {"object": "Ball"}, "followOffset": [0, 2, -5]}]}
    ]})");
    std::string error;
    auto loaded = engine::SceneLoader::LoadJson(engine, json, "Cams", "Cams.scene.json", &error);
    ASSERT_TRUE(loaded) << error;
    engine.ActivateScene(std::move(loaded));
    Frames(1);
    // Asserted because the next line dereferences it. The pose checked below is Ball's (0, 1, 0)
    // plus the offset (0, 2, -5).
    ASSERT_NE(Live(), nullptr);
    EXPECT_EQ(Live()->priority(), 3);
    EXPECT_EQ(engine::Camera::Main()->transform()->position(), Vector3(0, 3, -5));
}

}  // namespace
