/*
 * Checks how a camera turns world points into screen pixels and pixels back into rays, and which
 * camera counts as the main one. The tests fix the screen at a portrait size, place cameras by
 * position and look-at point, and compare against values worked out by hand, against a second
 * camera that has never projected, or by going from pixel to ray and back. No frames are run: the
 * results are expected right after each setter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/core/Screen.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Vector3;

// The screen size is global state, so TearDown puts the default back; otherwise the portrait size
// would carry over into later tests in the same process.
class CameraTest : public testing_support::EngineTest {
protected:
    void SetUp() override { engine::Screen::SetSize(1080, 1920); }
    void TearDown() override { engine::Screen::SetSize(engine::Screen::DefaultWidth, engine::Screen::DefaultHeight); }

    // The pose is set before the component is added, and the camera is marked main unless told
    // otherwise.
    engine::Camera* MakeCamera(const std::string& name, const Vector3& at, const Vector3& lookAt, bool isMain = true) {
        auto* go = scene().CreateGameObject(name);
        go->transform()->SetPosition(at);
        go->transform()->LookAt(lookAt);
        auto* cam = go->AddComponent<engine::Camera>();
        cam->SetIsMain(isMain);
        return cam;
    }
};

TEST_F(CameraTest, WorldToScreenPointInPixelsFromTheLowerLeft) {
    auto* cam = MakeCamera("Main", {0, 0, 0}, {0, 0, 1});
    ASSERT_EQ(cam->pixelWidth(), 1080);
    ASSERT_EQ(cam->pixelHeight(), 1920);
    // The default field of view is 60 degrees from bottom to top, so half of it is 30. At depth 10
    // the top edge lies 10 * tan30, about 5.77, above the centre, and the side edge at 0.5625 of
    // that, about 3.25. The same sideways distance at depth 20 covers half as much of the screen,
    // which gives x = 540 - 270 = 270.
    const float tan30 = std::tan(30.f * engine::Math::Deg2Rad);
    const float aspect = 1080.f / 1920.f;
    struct Case {
        const char* name;
        Vector3 world;
        Vector3 screen;
    } cases[] = {
        {"centre", {0, 0, 10}, {540, 960, 10}},
        {"top edge", {0, 10 * tan30, 10}, {540, 1920, 10}},
        {"bottom edge", {0, -10 * tan30, 10}, {540, 0, 10}},
        {"right edge", {10 * tan30 * aspect, 0, 10}, {1080, 960, 10}},
        {"left half way, farther", {-10 * tan30 * aspect, 0, 20}, {270, 960, 20}},
        {"behind the camera has a negative depth", {0, 0, -5}, {540, 960, -5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector3 s = cam->WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 0.05f);
        EXPECT_NEAR(s.y, c.screen.y, 0.05f);
        EXPECT_NEAR(s.z, c.screen.z, 1e-4f);
    }
}

// The camera keeps what it worked out for the last projection; a change to any input must show in
// the next one, bitwise as a camera that never projected before.
TEST_F(CameraTest, ProjectionFollowsEveryChangeOfLensScreenAndPose) {
    auto* cam = MakeCamera("Main", {0, 1, -3}, {0, 0, 10});
    const Vector3 point(1.5f, 0.7f, 12.f);
    using Change = std::function<void()>;
    // The changes pile up on one camera, so later steps also run with the new lens, screen size
    // and viewport. The first step changes nothing and checks that a reused result equals a fresh
    // one.
    const std::pair<const char*, Change> changes[] = {
        {"nothing", [] {}},
        {"field of view", [&] { cam->SetFieldOfView(40.f); }},
        {"screen size", [&] { engine::Screen::SetSize(1920, 1080); }},
        {"viewport", [&] { cam->SetViewport({0.25f, 0.f}, {0.5f, 1.f}); }},
        {"turn", [&] { cam->transform()->LookAt({3, 0, 10}); }},
        {"move", [&] { cam->transform()->SetPosition({-2, 2, -4}); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        (void)cam->WorldToScreenPoint(point);
        change();
        const Vector3 got = cam->WorldToScreenPoint(point);
        // Made anew in each round so that it has nothing kept from an earlier projection. Its
        // look-at point is a placeholder: the rotation is copied over on the next line, since
        // working it out again could differ in the last bits.
        auto* fresh = MakeCamera("Fresh", cam->transform()->position(), {0, 0, 0}, false);
        fresh->transform()->SetRotation(cam->transform()->rotation());
        fresh->SetFieldOfView(cam->fieldOfView());
        fresh->SetViewport(cam->viewportPosition(), cam->viewportSize());
        const Vector3 want = fresh->WorldToScreenPoint(point);
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << engine::ToString(got) << " " << engine::ToString(want);
    }
}

TEST_F(CameraTest, DepthIsAlongTheCameraForwardWhereverItLooks) {
    // The point looked at is 5 units away along -x, so a depth of 5 shows that z is measured along
    // the view direction and not along a world axis.
    auto* cam = MakeCamera("Main", {5, 2, 0}, {0, 2, 0});  // looking along -x
    const Vector3 s = cam->WorldToScreenPoint({0, 2, 0});
    EXPECT_NEAR(s.x, 540.f, 0.05f);
    EXPECT_NEAR(s.y, 960.f, 0.05f);
    EXPECT_NEAR(s.z, 5.f, 1e-4f);
    // Up on the screen is up in the world.
    EXPECT_GT(cam->WorldToScreenPoint({0, 3, 0}).y, 960.f);
}

TEST_F(CameraTest, ScreenPointToRayGoesBackThroughTheSamePixel) {
    auto* cam = MakeCamera("Main", {1, 3, -8}, {0, 1, 0});
    cam->SetFieldOfView(45.f);
    // The centre, two opposite corners and a point off both axes; their z of 0 plays no part in
    // the comparison.
    const Vector3 pixels[] = {{540, 960, 0}, {0, 0, 0}, {1080, 1920, 0}, {100, 1500, 0}};
    for (const Vector3& p : pixels) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        const engine::Ray ray = cam->ScreenPointToRay(p);
        EXPECT_NEAR(glm::length(ray.direction), 1.f, 1e-5f);
        // Projecting the origin gives its depth, which must equal the near clip distance for
        // corner pixels as well as for the centre.
        const Vector3 onNear = cam->WorldToScreenPoint(ray.origin);
        EXPECT_NEAR(onNear.z, cam->nearClipPlane(), 1e-4f) << "starts on the near plane";
        const Vector3 far = cam->WorldToScreenPoint(ray.GetPoint(40.f));
        EXPECT_NEAR(far.x, p.x, 0.05f);
        EXPECT_NEAR(far.y, p.y, 0.05f);
    }
}

TEST_F(CameraTest, ViewportIsAShareOfTheScreen) {
    auto* cam = MakeCamera("Main", {0, 0, 0}, {0, 0, 1});
    // Position first, then size: the right half and the lower half of 1080 x 1920. That is 540 x
    // 960 pixels starting at x = 540, so its centre is at (810, 480) in whole-screen pixels.
    cam->SetViewport({0.5f, 0.f}, {0.5f, 0.5f});
    EXPECT_EQ(cam->pixelWidth(), 540);
    EXPECT_EQ(cam->pixelHeight(), 960);
    const Vector3 s = cam->WorldToScreenPoint({0, 0, 10});
    EXPECT_NEAR(s.x, 540.f + 270.f, 0.05f);
    EXPECT_NEAR(s.y, 480.f, 0.05f);
    // Takes whole-screen pixels too: the viewport's centre gives a ray straight ahead.
    const engine::Ray r = cam->ScreenPointToRay({810, 480, 0});
    EXPECT_NEAR(r.direction.z, 1.f, 1e-5f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraMarkedMain) {
    EXPECT_EQ(engine::Camera::Main(), nullptr);
    auto* plain = MakeCamera("Plain", {0, 0, 0}, {0, 0, 1}, false);
    EXPECT_EQ(engine::Camera::Main(), nullptr) << "an unmarked camera is never main";
    auto* first = MakeCamera("First", {0, 0, 0}, {0, 0, 1});
    auto* second = MakeCamera("Second", {0, 0, 0}, {0, 0, 1});
    EXPECT_EQ(engine::Camera::Main(), first);
    first->SetEnabled(false);
    EXPECT_EQ(engine::Camera::Main(), second);
    // Deactivating the object takes its camera out of the choice even though the component itself
    // was never disabled.
    second->gameObject()->SetActive(false);
    EXPECT_EQ(engine::Camera::Main(), nullptr);
    first->SetEnabled(true);
    EXPECT_EQ(engine::Camera::Main(), first);
    (void)plain;
}

}  // namespace
