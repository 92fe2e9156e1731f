// The on-screen stick: drags that start inside it write the two axes, clamped to the unit circle,
// once per frame, and exactly 0 on release; an idle stick leaves other axis sources alone.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/Screen.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Input;
using engine::Joystick;
using engine::Vector2;

// Reads the axes in Update and in LateUpdate of each frame.
class AxisProbe : public engine::Component {
public:
    std::vector<Vector2> updates, lateUpdates;
    void Update() override { updates.push_back(Read()); }
    void LateUpdate() override { lateUpdates.push_back(Read()); }
    static Vector2 Read() { return {Input::GetAxis("Horizontal"), Input::GetAxis("Vertical")}; }
};

class JoystickTest : public testing_support::EngineTest {
protected:
    // An 800 x 600 screen; a 200 x 200 stick at its centre (400, 300): radius 100 pixels.
    void SetUp() override {
        engine::Screen::SetSize(800, 600);
        auto* canvas = engine.NewScene("UI").CreateGameObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        auto* go = scene().CreateGameObject("Stick", canvas->transform());
        go->AddComponent<engine::RectTransform>()->SetSizeDelta({200, 200});
        stick = go->AddComponent<Joystick>();
        auto* knob = scene().CreateGameObject("Knob", go->transform());
        stick->handle = knob->AddComponent<engine::RectTransform>();
        probe = scene().CreateGameObject("Probe")->AddComponent<AxisProbe>();
    }
    void TearDown() override { engine::Screen::SetSize(engine::Screen::DefaultWidth, engine::Screen::DefaultHeight); }

    engine::ScriptedInput input{engine};
    Joystick* stick = nullptr;
    AxisProbe* probe = nullptr;
};

TEST_F(JoystickTest, ADragGivesTheOffsetOverTheRadiusClampedToTheCircle) {
    struct Case {
        const char* what;
        Vector2 to;
        Vector2 axes;
    };
    const float d = 0.70710678f;
    const Case cases[] = {
        {"centre", {400, 300}, {0, 0}},
        {"half right", {450, 300}, {0.5f, 0}},
        {"down and left", {370, 260}, {-0.3f, -0.4f}},
        {"on the rim", {400, 400}, {0, 1}},
        {"corner of the area, clamped", {500, 400}, {d, d}},
        {"dragged out of the area, clamped", {400, 0}, {0, -1}},
        {"far out diagonally", {1000, 900}, {d, d}},
    };
    input.PressPointerAt({410, 310});
    Frames(1);
    ASSERT_TRUE(stick->dragging());
    for (const Case& c : cases) {
        input.MovePointer(c.to);
        Frames(1);
        EXPECT_NEAR(Input::GetAxis("Horizontal"), c.axes.x, 1e-5f) << c.what;
        EXPECT_NEAR(Input::GetAxis("Vertical"), c.axes.y, 1e-5f) << c.what;
        EXPECT_LE(engine::Math::Magnitude(stick->value()), 1.f + 1e-6f) << c.what;
        // The same value for every reader of the frame.
        EXPECT_EQ(probe->updates.back(), probe->lateUpdates.back()) << c.what;
        EXPECT_EQ(probe->updates.back(), stick->value()) << c.what;
    }
    // The knob follows: (d, d) times the 100-pixel radius.
    EXPECT_NEAR(stick->handle->anchoredPosition().x, 100 * d, 1e-3f);
}

TEST_F(JoystickTest, ReleaseWritesExactlyZeroAtOnce) {
    input.PressPointerAt({480, 330});
    Frames(1);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.8f, 1e-5f);
    input.ReleasePointer();
    Frames(1);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.f);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.f);
    EXPECT_EQ(probe->updates.back(), Vector2(0, 0)) << "no easing back over several frames";
    EXPECT_FALSE(stick->dragging());
    EXPECT_EQ(stick->handle->anchoredPosition(), Vector2(0, 0));

    // A tap within one frame ends at 0 too.
    input.PressPointerAt({450, 300});
    input.ReleasePointer();
    Frames(1);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.f);
}

TEST_F(JoystickTest, OnlyAPressThatBeginsInsideStartsADrag) {
    struct Case {
        const char* what;
        void (*prepare)(Joystick&);
        Vector2 pressAt;
    };
    const Case cases[] = {
        {"press outside the area", [](Joystick&) {}, {700, 300}},
        {"stick hidden", [](Joystick& j) { j.gameObject()->SetActive(false); }, {400, 300}},
        {"stick disabled", [](Joystick& j) { j.SetEnabled(false); }, {400, 300}},
    };
    for (const Case& c : cases) {
        c.prepare(*stick);
        input.SetAxis("Horizontal", 0.25f);  // another source of the axis
        input.PressPointerAt(c.pressAt);
        Frames(1);
        input.MovePointer({450, 300});  // into the area while held
        Frames(1);
        EXPECT_FALSE(stick->dragging()) << c.what;
        EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.25f) << c.what << ": an idle stick writes nothing";
        input.ReleasePointer();
        Frames(1);
        EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.25f) << c.what;
        stick->gameObject()->SetActive(true);
        stick->SetEnabled(true);
    }
}

TEST_F(JoystickTest, HidingTheStickMidDragLetsGo) {
    input.PressPointerAt({400, 360});
    Frames(1);
    EXPECT_NEAR(Input::GetAxis("Vertical"), 0.6f, 1e-5f);
    stick->gameObject()->SetActive(false);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.f);
    EXPECT_FALSE(stick->dragging());
    // Shown again while the pointer is still held: no drag until a new press inside.
    stick->gameObject()->SetActive(true);
    input.MovePointer({450, 300});
    Frames(1);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.f);
}

}  // namespace
