// The batting aim: zones and force multiplier through a real camera projection of a fake ball,
// the crosshair's visibility and tint over a toss, its builder's texture and hand-over, the
// read-out, and the first-frame order of builder and controller.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/GameSystem/Controllers/AimingController.h"
#include "Scripts/GameSystem/Scriptables/BallStateSignalScriptable.h"
#include "Scripts/GameSystem/Views/AimingUI.h"
#include "Scripts/GameSystem/Views/SimpleCrosshairCreator.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Gizmos.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/Screen.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/support/EngineFixture.h"

namespace {

using Tarrowind::GameSystem::AimingUI;
using Tarrowind::GameSystem::SimpleCrosshairCreator;
using Tarrowind::GameSystem::Controllers::AimingController;
using Tarrowind::GameSystem::Enums::BallState;
using Tarrowind::GameSystem::Interfaces::IBall;
using Tarrowind::GameSystem::Scriptables::BallStateSignalScriptable;
using engine::Color;
using engine::Vector2;
using engine::Vector3;

// A ball that is only a position: the aim reads nothing else.
class FakeBall final : public IBall {
public:
    // By default the ball is 10 units in front of the test camera, on its axis, so it projects
    // onto the centre of the screen.
    Vector3 position{0, 0, 10};
    // This stays Waiting whatever a test announces; the state under test travels as the second
    // argument of Announce.
    BallState CurrentState() const override { return BallState::Waiting; }
    Vector3 WorldPosition() const override { return position; }
    Vector3 Velocity() const override { return {}; }
    bool HasBounced() const override { return false; }
    void Toss() override {}
    void StopAndHover() override {}
    void PrepareAndAnimateHit(Vector2, float) override {}
    void HitWithLastResult() override {}
    void Hit(Tarrowind::CharacterSystem::Entities::CharacterEntity*, Vector3, float) override {}
    void ResetBall(Vector3) override {}
    void Catch(Tarrowind::CharacterSystem::Entities::CharacterEntity*, engine::Transform*) override {}
    void Throw(Vector3, float) override {}
};

// PlaceBallAtOffset measures its slope and sets the ball at this same depth, because the pixels
// covered by one world unit change with depth.
constexpr float Depth = 10.f;

// Each flag takes one piece away from an otherwise complete setup, so a test names only what it
// wants missing, as in {.camera = false}.
struct Options {
    bool camera = true;
    bool canvas = true;
    bool channel = true;
    bool builder = true;
    bool showDebugInfo = true;
};

// A typical test calls Build, runs one frame so that the crosshair is built and placed, then
// announces a state and moves the ball. Build may be called again within a test: it activates a
// fresh scene, while the channel and the ball stay the same.
class AimingTest : public testing_support::EngineTest {
protected:

    // Canvas > Aim (builder + controller), a main camera at the origin looking along +z.
    void Build() { Build(Options{}); }
    void Build(Options o) {
        auto s = std::make_unique<engine::Scene>(&engine, "Aim");
        // The camera and the builder are optional, so both pointers are cleared first; otherwise a
        // second Build without one of them would leave a pointer into the previous scene.
        camera = nullptr;
        builder = nullptr;
        if (o.camera) {
            auto* cam = s->CreateGameObject("Main Camera");
            camera = cam->AddComponent<engine::Camera>();
            camera->SetIsMain(true);
        }
        auto* canvasGo = s->CreateGameObject("Canvas");
        canvasGo->AddComponent<engine::Canvas>();
        canvasGo->AddComponent<engine::RectTransform>();
        auto* aimGo = s->CreateGameObject("Aim", canvasGo->transform());
        aimGo->AddComponent<engine::RectTransform>();
        // The controller comes first on the object: only the per-type order puts the builder first.
        aim = aimGo->AddComponent<AimingController>();
        if (o.builder) builder = aimGo->AddComponent<SimpleCrosshairCreator>();
        if (o.channel) {
            // SetFieldByName answers false for a name the component does not have, so a renamed
            // field fails here rather than leaving the controller silently unwired.
            EXPECT_TRUE(engine::SetFieldByName(*aim, "ballStateSignal", signal));
        }
        // The Canvas object exists either way; this option decides only whether the controller is
        // given a reference to it.
        if (o.canvas) {
            EXPECT_TRUE(engine::SetFieldByName(*aim, "canvas", engine::Ref<engine::Canvas>(canvasGo->GetComponent<engine::Canvas>())));
        }
        EXPECT_TRUE(engine::SetFieldByName(*aim, "showDebugInfo", o.showDebugInfo));
        // The scene is activated last, with its fields already filled in, so the components find
        // their references when they first run.
        engine.ActivateScene(std::move(s));
    }

    // The lookup is by child name on each call, so after a rebuild it finds the new crosshair. It
    // gives null until the builder has run.
    engine::GameObject* Crosshair() const {
        engine::Transform* t = aim->transform()->Find("Crosshair");
        return t ? t->gameObject() : nullptr;
    }
    // Call this only once the crosshair exists, since the result of Crosshair() is used without a
    // null check.
    engine::Image* CrosshairImage() const { return Crosshair()->GetComponent<engine::Image>(); }

    // The channel gets the address of the fixture's ball, so after one announcement a test can
    // move the ball and the controller measures the new position without being told again.
    void Announce(BallState state) { signal->RaiseBallStateChanged(&ball, state); }

    // Puts the fake ball where the camera projects it exactly `offset` pixels right of the
    // screen's centre (the crosshair's fixed point), walking float steps until the projection
    // lands on the exact pixel value.
    void PlaceBallAtOffset(float offset) {
        // Offsets count from the screen's centre: at 1024 pixels wide the centre is 512, so an
        // offset of 100 aims for x = 612. Build must have made a camera before this is called.
        const Vector2 centre(engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f);
        const float target = centre.x + offset;
        auto screenX = [&](float x) { return camera->WorldToScreenPoint(Vector3(x, 0, Depth)).x; };
        // Secant steps, then single float steps.
        float x = 0.f;
        // At a fixed depth the projection is a straight line in x, so the difference between x = 0
        // and x = 1 is the number of pixels per world unit. It must be positive, both for the
        // division and for the direction of the single steps below.
        const float slope = screenX(1.f) - screenX(0.f);
        ASSERT_GT(slope, 0.f);
        // The first pass lands almost on the target, and the later ones only take off rounding
        // error.
        for (int i = 0; i < 4; ++i) x += (target - screenX(x)) / slope;
        // The limit ends the walk when no float projects exactly onto the target; the assertion
        // below then reports it.
        for (int i = 0; i < 100000 && screenX(x) != target; ++i)
            x = std::nextafter(x, screenX(x) < target ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max());
        ASSERT_EQ(screenX(x), target) << "no float position projects exactly to " << offset;
        // The height must stay at the centre too, or the distance to the crosshair would no longer
        // equal the horizontal offset.
        ASSERT_EQ(camera->WorldToScreenPoint(Vector3(x, 0, Depth)).y, centre.y);
        ball.position = Vector3(x, 0, Depth);
    }

    // A power-of-two width keeps the projection's last step exact, so a ball can sit at an exact
    // pixel distance from the crosshair.
    void SetUp() override { engine::Screen::SetSize(1024, 768); }
    // The screen size is static and outlasts the fixture, so it is put back for whatever test runs
    // next, including after tests that change it themselves.
    void TearDown() override { engine::Screen::SetSize(engine::Screen::DefaultWidth, engine::Screen::DefaultHeight); }

    // The engine belongs to the base class and is constructed before this member, so its asset
    // registry can be used in the initializer. The one channel serves each Build of a test.
    BallStateSignalScriptable* signal = engine.assets().Create<BallStateSignalScriptable>("BallStateSignal");
    engine::Camera* camera = nullptr;
    AimingController* aim = nullptr;
    SimpleCrosshairCreator* builder = nullptr;
    FakeBall ball;
};

// Colours become words so that a failed check reads as "red" against "yellow" instead of four
// numbers; an unexpected colour shows up as "other".
const char* Word(const Color& c) {
    if (c == Color(0, 1, 0, 1)) return "green";
    if (c == Color(1, 0.92156863f, 0.015686275f, 1)) return "yellow";
    if (c == Color(1, 0, 0, 1)) return "red";
    if (c == Color(1, 1, 1, 1)) return "white";
    return "other";
}

TEST_F(AimingTest, ZonesAndForceFollowTheBallsScreenDistance) {
    Build();
    Frames(1);  // build, then place
    // PlaceBallAtOffset measures from the screen's centre, so its offsets equal the aim distance
    // only while the crosshair stands exactly there.
    ASSERT_EQ(aim->GetCrosshairScreenPosition(), Vector2(engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f));
    Announce(BallState::Tossed);
    struct Case {
        float offset;  // pixels; NaN: behind the camera
        float multiplier;
        const char* word;
        const char* tint;
    };
    // NaN marks the row with no pixel offset, and it has to be found with isnan because NaN does
    // not equal itself.
    const float behind = std::numeric_limits<float>::quiet_NaN();
    // The multiplier falls in a straight line from 2.0 at 0 pixels to 0.3 at 200 and stays there:
    // 2 - 1.7 * 60 / 200 = 1.49, and 2 - 1.7 * 150 / 200 = 0.725. The zone limits belong to the
    // better zone: 80 is still PERFECTO, 120 BUENO and 200 REGULAR, while 200.5 is already MALO.
    const Case cases[] = {
        {0.f, 2.0f, "PERFECTO", "green"},   {60.f, 1.49f, "PERFECTO", "green"}, {80.f, 1.32f, "PERFECTO", "green"},
        {100.f, 1.15f, "BUENO", "yellow"},  {120.f, 0.98f, "BUENO", "yellow"},  {150.f, 0.725f, "REGULAR", "red"},
        {200.f, 0.3f, "REGULAR", "red"},    {200.5f, 0.3f, "MALO", "white"},    {behind, 0.3f, "MALO", "white"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        if (std::isnan(c.offset)) {
            ball.position = Vector3(0, 0, -5);
        } else {
            PlaceBallAtOffset(c.offset);
            // The distance is checked before the grade, so a failure shows whether the measuring
            // or the grading is off.
            EXPECT_FLOAT_EQ(aim->GetDistanceFromCrosshair(), c.offset);
        }
        EXPECT_NEAR(aim->GetForceMultiplier(), c.multiplier, 1e-5f);
        EXPECT_EQ(aim->GetAccuracyLevel(), c.word);
        // Multiplier and word are worked out when asked for, but the tint is written to the image
        // during a frame, so one has to pass first.
        Frames(1);
        EXPECT_STREQ(Word(CrosshairImage()->color), c.tint);
    }
    // This relies on the row behind the camera being the last: the ball is still there, and its
    // distance is the largest float, not a pixel value.
    EXPECT_EQ(aim->GetDistanceFromCrosshair(), std::numeric_limits<float>::max());
}

TEST_F(AimingTest, ADepthOfZeroMeasuresThePlainDistanceAndABrokenProjectionGradesFar) {
    Build();
    Frames(1);
    Announce(BallState::Tossed);
    // On the camera's own plane and on its axis: depth 0 is not behind, so the ball is graded by
    // its screen distance, which is 0 there.
    ball.position = Vector3(0, 0, 0);
    // This confirms that the projected depth is exactly 0, so the checks below really test the
    // border between in front and behind.
    ASSERT_EQ(camera->WorldToScreenPoint(ball.position).z, 0.f);
    EXPECT_EQ(aim->GetDistanceFromCrosshair(), 0.f);
    EXPECT_FLOAT_EQ(aim->GetForceMultiplier(), 2.0f);
    EXPECT_EQ(aim->GetAccuracyLevel(), "PERFECTO");

    // A projection that breaks down (a ball with no real position) grades as far away.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        ball.position = Vector3(bad, 0, Depth);
        // NaN compares false with any limit, so it cannot be left to the zone comparisons; both
        // broken values have to come out as the largest float, which then gives the lowest
        // multiplier and MALO.
        EXPECT_EQ(aim->GetDistanceFromCrosshair(), std::numeric_limits<float>::max());
        EXPECT_FLOAT_EQ(aim->GetForceMultiplier(), 0.3f);
        EXPECT_EQ(aim->GetAccuracyLevel(), "MALO");
    }
}

// With nothing to measure the distance is 0, which grades as the best swing. That is the opposite
// of a ball behind the camera, whose distance is the largest float.
TEST_F(AimingTest, WithoutBallCameraOrPlacementTheSwingIsPerfect) {
    struct Case {
        const char* what;
        Options options;
        bool announce;
    };
    const Case cases[] = {
        {"no ball announced", {}, false},
        {"no camera", {.camera = false}, true},
        {"unplaced: no builder, so no crosshair", {.builder = false}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new controller, which has heard of no ball until Announce is called, so
        // nothing carries over from the case before.
        Build(c.options);
        Frames(1);
        if (c.announce) Announce(BallState::Tossed);
        ball.position = Vector3(0, 0, -5);  // would be "MALO" if it were measured
        EXPECT_EQ(aim->GetDistanceFromCrosshair(), 0.f);
        EXPECT_FLOAT_EQ(aim->GetForceMultiplier(), 2.0f);
        EXPECT_EQ(aim->GetAccuracyLevel(), "PERFECTO");
    }
}

TEST_F(AimingTest, TheCrosshairShowsOnlyWhileTheBallRises) {
    Build();
    Frames(1);
    ASSERT_NE(Crosshair(), nullptr);
    EXPECT_FALSE(Crosshair()->activeSelf()) << "hidden at the first frame";
    PlaceBallAtOffset(0.f);
    struct Step {
        BallState state;
        bool visible;
    };
    // The states run one after another on the same crosshair, so this covers the changes too: it
    // appears at PreTossed, stays through Tossed and goes away at Hovering.
    const Step steps[] = {{BallState::Waiting, false},      {BallState::PreTossed, true}, {BallState::Tossed, true},
                          {BallState::Hovering, false},     {BallState::Hit, false},      {BallState::InAir, false},
                          {BallState::HeldByCatcher, false}};
    for (const Step& s : steps) {
        Announce(s.state);
        // The announcement alone is not enough; the crosshair is shown or hidden during the next
        // frame.
        Frames(1);
        EXPECT_EQ(Crosshair()->activeSelf(), s.visible) << engine::EnumName(s.state);
    }
}

TEST_F(AimingTest, ATossLogsTheShowAndTheFreezeOnce) {
    for (bool debug : {true, false}) {
        SCOPED_TRACE(debug);
        Build({.showDebugInfo = debug});
        Frames(1);
        // Dropping the build and placement messages leaves only what the toss itself logs.
        log.Clear();
        // Tossed is announced twice and each state lasts two frames, yet only two lines are
        // expected: going from PreTossed to Tossed leaves the crosshair visible, so nothing
        // changes and nothing is logged.
        for (BallState s : {BallState::PreTossed, BallState::Tossed, BallState::Tossed, BallState::Hovering}) {
            Announce(s);
            Frames(2);
        }
        const std::vector<std::string> expected =
            debug ? std::vector<std::string>{"Crosshair visible: True, Estado pelota: PreTossed",
                                             "Crosshair visible: False, Estado pelota: Hovering"}
                  : std::vector<std::string>{};
        std::vector<std::string> visibility;
        // rfind with position 0 tests for a prefix. The filter is needed because the tint change
        // is logged during the same toss.
        for (const std::string& t : log.Texts())
            if (t.rfind("Crosshair visible", 0) == 0) visibility.push_back(t);
        EXPECT_EQ(visibility, expected);
        if (!debug) {
            // With the debug flag off the whole log must stay empty, tint messages included.
            EXPECT_TRUE(log.Texts().empty());
        }
    }
}

TEST_F(AimingTest, TheTintIsWrittenAndLoggedOnlyWhenTheZoneChanges) {
    Build();
    Frames(1);
    // 10 and 50 both lie within the 80 pixel zone and 110 in the next one up to 120, so the three
    // placements should cause two tint changes: white to green, then green to yellow.
    PlaceBallAtOffset(10.f);
    Announce(BallState::Tossed);
    log.Clear();
    Frames(3);
    ASSERT_EQ(log.Count("Crosshair color cambiado"), 1u) << "the builder's white becomes green once";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Crosshair color cambiado - Distancia: 10.0px, Color: " +
                                                         engine::ToString(Color(0, 1, 0, 1)) + ", Precisión: PERFECTO"));
    PlaceBallAtOffset(50.f);  // same zone
    Frames(2);
    EXPECT_EQ(log.Count("Crosshair color cambiado"), 1u);
    PlaceBallAtOffset(110.f);
    Frames(2);
    EXPECT_EQ(log.Count("Crosshair color cambiado"), 2u);
    EXPECT_TRUE(log.Contains("Distancia: 110.0px, Color: " + engine::ToString(Color(1, 0.92156863f, 0.015686275f, 1)) +
                             ", Precisión: BUENO"));

    // A zone colour equal to the image's (within the colour tolerance) writes nothing.
    CrosshairImage()->color = Color(1, 0.92156863f + 1e-6f, 0.015686275f, 1);
    // The shift of 1e-6 is about 17 float steps near 0.92, so it survives in the stored value. If
    // the controller wrote its own yellow again, the exact comparison of g below would notice.
    const Color before = CrosshairImage()->color;
    Frames(1);
    EXPECT_EQ(log.Count("Crosshair color cambiado"), 2u);
    EXPECT_EQ(CrosshairImage()->color.g, before.g) << "not rewritten";
}

TEST_F(AimingTest, AGreenBuilderColourNeedsNoFirstTint) {
    Build();
    // The colour is set after Build but before the first frame, which is when the builder reads it
    // and makes the image.
    EXPECT_TRUE(engine::SetFieldByName(*builder, "crosshairColor", Color(0, 1, 0, 1)));
    Frames(1);
    PlaceBallAtOffset(0.f);
    Announce(BallState::PreTossed);
    Frames(2);
    EXPECT_EQ(log.Count("Crosshair color cambiado"), 0u);
}

// ---- building the crosshair ----------------------------------------------------------------

std::string Column(const engine::Texture2D& t, int x, int y0, int y1) {
    std::string out;
    for (int y = y0; y <= y1; ++y) {
        const Color c = t.GetPixel(x, y);
        // Alpha 0 is an empty pixel; among the painted ones the red channel alone separates white
        // from black.
        out += c.a == 0.f ? '.' : (c.r == 1.f ? 'W' : 'B');
    }
    return out;
}

TEST_F(AimingTest, TheCrosshairTextureHasOutlinedBarsAndARingedDot) {
    Build();
    struct Case {
        int thickness;
        const char* acrossBar;  // y 59..69 through the horizontal bar, away from the centre
    };
    // The bar covers 64 plus and minus half the thickness in whole numbers, with one black pixel
    // on each side. For 3 the half is 1, so white runs from 63 to 65 with black at 62 and 66; for
    // 4 it is 2, so white runs from 62 to 66 with black at 61 and 67. An even thickness therefore
    // comes out one pixel wider.
    const Case cases[] = {{3, "...BWWWB..."}, {4, "..BWWWWWB.."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thickness);
        ASSERT_TRUE(engine::SetFieldByName(*builder, "crosshairThickness", c.thickness));
        const auto t = builder->CreateCrosshairTexture();
        ASSERT_EQ(t->width(), 128);
        ASSERT_EQ(t->height(), 128);
        // Column 30 lies on the bar but well clear of the centre dot, whose ring reaches only from
        // 58 to 70.
        EXPECT_EQ(Column(*t, 30, 59, 69), c.acrossBar);
        // The vertical bar is the same, turned.
        std::string row;
        for (int x = 59; x <= 69; ++x) {
            const Color p = t->GetPixel(x, 30);
            row += p.a == 0.f ? '.' : (p.r == 1.f ? 'W' : 'B');
        }
        EXPECT_EQ(row, c.acrossBar);
        // Bars run from 22 to 106 with no black at their ends.
        EXPECT_EQ(Column(*t, 21, 64, 64), ".");
        // Both ends are included, 42 pixels from the centre: 64 - 42 = 22 and 64 + 42 = 106.
        EXPECT_EQ(Column(*t, 22, 64, 64), "W");
        EXPECT_EQ(Column(*t, 106, 64, 64), "W");
        EXPECT_EQ(Column(*t, 107, 64, 64), ".");
        // Centre: white dot of radius 4 ringed in black to radius 6.
        EXPECT_EQ(Column(*t, 64, 64, 64), "W");
        // Along the diagonal the distances from (64, 64) are about 2.8, 4.2, 5.7 and 7.1, which
        // gives white, black, black and empty against the radii 4 and 6. At thickness 3 the point
        // (66, 66) also falls on the bars' black outline, so its white shows that the dot wins
        // over the bars.
        EXPECT_EQ(t->GetPixel(66, 66), Color(1, 1, 1, 1));
        EXPECT_EQ(t->GetPixel(67, 67), Color(0, 0, 0, 1));
        EXPECT_EQ(t->GetPixel(68, 68), Color(0, 0, 0, 1));
        EXPECT_EQ(t->GetPixel(69, 69), Color(0, 0, 0, 0));
        EXPECT_EQ(t->GetPixel(0, 0), Color(0, 0, 0, 0));
        // Equal versions mean no pixel was written after the last apply.
        EXPECT_EQ(t->appliedVersion(), t->contentVersion()) << "applied";
    }
}

TEST_F(AimingTest, BuildingMakesACentredImageAndHandsItOver) {
    Build();
    Frames(1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Crosshair mejorado creado y configurado exitosamente"));
    engine::GameObject* c = Crosshair();
    ASSERT_NE(c, nullptr);
    auto* rect = c->GetComponent<engine::RectTransform>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->sizeDelta(), Vector2(80, 80));
    EXPECT_EQ(rect->anchorMin(), Vector2(0.5f, 0.5f));
    EXPECT_EQ(rect->anchorMax(), Vector2(0.5f, 0.5f));
    EXPECT_EQ(rect->pivot(), Vector2(0.5f, 0.5f));
    auto* image = c->GetComponent<engine::Image>();
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->sprite, nullptr);
    // The sprite takes in the whole 128 pixel texture, which the 80 by 80 rectangle then draws
    // smaller.
    EXPECT_EQ(image->sprite->rect(), engine::Rect(0, 0, 128, 128));
    EXPECT_EQ(image->sprite->normalizedPivot(), Vector2(0.5f, 0.5f));
    // No ball has been announced, so the controller has not tinted the image and it still has the
    // builder's colour.
    EXPECT_EQ(image->color, Color(1, 1, 1, 1));
}

// The inspector offers the build as "Create Crosshair", next to the component's fields.
TEST_F(AimingTest, TheInspectorOffersCreateCrosshairAndItBuildsOne) {
    const engine::TypeInfo* t = engine::TypeRegistry::Instance().Find("SimpleCrosshairCreator");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->actions.size(), 1u);
    const engine::ActionInfo* create = t->FindAction("Create Crosshair");
    ASSERT_NE(create, nullptr);
    // Actions are looked up by their label, space included, and not by the method's name.
    EXPECT_EQ(t->FindAction("CreateCrosshair"), nullptr);

    Build();
    // Without this the first frame would already build a crosshair, and the action could not be
    // seen to make one.
    EXPECT_TRUE(engine::SetFieldByName(*builder, "setupOnStart", false));
    Frames(1);
    ASSERT_EQ(Crosshair(), nullptr);
    create->run(*builder);
    ASSERT_NE(Crosshair(), nullptr);
    EXPECT_NE(CrosshairImage(), nullptr);
    EXPECT_EQ(log.Count("Crosshair mejorado creado y configurado exitosamente"), 1u);
}

TEST_F(AimingTest, BuildingAgainReplacesTheCrosshairWholeAndKeepsTheFixedPoint) {
    engine::Screen::SetSize(800, 600);
    Build();
    Frames(1);
    engine::GameObject* first = Crosshair();
    // The reference turns false once its object is destroyed, while the raw pointer cannot tell
    // and must not be used after the rebuild.
    const engine::Ref<engine::GameObject> firstRef(first);
    // Move the point so the old crosshair sits off centre.
    aim->SetCrosshairPosition({500, 300});
    // At 800 by 600 the centre is (400, 300), so the screen point (500, 300) lies 100 to the right
    // of it on the canvas.
    EXPECT_EQ(first->transform()->localPosition(), Vector3(100, 0, 0));
    builder->CreateCrosshair();
    EXPECT_FALSE(firstRef) << "the old one is destroyed at once";
    int named = 0;
    for (engine::Transform* t : aim->transform()->children())
        if (t->IsAlive() && t->gameObject()->name() == "Crosshair") ++named;
    // Counting the live children by name catches an old crosshair left beside the new one, which a
    // lookup by name could miss.
    EXPECT_EQ(named, 1);
    engine::GameObject* second = Crosshair();
    EXPECT_EQ(second->transform()->localPosition(), Vector3(0, 0, 0)) << "nothing places it again";
    // The aim point belongs to the controller and not to the image, so replacing the image leaves
    // it as it was.
    EXPECT_EQ(aim->GetCrosshairScreenPosition(), Vector2(500, 300));
    // The controller now drives the new one.
    Announce(BallState::PreTossed);
    Frames(1);
    EXPECT_TRUE(second->activeSelf());
}

TEST_F(AimingTest, AResizedWindowGradesFromItsNewCentre) {
    Build();
    Frames(1);
    engine::Screen::SetSize(640, 360);
    // The controller follows the new size during a frame, not at the moment the size is set.
    Frames(1);
    EXPECT_EQ(aim->GetCrosshairScreenPosition(), Vector2(320, 180));
    engine::Vector2 lo, hi;
    ASSERT_TRUE(Crosshair()->GetComponent<engine::RectTransform>()->PixelCorners(lo, hi));
    // The midpoint of the drawn corners is compared with the grading point, since the two could
    // drift apart if only one of them followed the resize.
    EXPECT_EQ((lo + hi) * 0.5f, Vector2(320, 180)) << "drawn where it grades";
    // A place given on purpose is kept through a resize.
    aim->SetCrosshairPosition({100, 100});
    engine::Screen::SetSize(800, 600);
    Frames(1);
    // The new centre would be (400, 300), so an aim point that still followed the window would
    // show here.
    EXPECT_EQ(aim->GetCrosshairScreenPosition(), Vector2(100, 100));
}

TEST_F(AimingTest, ABuilderAloneAddsAControllerThatReportsWhatItLacks) {
    auto s = std::make_unique<engine::Scene>(&engine, "Bare");
    auto* go = s->CreateGameObject("Builder");
    go->AddComponent<engine::RectTransform>();
    go->AddComponent<SimpleCrosshairCreator>();
    engine.ActivateScene(std::move(s));
    Frames(3);
    auto* added = go->GetComponent<AimingController>();
    // The test adds only the builder, so a controller on this object can only have come from it.
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "ballStateSignal"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "canvas"));
    EXPECT_FALSE(log.Contains("Crosshair posición fija"));
    EXPECT_EQ(added->GetDistanceFromCrosshair(), 0.f);
    // Names the controller lacks are refused.
    EXPECT_FALSE(engine::SetFieldByName(*added, "crosshairSprite", engine::Ref<engine::Image>()));
}

// ---- order at the first frame ---------------------------------------------------------------

TEST_F(AimingTest, TheBuilderRunsFirstSoTheControllerPlacesItsCrosshair) {
    Build();
    Frames(1);
    const auto texts = log.Texts();
    // The list's size stands for "not found", so a missing message fails its own assertion below
    // before the order is compared.
    std::size_t built = texts.size(), placed = texts.size();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i] == "Crosshair mejorado creado y configurado exitosamente") built = i;
        if (texts[i].rfind("Crosshair posición fija establecida en: Screen(", 0) == 0) placed = i;
    }
    ASSERT_LT(built, texts.size());
    ASSERT_LT(placed, texts.size());
    EXPECT_LT(built, placed);
    const Vector2 centre(engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f);
    // The screen's centre corresponds to (0, 0) on the canvas, because the crosshair is anchored
    // at the middle.
    EXPECT_EQ(texts[placed], "Crosshair posición fija establecida en: Screen(" + engine::ToString(centre) + "), Canvas(" +
                                 engine::ToString(Vector2(0, 0)) + ")");
    EXPECT_FALSE(Crosshair()->activeSelf());
}

// ---- the read-out -------------------------------------------------------------------------

TEST_F(AimingTest, TheReadOutShowsTheWordAndThePercentage) {
    Build();
    auto* readout = scene().CreateGameObject("Readout");
    auto* accuracy = scene().CreateGameObject("Accuracy")->AddComponent<engine::Text>();
    auto* force = scene().CreateGameObject("Force")->AddComponent<engine::Text>();
    auto* slider = scene().CreateGameObject("Slider")->AddComponent<engine::Slider>();
    // The slider's range is set to the multiplier's own limits, so its value can be compared with
    // the multiplier directly.
    slider->SetMinValue(0.3f);
    slider->SetMaxValue(2.f);
    auto* ui = readout->AddComponent<AimingUI>();
    ASSERT_TRUE(engine::SetFieldByName(*ui, "accuracyText", engine::Ref<engine::Text>(accuracy)));
    ASSERT_TRUE(engine::SetFieldByName(*ui, "forceMultiplierText", engine::Ref<engine::Text>(force)));
    ASSERT_TRUE(engine::SetFieldByName(*ui, "accuracySlider", engine::Ref<engine::Slider>(slider)));
    Frames(1);
    // No ball has been announced yet, so the distance is 0 and the read-out shows the best grade.
    EXPECT_EQ(accuracy->text(), "Precisión: PERFECTO");
    EXPECT_EQ(force->text(), "Fuerza: 200%");
    Announce(BallState::Hovering);  // hidden crosshair: the read-out still runs
    PlaceBallAtOffset(100.f);
    Frames(1);
    EXPECT_EQ(accuracy->text(), "Precisión: BUENO");
    EXPECT_EQ(force->text(), "Fuerza: 115%");
    EXPECT_NEAR(slider->value(), 1.15f, 1e-5f);
    // Through every zone and back: the read-out grades what the controller grades, to the bit.
    // Steps of a fraction of a pixel move the multiplier by less than a percent, or just across one.
    for (float offset : {0.f, 80.f, 80.5f, 120.f, 121.f, 150.f, 200.f, 200.5f, 260.f, 150.f, 10.f, 100.f, 100.2f, 100.45f,
                         100.7f, 101.f, 100.9f, 100.f}) {
        SCOPED_TRACE(offset);
        PlaceBallAtOffset(offset);
        Frames(1);
        const float multiplier = aim->GetForceMultiplier();
        EXPECT_EQ(accuracy->text(), "Precisión: " + aim->GetAccuracyLevel());
        // One pixel is worth 0.85 percent, so small moves may leave the text alone: 100 pixels
        // gives 115 and 100.45 about 114.6, both shown as 115%, while 100.7 gives about 114.4 and
        // shows 114%.
        EXPECT_EQ(force->text(), "Fuerza: " + engine::FormatPercent(multiplier, 0));
        // The slider has to follow each change of the multiplier, even when the rounded percentage
        // stays the same; comparing the bits allows no tolerance.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(slider->value()), std::bit_cast<std::uint32_t>(multiplier));
    }
}

TEST_F(AimingTest, AReadOutWithoutAControllerSaysSoOnce) {
    engine.NewScene("Empty");
    auto* text = scene().CreateGameObject("Accuracy")->AddComponent<engine::Text>();
    // The dash is a marker: if it is still there at the end, the read-out wrote nothing without a
    // controller.
    text->SetText("-");
    auto* ui = scene().CreateGameObject("Readout")->AddComponent<AimingUI>();
    ASSERT_TRUE(engine::SetFieldByName(*ui, "accuracyText", engine::Ref<engine::Text>(text)));
    Frames(3);
    EXPECT_EQ(log.Count("No se encontró AimingSystem en la escena"), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "No se encontró AimingSystem en la escena"));
    EXPECT_EQ(text->text(), "-");
}

// ---- gizmos ---------------------------------------------------------------------------------

TEST_F(AimingTest, GizmosMarkTheAimPointOnlyWithACameraAndAPlacedCrosshair) {
    Build({.camera = false});
    Frames(1);
    engine::Gizmos none;
    // The gizmos go into a local recorder, so the test can draw at any moment and look at the
    // calls without rendering.
    aim->OnDrawGizmos(none);
    EXPECT_TRUE(none.Calls().empty());

    // No frame runs between this Build and the next draw, so the crosshair is not placed although
    // the camera exists.
    Build();
    engine::Gizmos early;
    aim->OnDrawGizmos(early);
    EXPECT_TRUE(early.Calls().empty()) << "not placed yet";
    Frames(1);
    engine::Gizmos g;
    aim->OnDrawGizmos(g);
    // The checks below go by position, with the sphere drawn first and the line second, so the
    // count must be right before they are indexed.
    ASSERT_EQ(g.Calls().size(), 2u);
    const auto& sphere = g.Calls()[0];
    EXPECT_EQ(sphere.shape, engine::Gizmos::Shape::WireSphere);
    EXPECT_EQ(sphere.color, Color(0, 1, 1, 1));
    EXPECT_FLOAT_EQ(sphere.radius, 0.5f);
    const engine::Ray ray = camera->ScreenPointToRay(Vector3(aim->GetCrosshairScreenPosition(), 0.f));
    EXPECT_LT(engine::Math::Distance(sphere.a, ray.GetPoint(10.f)), 1e-5f) << "10 units along the centre ray";
    // The camera sits at the origin looking along +z, so the ray through the screen's centre keeps
    // x and y at about 0.
    EXPECT_NEAR(sphere.a.x, 0.f, 1e-4f);
    EXPECT_NEAR(sphere.a.y, 0.f, 1e-4f);
    const auto& line = g.Calls()[1];
    EXPECT_EQ(line.shape, engine::Gizmos::Shape::Line);
    EXPECT_EQ(line.color, Color(1, 0.92156863f, 0.015686275f, 1));
    EXPECT_EQ(line.a, camera->transform()->position());
    EXPECT_EQ(line.b, sphere.a);
}

TEST_F(AimingTest, TheControllerLetsGoOfTheChannelWhenDestroyed) {
    Build();
    Frames(1);
    // Destroying the object takes the controller with it, so aim, and the helpers that go through
    // it, must not be used from here on.
    engine::Object::Destroy(aim->gameObject());
    Frames(1);  // freed at the end of this frame
    int heard = 0;
    signal->AddOnBallStateChanged(BallStateSignalScriptable::BallStateChangedHandler::Function(
        this, 0, [&](IBall*, BallState) { ++heard; }));
    Announce(BallState::Tossed);  // a handler left behind would run on freed memory (sanitized build)
    // A listener of the test's own shows that the announcement was really delivered, so the quiet
    // from the destroyed controller is not just a dead channel.
    EXPECT_EQ(heard, 1);
}

}  // namespace
