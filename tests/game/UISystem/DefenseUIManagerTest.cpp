// The throw panel: the four buttons announce their bases, the panel follows the throw-UI channel
// from its first frame on, and the manager's handlers exist exactly while it is enabled.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Scripts/FieldSystem/Scriptables/BasementSignalScriptable.h"
#include "Scripts/UISystem/Managers/DefenseUIManager.h"
#include "Scripts/UISystem/Scriptables/ThrowUIStateSignalScriptable.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "tests/support/EngineFixture.h"

namespace {

using Tarrowind::FieldSystem::Enums::BasementPosition;
using Tarrowind::FieldSystem::Scriptables::BasementSignalScriptable;
using Tarrowind::UISystem::Managers::DefenseUIManager;
using Tarrowind::UISystem::Scriptables::ThrowUIStateSignalScriptable;

// Builds a throw panel by hand and drives the manager only from outside: signals raised on its two
// channel assets, clicks on its buttons, and its enabled flag. SetUp makes the channels, a
// recorder on the base channel and the panel with its buttons; MakeManager then wires a manager to
// them, so a test calls it before raising anything. Results are read back from the panel's active
// flag, the recorded bases and the handler counts. The manager's first frame hides the panel,
// which is why most tests run one frame before they look at it.
class DefenseUIManagerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        throwUI = engine.assets().Create<ThrowUIStateSignalScriptable>("ThrowUI");
        bases = engine.assets().Create<BasementSignalScriptable>("Bases");
        bases->AddOnTryThrowBallToBasement(
            engine::Handler<BasementPosition>::Function(this, 0, [this](BasementPosition b) { announced.push_back(b); }));
        engine.NewScene("Match");
        panel = scene().CreateGameObject("Panel");
        // Creation order fixes the indexes used everywhere below, and MakeManager's field list has
        // to keep the same order. An index is not the enum value: Home sits at index 3 but has the
        // value 0.
        for (const char* name : {"First", "Second", "Third", "Home"})
            buttons.push_back(scene().CreateGameObject(name, panel->transform())->AddComponent<engine::Button>());
    }

    DefenseUIManager* MakeManager(bool withPanel = true) {
        engine::GameObject* go = scene().CreateGameObject("DefenseUI");
        // The object stays inactive while its fields are set, so the manager is not enabled until
        // its channels, panel and buttons are in place.
        go->SetActive(false);
        auto* m = go->AddComponent<DefenseUIManager>();
        Set(*m, "throwUIStateSignal", throwUI);
        Set(*m, "basementSelectSignal", bases);
        // Without the panel only the field stays unset; the panel object itself still exists, so a
        // test can check that it was left alone.
        if (withPanel) Set(*m, "throwButtonsPanel", engine::Ref<engine::GameObject>(panel));
        const char* fields[] = {"throwToFirstButton", "throwToSecondButton", "throwToThirdButton", "throwToHomeButton"};
        for (int i = 0; i < 4; ++i) Set(*m, fields[i], engine::Ref<engine::Button>(buttons[i]));
        go->SetActive(true);
        return m;
    }
    template <class V>
    static void Set(engine::Object& target, const char* field, const V& value) {
        // A fatal assertion returns from this helper only, so the test carries on with the field
        // unset; the field name in the message tells which one failed.
        ASSERT_TRUE(engine::SetFieldByName(target, field, value)) << field;
    }

    ThrowUIStateSignalScriptable* throwUI = nullptr;
    BasementSignalScriptable* bases = nullptr;
    engine::GameObject* panel = nullptr;
    std::vector<engine::Button*> buttons;  // first, second, third, home
    std::vector<BasementPosition> announced;
};

TEST_F(DefenseUIManagerTest, EachButtonAnnouncesItsBase) {
    MakeManager();
    Frames(1);
    panel->SetActive(true);  // the buttons sit on the panel
    struct Case {
        int button;
        BasementPosition base;
        // Pins the number behind the enumerator as well, so reordering the enum fails here even
        // though the names still match.
        int value;
    };
    const Case cases[] = {{0, BasementPosition::First, 1},
                          {1, BasementPosition::Second, 2},
                          {2, BasementPosition::Third, 3},
                          {3, BasementPosition::Home, 0}};
    for (const Case& c : cases) {
        announced.clear();
        buttons[c.button]->Click();
        // Exactly one entry is needed: none would make the index below invalid, and two would mean
        // a doubled listener.
        ASSERT_EQ(announced.size(), 1u) << c.value;
        EXPECT_EQ(announced[0], c.base);
        EXPECT_EQ(static_cast<int>(announced[0]), c.value);
    }
}

TEST_F(DefenseUIManagerTest, ThePanelStartsHiddenAndFollowsTheChannel) {
    MakeManager();
    throwUI->RaiseShow();
    EXPECT_TRUE(panel->activeSelf());
    Frames(1);
    EXPECT_FALSE(panel->activeSelf()) << "a show before the first frame is undone by its hide";
    // Raised twice on purpose: a repeated show or hide must leave the state as it is, not toggle
    // it.
    throwUI->RaiseShow();
    throwUI->RaiseShow();
    EXPECT_TRUE(panel->activeSelf());
    throwUI->RaiseHide();
    throwUI->RaiseHide();
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(DefenseUIManagerTest, WithoutAPanelShowAndHideDoNothing) {
    MakeManager(false);
    Frames(1);
    throwUI->RaiseShow();
    EXPECT_TRUE(panel->activeSelf());
    // The telling step: the panel is active from the start, so only a hide that reached it could
    // change the flag.
    throwUI->RaiseHide();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(DefenseUIManagerTest, HandlersExistExactlyWhileEnabled) {
    // Each count includes one empty handler that is there from the start, so 1 means nobody
    // listens and 2 means the manager does.
    auto channelHandlers = [&] { return std::make_pair(throwUI->OnShowThrowUICount(), throwUI->OnHideThrowUICount()); };
    const auto onlyEmpty = std::make_pair(std::size_t{1}, std::size_t{1});
    const auto one = std::make_pair(std::size_t{2}, std::size_t{2});
    DefenseUIManager* m = MakeManager();
    Frames(1);
    // The second round shows that re-enabling does not pile up: a handler left behind by the first
    // disable would make the count 3 instead of 2.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(channelHandlers(), one);
        m->SetEnabled(false);
        EXPECT_EQ(channelHandlers(), onlyEmpty);
        for (engine::Button* b : buttons) EXPECT_EQ(b->onClick.Count(), 1u) << "only the empty handler";
        throwUI->RaiseShow();
        EXPECT_FALSE(panel->activeSelf()) << "a disabled manager hears nothing";
        m->SetEnabled(true);
    }
    for (engine::Button* b : buttons) EXPECT_EQ(b->onClick.Count(), 2u) << "one listener per button";
    panel->SetActive(true);
    announced.clear();
    for (engine::Button* b : buttons) b->Click();
    EXPECT_EQ(announced, (std::vector<BasementPosition>{BasementPosition::First, BasementPosition::Second,
                                                        BasementPosition::Third, BasementPosition::Home}));
    // The panel was activated directly above, so its hiding proves that the re-enabled manager
    // hears the channel again.
    throwUI->RaiseHide();
    EXPECT_FALSE(panel->activeSelf());

    // Destroyed with the scene: nothing of it left on the shared channel.
    EXPECT_EQ(channelHandlers(), one);
    // The channel belongs to the asset registry and outlives the scene, so a handler left on it
    // would point at a destroyed manager. The panel and buttons went with the old scene and must
    // not be used from here on.
    engine.NewScene("Empty");
    Frames(1);
    EXPECT_EQ(channelHandlers(), onlyEmpty);
}

}  // namespace
