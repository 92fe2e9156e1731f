/*
 * Tests buttons from two sides: by calling Click directly, for listener order, blocked states and
 * loading from scene data, and by sending pointer presses through scripted input to two
 * overlapping buttons on a canvas. Listeners write their name into a list that the tests compare.
 * The pointer fixture fixes the screen size because hits are worked out in pixels, and puts it
 * back afterwards since that size is static.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneLoader.h"
#include "engine/ui/Button.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Button;
using engine::Handler;

class ButtonTest : public testing_support::EngineTest {
protected:
    // Opens a new scene for every button, so a state set by one case cannot reach the next.
    Button* MakeButton() { return engine.NewScene("UI").CreateGameObject("Button")->AddComponent<Button>(); }
    std::vector<std::string> calls;
    // The name is captured by value because the handler runs after this call has returned.
    Handler<> Listener(int tag, std::string name) {
        return Handler<>::Function(this, tag, [this, name] { calls.push_back(name); });
    }
};

TEST_F(ButtonTest, ListenersRunInAddOrderOverASnapshot) {
    Button* b = MakeButton();
    const Handler<> late = Listener(3, "late");
    const Handler<> second = Listener(2, "second");
    // The first click works through first and second as they stood when it began, so neither
    // change made here shows until the next click.
    b->onClick.Add(Handler<>::Function(this, 1, [&] {
        calls.push_back("first");
        b->onClick.Add(late);       // not called by this click
        b->onClick.Remove(second);  // still called by this click
    }));
    b->onClick.Add(second);
    b->Click();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    calls.clear();
    // Here "first" adds late again and removes a handler already gone; again neither affects the
    // click under way.
    b->Click();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
}

TEST_F(ButtonTest, ClickDoesNothingUnlessInteractableAndActive) {
    struct Case {
        const char* what;
        void (*set)(Button&);
    };
    const Case cases[] = {
        {"not interactable", [](Button& b) { b.interactable = false; }},
        {"object inactive", [](Button& b) { b.gameObject()->SetActive(false); }},
        {"component disabled", [](Button& b) { b.SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        Button* b = MakeButton();
        int clicks = 0;
        b->onClick.Add(Handler<>::Function(this, 0, [&] { ++clicks; }));
        // Applied after the listener is added, so a count of 0 means the click was blocked, not
        // that nobody listened.
        c.set(*b);
        b->Click();
        EXPECT_EQ(clicks, 0) << c.what;
    }
}

TEST_F(ButtonTest, InteractableIsSceneData) {
    // Loads false because a fresh button is interactable, so a field the loader ignored would
    // show.
    const auto json = engine::Json::parse(
        R"({"objects": [{"name": "Go", "components": [{"type": "Button", "interactable": false}]}]})");
    std::string error;
    auto s = engine::SceneLoader::LoadJson(engine, json, "B", "B.scene.json", &error);
    ASSERT_TRUE(s) << error;
    engine.ActivateScene(std::move(s));
    Button* b = scene().FindObjectOfType<Button>();
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->interactable);
}

}  // namespace

// ---- pointer hits ------------------------------------------------------------------------------

#include "engine/core/Transform.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/Screen.h"

namespace {

class ButtonHitTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        engine::Screen::SetSize(800, 600);
        auto* canvas = engine.NewScene("UI").CreateGameObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        // Two 100 x 100 buttons at the screen's centre, "Top" later in the scene (drawn over).
        bottom = MakeButton(canvas->transform(), "Bottom", {0, 0});
        // Its centre is 60 right of the other's, giving x 410..510 against 350..450: the two share
        // 410..450.
        top = MakeButton(canvas->transform(), "Top", {60, 0});
    }
    void TearDown() override { engine::Screen::SetSize(engine::Screen::DefaultWidth, engine::Screen::DefaultHeight); }

    Button* MakeButton(engine::Transform* parent, const char* name, engine::Vector2 at) {
        auto* go = scene().CreateGameObject(name, parent);
        auto* r = go->AddComponent<engine::RectTransform>();
        r->SetAnchoredPosition(at);
        auto* b = go->AddComponent<Button>();
        b->onClick.Add(Handler<>::Function(this, 0, [this, name] { clicks.push_back(name); }));
        return b;
    }
    // Press and release fall in separate frames; the move comes before the release in the second,
    // so the release happens at up.
    void Tap(engine::Vector2 down, engine::Vector2 up) {
        engine::ScriptedInput input(engine);
        input.PressPointerAt(down);
        Frames(1);
        input.MovePointer(up);
        input.ReleasePointer();
        Frames(1);
    }

    Button* bottom = nullptr;
    Button* top = nullptr;
    std::vector<std::string> clicks;
};

TEST_F(ButtonHitTest, APressAndReleaseOverTheSameButtonClicksIt) {
    struct Case {
        const char* what;
        engine::Vector2 down, up;
        std::vector<std::string> clicks;
    };
    // Going by x, 360 and 370 are in Bottom alone, 420 is in both and 500 in Top alone; a click
    // needs both ends on the same button.
    const Case cases[] = {
        {"inside the bottom one", {360, 300}, {370, 310}, {"Bottom"}},
        {"the overlap goes to the top one", {420, 300}, {420, 300}, {"Top"}},
        {"released outside", {360, 300}, {100, 100}, {}},
        {"pressed outside, released inside", {100, 100}, {360, 300}, {}},
        {"pressed on one, released on the other", {360, 300}, {500, 300}, {}},
    };
    for (const Case& c : cases) {
        clicks.clear();
        Tap(c.down, c.up);
        EXPECT_EQ(clicks, c.clicks) << c.what;
    }
}

// Frames run before the engine has any input: the input made afterwards still reaches the buttons.
TEST_F(ButtonHitTest, AnInputMadeAfterTheFirstFramesIsRead) {
    Frames(3);
    Tap({360, 300}, {360, 300});
    EXPECT_EQ(clicks, (std::vector<std::string>{"Bottom"}));
}

TEST_F(ButtonHitTest, ANonInteractableButtonLetsTheOneBelowTakeThePress) {
    top->interactable = false;
    Tap({420, 300}, {420, 300});
    EXPECT_EQ(clicks, (std::vector<std::string>{"Bottom"}));
    clicks.clear();
    // Now the only button that could take the press is hidden, and it must not fall back to the
    // one on top.
    bottom->gameObject()->SetActive(false);
    Tap({420, 300}, {420, 300});
    EXPECT_TRUE(clicks.empty());
}

}  // namespace

namespace {

TEST_F(ButtonTest, RemoveAllListenersDropsEveryListenerAndKeepsTheButtonUsable) {
    Button* b = MakeButton();
    b->onClick.Add(Listener(1, "a"));
    b->onClick.Add(Listener(2, "b"));
    // Reuses the owner and tag of "a", so clearing must cope with a repeated listener.
    b->onClick.Add(Listener(1, "a again"));
    b->RemoveAllListeners();
    EXPECT_EQ(b->onClick.Count(), 1u) << "only the empty handler";
    b->Click();
    EXPECT_TRUE(calls.empty());
    b->onClick.Add(Listener(3, "c"));
    b->Click();
    EXPECT_EQ(calls, (std::vector<std::string>{"c"}));
}

}  // namespace
