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
    Button* MakeButton() { return engine.NewScene("UI").CreateGameObject("Button")->AddComponent<Button>(); }
    std::vector<std::string> calls;
    Handler<> Listener(int tag, std::string name) {
        return Handler<>::Function(this, tag, [this, name] { calls.push_back(name); });
    }
};

TEST_F(ButtonTest, ListenersRunInAddOrderOverASnapshot) {
    Button* b = MakeButton();
    const Handler<> late = Listener(3, "late");
    const Handler<> second = Listener(2, "second");
    b->onClick.Add(Handler<>::Function(this, 1, [&] {
        calls.push_back("first");
        b->onClick.Add(late);       // not called by this click
        b->onClick.Remove(second);  // still called by this click
    }));
    b->onClick.Add(second);
    b->Click();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    calls.clear();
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
        c.set(*b);
        b->Click();
        EXPECT_EQ(clicks, 0) << c.what;
    }
}

TEST_F(ButtonTest, InteractableIsSceneData) {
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
