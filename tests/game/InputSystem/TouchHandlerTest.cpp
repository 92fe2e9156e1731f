// The touch handler, driven through scripted pointer input: a click at every press, a swipe at
// the release when the drag is long enough, scaled by the full-power length.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/InputSystem/Scriptables/TouchSignalScriptable.h"
#include "Scripts/InputSystem/TouchHandler.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/SceneLoader.h"
#include "engine/input/ScriptedInput.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TouchRecorder.h"

namespace {

using Tarrowind::InputSystem::TouchHandler;
using Tarrowind::InputSystem::Scriptables::TouchSignalScriptable;
using engine::Vector2;

using Recorder = testing_support::TouchRecorder;

class TouchHandlerTest : public testing_support::EngineTest {
protected:
    // The channel is made once under the id "TouchSignal" and the recorder subscribes once, so one
    // recorder hears the handlers of all the scenes a test builds.
    TouchHandlerTest() {
        signal = engine.assets().Create<TouchSignalScriptable>("TouchSignal");
        recorder.SubscribeTo(*signal);
    }
    // A fresh scene holding one handler; the previous scene's handler is destroyed with it.
    void Build(float threshold, float maxDistance) {
        const engine::Json scene = testing_support::TouchHandlerScene(threshold, maxDistance);
        std::string error;
        auto loaded = engine::SceneLoader::LoadJson(engine, scene, "Touch", "Touch.scene.json", &error);
        // A fatal assertion leaves only this helper, so a scene that fails to load is reported
        // here and never activated.
        ASSERT_NE(loaded, nullptr) << error;
        engine.ActivateScene(std::move(loaded));
    }
    // The press has a frame of its own, so it is handled before the release. The move comes before
    // the release within one frame, so the pointer already stands at the end point when it is let
    // go.
    void Drag(Vector2 from, Vector2 to) {
        input.PressPointerAt(from);
        Frames(1);
        input.MovePointer(to);
        input.ReleasePointer();
        Frames(1);
    }

    Recorder recorder;
    TouchSignalScriptable* signal = nullptr;
    engine::ScriptedInput input{engine};
};

// The expected swipe is the drag divided by the full-power length, with its own length capped at
// 1. A drag exactly as long as the threshold still counts.
TEST_F(TouchHandlerTest, SwipeThresholdAndPower) {
    struct Case {
        const char* name;
        float threshold, maxDistance;
        Vector2 from, to;
        std::optional<Vector2> swipe;
    };
    // In the diagonal case the drag (-90, -120) is 150 long; 150 / 300 gives power 0.5 along
    // (-0.6, -0.8), hence (-0.3, -0.4). With a full-power length of 0, (30, 40) still gives its
    // unit direction (0.6, 0.8).
    const Case cases[] = {
        {"just short of the threshold", 20, 300, {100, 100}, {119.9f, 100}, std::nullopt},
        {"exactly the threshold", 20, 300, {100, 100}, {120, 100}, Vector2(20.f / 300.f, 0)},
        {"half power to the right", 20, 300, {100, 100}, {250, 100}, Vector2(0.5f, 0)},
        {"beyond full power, up", 20, 300, {100, 100}, {100, 700}, Vector2(0, 1)},
        {"diagonal", 20, 300, {0, 0}, {-90, -120}, Vector2(-0.3f, -0.4f)},
        {"zero threshold, no movement", 0, 300, {50, 50}, {50, 50}, Vector2(0, 0)},
        {"zero full-power length", 20, 0, {0, 0}, {30, 40}, Vector2(0.6f, 0.8f)},
        {"zero threshold and length, no movement", 0, 0, {10, 10}, {10, 10}, Vector2(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.threshold, c.maxDistance);
        Drag(c.from, c.to);
        ASSERT_EQ(recorder.clicks.size(), 1u);
        // The press point must arrive unchanged, so it is compared exactly, while the swipe has
        // been through a division and gets a tolerance.
        EXPECT_EQ(recorder.clicks[0], c.from);
        if (!c.swipe) {
            EXPECT_TRUE(recorder.swipes.empty());
        } else {
            ASSERT_EQ(recorder.swipes.size(), 1u);
            const Vector2 s = recorder.swipes[0];
            // No movement or a zero full-power length could lead to 0 / 0, and this check names
            // that outcome plainly.
            EXPECT_FALSE(std::isnan(s.x) || std::isnan(s.y));
            EXPECT_NEAR(s.x, c.swipe->x, 1e-5f);
            EXPECT_NEAR(s.y, c.swipe->y, 1e-5f);
        }
        // The recorder outlives each case's scene; without clearing it the next case would count
        // this one's events too.
        recorder.clicks.clear();
        recorder.swipes.clear();
    }
}

TEST_F(TouchHandlerTest, OnlyPressAndReleasePointsCount) {
    Build(20, 300);
    input.PressPointerAt({200, 200});
    Frames(1);
    ASSERT_EQ(recorder.clicks.size(), 1u);  // the click comes at the press, before any release
    // These points lie up to 500 from the press, but the last is only about 11.2 away, which is
    // under the threshold of 20. A handler that summed the path or kept the farthest point would
    // report a swipe.
    for (Vector2 p : {Vector2(400, 200), Vector2(600, 500), Vector2(210, 205)}) {
        input.MovePointer(p);
        Frames(1);
    }
    input.ReleasePointer();
    Frames(1);
    EXPECT_TRUE(recorder.swipes.empty());

    // The next press measures from its own start.
    Drag({210, 205}, {210, 355});
    // Two clicks, because the recorder still holds the one from the first press.
    ASSERT_EQ(recorder.clicks.size(), 2u);
    ASSERT_EQ(recorder.swipes.size(), 1u);
    // 150 upwards out of 300 is half power.
    EXPECT_NEAR(recorder.swipes[0].y, 0.5f, 1e-5f);
}

TEST_F(TouchHandlerTest, StopsListeningWhenDestroyed) {
    Build(20, 300);
    auto* handler = scene().FindObjectOfType<TouchHandler>();
    ASSERT_NE(handler, nullptr);
    engine::Object::Destroy(handler->gameObject());
    // The frame lets the destruction take effect before the next press arrives.
    Frames(1);
    Drag({0, 0}, {300, 0});
    // The recorder is still subscribed to the channel, so a handler that went on listening would
    // be heard here, with a drag long enough for full power.
    EXPECT_TRUE(recorder.clicks.empty());
    EXPECT_TRUE(recorder.swipes.empty());
}

}  // namespace
