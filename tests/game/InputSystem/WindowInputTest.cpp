// The window's SDL events as the game hears them: a mouse or finger drag is one swipe of the
// drag's direction and power, a click on a throw button announces its base, and the events SDL
// makes up from the other device change nothing. Arrow keys drive the stick's axes.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "Scripts/FieldSystem/Scriptables/BasementSignalScriptable.h"
#include "Scripts/InputSystem/Scriptables/TouchSignalScriptable.h"
#include "engine/app/SdlInputSource.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/RectTransform.h"
#include "tests/game/Match/MatchScene.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TouchRecorder.h"

namespace {

using engine::Vector2;
using Tarrowind::FieldSystem::Enums::BasementPosition;
using Tarrowind::InputSystem::Scriptables::TouchSignalScriptable;

// The window's size, also used to turn pixel positions into the 0 to 1 range of finger events.
constexpr int W = 640, H = 480;

// The event is zeroed first, so fields not set here hold 0. Passing SDL_TOUCH_MOUSEID as the
// device marks the event as one SDL made from a touch.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
// Finger positions are fractions of the window, not pixels. The default touch device differs from
// SDL_MOUSE_TOUCHID, which marks a touch that SDL made from the mouse.
SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID finger = 1, SDL_TouchID touch = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
// A repeat is the further key-down that arrives while a key is held, not a new press.
SDL_Event Key(Uint32 type, SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

using Recorder = testing_support::TouchRecorder;

// Events go through the whole chain: the source turns them into engine input, the handler in the
// scene reads that input during a frame, and the recorder hears what the handler raises on the
// channel.
class WindowInputTest : public testing_support::EngineTest {
protected:
    WindowInputTest() {
        signal = engine.assets().Create<TouchSignalScriptable>("TouchSignal");
        recorder.SubscribeTo(*signal);
        // Threshold 20 and full-power length 300 are the numbers behind the swipes expected below.
        const engine::Json json = testing_support::TouchHandlerScene(20, 300);
        std::string error;
        auto loaded = engine::SceneLoader::LoadJson(engine, json, "Touch", "Touch.scene.json", &error);
        // A constructor can't use the fatal assertions, so the failure is only recorded and the
        // next line keeps a null scene from being activated.
        EXPECT_NE(loaded, nullptr) << error;
        if (loaded) engine.ActivateScene(std::move(loaded));
        // Window size and pixel size are equal here, so positions map one to one.
        source.SetSurface(W, H, W, H);
    }
    // Each group of events is one frame's.
    void Feed(const std::vector<std::vector<SDL_Event>>& frames) {
        // The source is told that a frame's events are over before the engine steps. An empty
        // group still ends its events and runs a frame.
        for (const auto& events : frames) {
            for (const SDL_Event& e : events) source.Handle(e);
            source.EndEvents();
            Frames(1);
        }
    }

    Recorder recorder;
    TouchSignalScriptable* signal = nullptr;
    engine::SdlInputSource source{engine.Module<engine::InputSystem>()};
};

TEST_F(WindowInputTest, ADragIsOneSwipeAndMadeUpEventsAreDropped) {
    struct Case {
        const char* name;
        std::vector<std::vector<SDL_Event>> frames;
        Vector2 click;
        Vector2 swipe;
    };
    // Window y runs down; the game's runs up.
    const Case cases[] = {
        {"mouse to the right, with the touch SDL makes of it",
         {{MouseButton(SDL_MOUSEBUTTONDOWN, 100, 400), Finger(SDL_FINGERDOWN, 100.f / W, 400.f / H, 0, SDL_MOUSE_TOUCHID)},
          {MouseMotion(180, 400), Finger(SDL_FINGERMOTION, 180.f / W, 400.f / H, 0, SDL_MOUSE_TOUCHID)},
          {MouseButton(SDL_MOUSEBUTTONUP, 250, 400), Finger(SDL_FINGERUP, 250.f / W, 400.f / H, 0, SDL_MOUSE_TOUCHID)}},
         {100, 80},
         {0.5f, 0.f}},
        {"finger upwards, with the mouse SDL makes of it and a second finger",
         {{Finger(SDL_FINGERDOWN, 0.5f, 0.5f), MouseButton(SDL_MOUSEBUTTONDOWN, 320, 240, SDL_TOUCH_MOUSEID)},
          {Finger(SDL_FINGERDOWN, 0.9f, 0.9f, 2), Finger(SDL_FINGERMOTION, 0.9f, 0.1f, 2), Finger(SDL_FINGERUP, 0.9f, 0.1f, 2)},
          {Finger(SDL_FINGERMOTION, 0.5f, 0.4f), MouseMotion(320, 192, SDL_TOUCH_MOUSEID)},
          {Finger(SDL_FINGERUP, 0.5f, 0.5f - 240.f / H), MouseButton(SDL_MOUSEBUTTONUP, 320, 0, SDL_TOUCH_MOUSEID)}},
         {320, 240},
         {0.f, 0.8f}},
        {"right button and a mouse release with no press count for nothing, then a diagonal",
         {{MouseButton(SDL_MOUSEBUTTONUP, 10, 10)},
          {[] { auto e = MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5); e.button.button = SDL_BUTTON_RIGHT; return e; }()},
          {MouseButton(SDL_MOUSEBUTTONDOWN, 300, 300)},
          {MouseButton(SDL_MOUSEBUTTONUP, 300 - 90, 300 + 120)}},
         {300, 180},
         {-0.3f, -0.4f}},
    };
    // First case: window y 400 is 480 - 400 = 80 in the game, and 150 to the right over 300 is
    // 0.5. Second: the finger rises half the height, 240 pixels, so 240 / 300 = 0.8. Third: 90
    // left and 120 down in the window is (-90, -120) in the game, or (-0.3, -0.4).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning an empty recorder keeps the object at its address, so its subscription goes on
        // working for the next case.
        recorder = {};
        Feed(c.frames);
        // An accepted copy from the other device, the second finger or the right button would add
        // to this count.
        ASSERT_EQ(recorder.clicks.size(), 1u);
        EXPECT_EQ(recorder.clicks[0], c.click);
        ASSERT_EQ(recorder.swipes.size(), 1u);
        EXPECT_NEAR(recorder.swipes[0].x, c.swipe.x, 1e-5f);
        EXPECT_NEAR(recorder.swipes[0].y, c.swipe.y, 1e-5f);
        // The drag must leave nothing pressed, or the next case would start in the middle of one.
        EXPECT_FALSE(source.pointerDown());
    }
}

TEST_F(WindowInputTest, HighDensityWindowsMapToPixels) {
    // The window is 320 by 240 units over 640 by 480 pixels, so positions double: (50, 200)
    // becomes (100, 400), which is (100, 80) with y running up. The drag of 75 units is 150
    // pixels, again half power.
    source.SetSurface(W / 2, H / 2, W, H);
    Feed({{MouseButton(SDL_MOUSEBUTTONDOWN, 50, 200)}, {MouseButton(SDL_MOUSEBUTTONUP, 125, 200)}});
    ASSERT_EQ(recorder.clicks.size(), 1u);
    EXPECT_EQ(recorder.clicks[0], Vector2(100, 80));
    ASSERT_EQ(recorder.swipes.size(), 1u);
    EXPECT_NEAR(recorder.swipes[0].x, 0.5f, 1e-5f);
}

TEST_F(WindowInputTest, KeysDriveTheAxesAndLeaveThemAloneWhenIdle) {
    auto axes = [] { return Vector2(engine::Input::GetAxis("Horizontal"), engine::Input::GetAxis("Vertical")); };
    Feed({{Key(SDL_KEYDOWN, SDL_SCANCODE_RIGHT)}});
    EXPECT_EQ(axes(), Vector2(1, 0));
    // Right and up together are scaled to length 1, so each axis is 1 / √2, about 0.7071. The
    // repeated key-down must not add to the axis.
    Feed({{Key(SDL_KEYDOWN, SDL_SCANCODE_W), Key(SDL_KEYDOWN, SDL_SCANCODE_W, true)}});
    EXPECT_NEAR(axes().x, 0.7071f, 1e-4f);
    EXPECT_NEAR(axes().y, 0.7071f, 1e-4f);
    // W is still held from the step before, so once left and right cancel, up returns to the full
    // 1.
    Feed({{Key(SDL_KEYDOWN, SDL_SCANCODE_A)}});
    EXPECT_EQ(axes(), Vector2(0, 1)) << "left and right cancel";
    Feed({{Key(SDL_KEYUP, SDL_SCANCODE_RIGHT), Key(SDL_KEYUP, SDL_SCANCODE_A), Key(SDL_KEYUP, SDL_SCANCODE_W)}});
    EXPECT_EQ(axes(), Vector2(0, 0)) << "exactly 0 when let go";
    // Idle keys write nothing: another source of the same axes (the stick) passes through.
    engine::ScriptedInput(engine).SetAxis("Horizontal", -0.25f);
    // Neither a frame without events nor one with only mouse motion may overwrite the value set
    // from outside.
    Feed({{}, {MouseMotion(10, 10)}});
    EXPECT_EQ(axes(), Vector2(-0.25f, 0));
    // Keys held when the window loses focus are let go.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // No key-up is sent for the down arrow, so only the loss of focus can bring the axis back to
    // 0.
    Feed({{Key(SDL_KEYDOWN, SDL_SCANCODE_DOWN)}, {focus}});
    EXPECT_EQ(axes(), Vector2(0, 0));
}

struct BaseRecorder {
    std::vector<BasementPosition> bases;
    void OnBase(BasementPosition b) { bases.push_back(b); }
};

class WindowThrowButtonTest : public match_test::MatchScene {};

TEST_F(WindowThrowButtonTest, AClickOnAThrowButtonAnnouncesItsBaseOnce) {
    // The canvas is laid out for this size, which the source's surface repeats below, so a
    // button's pixel corners are also positions in the window.
    engine::Screen::SetSize(1280, 720);
    Load();
    auto* channel = engine.assets().Get<Tarrowind::FieldSystem::Scriptables::BasementSignalScriptable>("BasementSignal");
    ASSERT_NE(channel, nullptr);
    BaseRecorder rec;
    channel->AddOnTryThrowBallToBasement(&rec, &BaseRecorder::OnBase);
    engine::SdlInputSource source(engine.Module<engine::InputSystem>());
    source.SetSurface(1280, 720, 1280, 720);
    Frames(2);  // past the panel manager's start, which hides the panel
    // The panel is opened by hand, since no play is under way that would show it.
    scene().Find("Canvas/DefenseUI/ThrowPanel")->SetActive(true);
    struct Case {
        const char* button;
        BasementPosition base;
        bool finger;
    };
    // One button is clicked with the mouse and the other with a finger, so both ways reach the
    // canvas.
    for (const Case& c : {Case{"ThrowFirst", BasementPosition::First, false}, Case{"ThrowThird", BasementPosition::Third, true}}) {
        SCOPED_TRACE(c.button);
        rec.bases.clear();
        Vector2 lo, hi;
        ASSERT_TRUE(scene().Find(std::string("Canvas/DefenseUI/ThrowPanel/") + c.button)->GetComponent<engine::RectTransform>()->PixelCorners(lo, hi));
        const Vector2 centre = (lo + hi) * 0.5f;
        // The canvas measures y upwards and the window downwards: a centre at y 100 is window y
        // 620, or 1 - 100 / 720 as a finger position.
        const int wx = static_cast<int>(centre.x), wy = 720 - static_cast<int>(centre.y);
        const float fx = centre.x / 1280.f, fy = 1.f - centre.y / 720.f;
        std::vector<std::vector<SDL_Event>> frames;
        if (c.finger) {
            // Both pairs hold the real event and the copy SDL would make for the other device, so
            // a button that took both would announce its base twice.
            frames = {{Finger(SDL_FINGERDOWN, fx, fy), MouseButton(SDL_MOUSEBUTTONDOWN, wx, wy, SDL_TOUCH_MOUSEID)},
                      {Finger(SDL_FINGERUP, fx, fy), MouseButton(SDL_MOUSEBUTTONUP, wx, wy, SDL_TOUCH_MOUSEID)}};
        } else {
            frames = {{MouseButton(SDL_MOUSEBUTTONDOWN, wx, wy), Finger(SDL_FINGERDOWN, fx, fy, 0, SDL_MOUSE_TOUCHID)},
                      {MouseButton(SDL_MOUSEBUTTONUP, wx, wy), Finger(SDL_FINGERUP, fx, fy, 0, SDL_MOUSE_TOUCHID)}};
        }
        // The same order as in the other fixture: all of a frame's events, the end of events, then
        // the frame.
        for (const auto& events : frames) {
            for (const SDL_Event& e : events) source.Handle(e);
            source.EndEvents();
            Frames(1);
        }
        ASSERT_EQ(rec.bases.size(), 1u);
        EXPECT_EQ(rec.bases[0], c.base);
    }
    // The recorder is a local object, so it is taken off the channel before it goes out of scope.
    channel->RemoveOnTryThrowBallToBasement(&rec, &BaseRecorder::OnBase);
    // The screen size is static and would otherwise carry over to the tests that follow.
    engine::Screen::SetSize(engine::Screen::DefaultWidth, engine::Screen::DefaultHeight);
}

}  // namespace
