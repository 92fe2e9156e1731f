// The ball's shadow: visible only while the ball is struck, on its own plane, growing with height.
#include "BallRigFixture.h"
#include "Scripts/GameSystem/Views/ShadowBallView.h"
#include "engine/render/SpriteRenderer.h"

namespace ball_test {
namespace {

using Tarrowind::ShadowBallView;

// Places a ball by hand, runs a frame and checks what the shadow did with its renderer, position
// and scale. The shadow reads the ball's state through the ball view: when struck, it takes the
// ball's x and z, keeps its own y, and scales by the height between them. MakeShadow must run
// before the tests use the shadow and sprite pointers, and a second call redirects both to the new
// shadow.
class ShadowBallViewTest : public BallRig {
protected:
    ShadowBallView* shadow = nullptr;
    engine::SpriteRenderer* sprite = nullptr;

    ShadowBallView* MakeShadow(BallView* of, float groundY = 0.f, Vector3 initialScale = {0.5f, 0.5f, 0.5f}) {
        auto* go = scene().CreateGameObject("Shadow");
        // Inactive while it is put together, so the view first becomes active with its ball,
        // renderer and starting scale already set.
        go->SetActive(false);
        go->transform()->SetPosition({7, groundY, 7});
        go->transform()->SetLocalScale(initialScale);
        sprite = go->AddComponent<engine::SpriteRenderer>();
        shadow = go->AddComponent<ShadowBallView>();
        Set(*shadow, "ballView", engine::Ref<BallView>(of));
        Set(*shadow, "spriteRenderer", engine::Ref<engine::SpriteRenderer>(sprite));
        go->SetActive(true);
        return shadow;
    }
    // Divides by the default starting scale of 0.5, so it gives the right factor only for shadows
    // made with that default.
    float ScaleFactor() const { return shadow->transform()->localScale().x / 0.5f; }
    void BallAt(const Vector3& p) {
        rb->SetIsKinematic(true);  // parked where the test wants it
        ball->transform()->SetPosition(p);
    }
};

TEST_F(ShadowBallViewTest, ScaleByHeightWithTheDefaults) {
    MakeShadow(view, 0.5f);
    PutInState(BallState::Hit);
    struct Case {
        float heightAboveShadow;
        float factor;
    } cases[] = {{8.25f, 1.75f}, {1.5f, 1.f}, {0.2f, 1.f}, {-2.f, 1.f}, {15.f, 2.5f}, {40.f, 2.5f}, {3.f, 1.f + 1.5f * 1.5f / 13.5f}};
    // The factor rises from 1 at height 1.5 to 2.5 at 15 and is clamped outside that span. For
    // 8.25, (8.25 - 1.5) / 13.5 = 0.5, giving 1 + 1.5 * 0.5 = 1.75. Height counts from the
    // shadow's plane at 0.5, so the ball stands at 8.75.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heightAboveShadow);
        BallAt({3, 0.5f + c.heightAboveShadow, -4});
        Frames(1);
        EXPECT_NEAR(ScaleFactor(), c.factor, 1e-4f);
        EXPECT_TRUE(sprite->enabled());
        EXPECT_EQ(shadow->transform()->position(), Vector3(3, 0.5f, -4)) << "under the ball, on its own plane";
    }
}

TEST_F(ShadowBallViewTest, EqualHeightsKeepTheMinimum) {
    MakeShadow(view);
    Set(*shadow, "closeProximityHeight", 4.f);
    Set(*shadow, "maxHeight", 4.f);
    PutInState(BallState::Hit);
    // With both limits at 4 the span is zero and cannot be divided by. Even 30, far above the
    // maximum, must give 1 and not 2.5.
    for (float h : {1.f, 4.f, 4.5f, 30.f}) {
        BallAt({0, h, 0});
        Frames(1);
        EXPECT_NEAR(ScaleFactor(), 1.f, 1e-5f) << h;
    }
}

TEST_F(ShadowBallViewTest, VisibleOnlyWhileStruck) {
    MakeShadow(view);
    const std::pair<BallState, bool> states[] = {
        {BallState::Hit, true},    {BallState::Waiting, false}, {BallState::Tossed, false},       {BallState::Hit, true},
        {BallState::InAir, false}, {BallState::Hovering, false}, {BallState::HeldByCatcher, false}, {BallState::PreTossed, false},
    };
    for (auto [state, visible] : states) {
        SCOPED_TRACE(Name(state));
        PutInState(state);
        Frames(1);
        EXPECT_EQ(sprite->enabled(), visible);
    }
    // Hidden, it stays where it was.
    PutInState(BallState::Hit);
    BallAt({1, 2, 3});
    Frames(1);
    PutInState(BallState::Waiting);
    BallAt({9, 2, 9});
    Frames(1);
    EXPECT_EQ(shadow->transform()->position(), Vector3(1, 0, 3));
}

TEST_F(ShadowBallViewTest, WithoutABallOrItsControllerNothingBreaks) {
    // A ball body nobody handed a controller to: hidden.
    auto* loose = scene().CreateGameObject("LooseBall");
    auto* looseView = loose->AddComponent<BallView>();
    MakeShadow(looseView);
    Frames(1);
    EXPECT_FALSE(sprite->enabled());

    // No ball view at all: nothing is touched.
    engine.NewScene("T");
    Build();
    MakeShadow(nullptr);
    // Switched on by hand, so a view that hid its sprite for lack of a ball would be caught.
    sprite->SetEnabled(true);
    Frames(2);
    EXPECT_TRUE(sprite->enabled());
    EXPECT_EQ(shadow->transform()->localScale(), Vector3(0.5f));

    // The ball destroyed under it: likewise.
    MakeShadow(view);
    PutInState(BallState::Hit);
    Frames(1);
    engine::Object::Destroy(ball);
    Frames(3);
    EXPECT_TRUE(sprite->enabled());
}

}  // namespace
}  // namespace ball_test
