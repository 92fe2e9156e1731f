// Camera-facing sprites: forward towards the main camera, up near world up (straight above or below
// too); at the camera's own place the rotation stays; a destroyed camera stops the turning;
// disabling resets to identity.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "Scripts/Utils/BillboardSprite.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using Tarrowind::Utils::BillboardSprite;

// Places a main camera and a sprite, runs frames and compares the sprite's forward axis with the
// direction expected. SetUp makes the camera first, because a billboard takes the main camera it
// finds when it is created and keeps that one. The tests then move, replace or destroy the camera,
// or set the sprite's rotation by hand, and let the next frame show whether the billboard turned,
// held or reset. A rotation set by hand is the usual probe: if it survives a frame, the billboard
// did not write its own.
class BillboardSpriteTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        engine.NewScene("Match");
        cameraObject = scene().CreateGameObject("Main Camera");
        camera = cameraObject->AddComponent<engine::Camera>();
        camera->SetIsMain(true);
    }
    // The position is set before the component is added. The camera must already be main by then,
    // or this sprite never turns.
    BillboardSprite* MakeSprite(Vector3 at) {
        engine::GameObject* go = scene().CreateGameObject("Sprite");
        go->transform()->SetPosition(at);
        return go->AddComponent<BillboardSprite>();
    }
    // Catches the NaN that normalizing a zero-length direction or cross product would bring into
    // the rotation.
    static bool Finite(const Quaternion& q) {
        return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
    }
    // The vectors compared are directions of length 1, so the limit allows an error of roughly
    // 0.006 degrees.
    static void ExpectNear(const Vector3& a, const Vector3& b, const char* what) {
        EXPECT_LT(engine::Math::Distance(a, b), 1e-4f) << what << ": " << engine::ToString(a) << " vs " << engine::ToString(b);
    }

    engine::GameObject* cameraObject = nullptr;
    engine::Camera* camera = nullptr;
};

TEST_F(BillboardSpriteTest, FacesTheMainCameraWithUpNearWorldUp) {
    struct Case {
        const char* what;
        Vector3 camera;
        Vector3 sprite;
    };
    const Case cases[] = {
        {"camera behind along -z", {0, 0, -10}, {0, 0, 0}},
        {"camera above and to the side", {10, 8, 5}, {2, 0, 1}},
        {"camera below", {-3, -6, 4}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        cameraObject->transform()->SetPosition(c.camera);
        BillboardSprite* s = MakeSprite(c.sprite);
        Frames(1);
        const engine::Transform* t = s->transform();
        // Forward runs from the sprite to the camera. In the second case the offset is (8, 8, 4)
        // with length 12, which gives about (0.67, 0.67, 0.33).
        ExpectNear(t->forward(), engine::Math::Normalized(c.camera - c.sprite), c.what);
        const Vector3 right = engine::Math::Rotate(t->rotation(), Vector3(1, 0, 0));
        EXPECT_NEAR(right.y, 0.f, 1e-5f) << c.what << ": no roll";
        // A level right axis also fits a sprite that is upside down; the upward part of its up
        // axis rules that out.
        EXPECT_GT(engine::Math::Rotate(t->rotation(), Vector3(0, 1, 0)).y, 0.f) << c.what;
        // Switches this sprite off so that it no longer runs during the next cases.
        s->gameObject()->SetActive(false);
    }
}

// Straight above or below there is no up-keeping facing, but there is still one towards the camera.
TEST_F(BillboardSpriteTest, StraightAboveOrBelowItStillFacesTheCamera) {
    struct Case {
        const char* what;
        Vector3 camera;
    };
    const Case cases[] = {
        {"camera straight above", {1, 30, 3}},
        {"camera straight below", {1, -30, 3}},
    };
    for (const Case& c : cases) {
        BillboardSprite* s = MakeSprite({1, 2, 3});
        s->transform()->SetRotation(engine::Math::Euler({0, 40, 0}));
        cameraObject->transform()->SetPosition(c.camera);
        Frames(1);
        EXPECT_TRUE(Finite(s->transform()->rotation())) << c.what;
        // The offsets are (0, 28, 0) and (0, -32, 0), so forward must be straight up or down. That
        // is parallel to world up, where the usual cross product for the right axis is zero. Roll
        // is left unchecked, as no direction counts as upright here.
        ExpectNear(s->transform()->forward(), engine::Math::Normalized(c.camera - Vector3(1, 2, 3)), c.what);
        s->gameObject()->SetActive(false);
    }
}

TEST_F(BillboardSpriteTest, AtTheCamerasOwnPlaceItKeepsTheRotation) {
    struct Case {
        const char* what;
        Vector3 camera;
    };
    const Case cases[] = {
        {"camera at the sprite's own place", {1, 2, 3}},
    };
    for (const Case& c : cases) {
        BillboardSprite* s = MakeSprite({1, 2, 3});
        // A yaw of 40 degrees gives a forward of about (0.64, 0, 0.77), clearly different from
        // identity, so a reset would not pass as a kept rotation.
        const Quaternion turned = engine::Math::Euler({0, 40, 0});
        s->transform()->SetRotation(turned);
        cameraObject->transform()->SetPosition(c.camera);
        Frames(2);
        EXPECT_TRUE(Finite(s->transform()->rotation())) << c.what;
        ExpectNear(s->transform()->forward(), engine::Math::Rotate(turned, Vector3(0, 0, 1)), c.what);
        s->gameObject()->SetActive(false);
    }
}

// A camera nearer than a direction can be worked out from: the rotation stays, and a rotation set
// between frames stays too (no turn is kept for such a direction).
TEST_F(BillboardSpriteTest, TooCloseToTheCameraItKeepsWhateverRotationItHas) {
    BillboardSprite* s = MakeSprite({1, 2, 3});
    // About a millionth of a unit away: still a nonzero offset in float, so this reaches the near
    // case and not the exactly equal one.
    cameraObject->transform()->SetPosition({1.000001f, 2, 3});
    const Quaternion first = engine::Math::Euler({0, 40, 0});
    s->transform()->SetRotation(first);
    Frames(1);
    ExpectNear(s->transform()->forward(), engine::Math::Rotate(first, Vector3(0, 0, 1)), "first rotation kept");
    // A second, different rotation: if the billboard had stored the first one and written it back,
    // forward would return to the 40 degree direction.
    const Quaternion second = engine::Math::Euler({0, -70, 0});
    s->transform()->SetRotation(second);
    Frames(1);
    ExpectNear(s->transform()->forward(), engine::Math::Rotate(second, Vector3(0, 0, 1)), "rotation set later kept");
    // Moved away, it faces the camera again.
    cameraObject->transform()->SetPosition({1, 2, 13});
    Frames(1);
    ExpectNear(s->transform()->forward(), {0, 0, 1}, "faces the camera again");
}

TEST_F(BillboardSpriteTest, KeepsItsCameraAndStopsWhenItIsDestroyed) {
    cameraObject->transform()->SetPosition({0, 0, 10});
    BillboardSprite* s = MakeSprite({0, 0, 0});
    Frames(1);
    ExpectNear(s->transform()->forward(), {0, 0, 1}, "facing the camera");

    // A second main camera made later is not taken up.
    engine::GameObject* other = scene().CreateGameObject("Other");
    other->transform()->SetPosition({10, 0, 0});
    // Switching to this camera would turn the sprite to (1, 0, 0), so the unchanged (0, 0, 1)
    // below proves it kept the first.
    other->AddComponent<engine::Camera>()->SetIsMain(true);
    Frames(1);
    ExpectNear(s->transform()->forward(), {0, 0, 1}, "the camera found at creation");

    engine::Object::Destroy(cameraObject);
    Frames(1);
    s->transform()->SetRotation(engine::Math::Euler({0, 90, 0}));
    Frames(1);
    ExpectNear(s->transform()->forward(), {1, 0, 0}, "no camera: the last rotation stays");
}

TEST_F(BillboardSpriteTest, WithoutAMainCameraAtCreationItNeverTurns) {
    // The flag is off only while the sprite is created. Turning it back on afterwards shows that
    // the billboard does not search again later.
    camera->SetIsMain(false);
    BillboardSprite* s = MakeSprite({0, 0, 0});
    camera->SetIsMain(true);
    cameraObject->transform()->SetPosition({10, 0, 0});
    Frames(2);
    // With the camera at (10, 0, 0) a working billboard would face (1, 0, 0).
    ExpectNear(s->transform()->forward(), {0, 0, 1}, "identity kept");
}

TEST_F(BillboardSpriteTest, DisablingResetsToIdentityNotToTheFormerRotation) {
    cameraObject->transform()->SetPosition({10, 0, 0});
    BillboardSprite* s = MakeSprite({0, 0, 0});
    // Three rotations are told apart here: -30 degrees set by hand, 90 degrees from facing the
    // camera, and identity after disabling.
    s->transform()->SetRotation(engine::Math::Euler({0, -30, 0}));
    Frames(1);
    ExpectNear(s->transform()->forward(), {1, 0, 0}, "turned");
    s->SetEnabled(false);
    const Quaternion q = s->transform()->rotation();
    // A unit quaternion with w at 1 or -1 is identity, since q and -q are the same rotation. It is
    // read before another frame runs, so the reset has to happen within the disabling call.
    EXPECT_NEAR(std::fabs(q.w), 1.f, 1e-6f);
    Frames(1);
    ExpectNear(s->transform()->forward(), {0, 0, 1}, "a disabled billboard does not turn");
}

// Holding still it still writes its rotation every frame (followers see the write); once the camera
// moves it turns towards the new place.
TEST_F(BillboardSpriteTest, HoldingStillItKeepsWritingAndAMovedCameraTurnsItAgain) {
    cameraObject->transform()->SetPosition({10, 0, 0});
    BillboardSprite* s = MakeSprite({0, 0, 0});
    Frames(1);
    ExpectNear(s->transform()->forward(), {1, 0, 0}, "faces the camera");
    // Read after the first turn, so the two frames that follow must add exactly 2, although the
    // rotation they write is the same.
    const std::uint64_t version = s->transform()->poseVersion();
    Frames(2);
    EXPECT_EQ(s->transform()->poseVersion(), version + 2) << "one rotation write a frame";
    ExpectNear(s->transform()->forward(), {1, 0, 0}, "still facing it");
    cameraObject->transform()->SetPosition({0, 0, 10});
    Frames(1);
    ExpectNear(s->transform()->forward(), {0, 0, 1}, "turned to the moved camera");
}

}  // namespace
