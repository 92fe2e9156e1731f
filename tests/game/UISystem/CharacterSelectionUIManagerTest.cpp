// The character selection: the cards and their effects, the start button, and what start writes
// into the two team settings.
#include <tuple>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "Scripts/CharacterSystem/Controllers/Interfaces/CharacterControllerType.h"
#include "Scripts/CharacterSystem/Scriptables/CharacterStatsScriptable.h"
#include "Scripts/GameSystem/Scriptables/TeamSettingScriptable.h"
#include "Scripts/UISystem/Managers/CharacterSelectionUIManager.h"
#include "Scripts/UISystem/Views/CharacterSelectorUIView.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Screen.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/FeedbackPlayer.h"
#include "engine/ui/UIEventRegistry.h"
#include "tests/support/EngineFixture.h"

namespace {

using Tarrowind::CharacterSelectionUIManager;
using Tarrowind::CharacterSystem::Controllers::Interfaces::CharacterControllerType;
using Tarrowind::CharacterSystem::Scriptables::CharacterStatsScriptable;
using Tarrowind::GameSystem::Scriptables::TeamSettingScriptable;
using Tarrowind::UISystem::Views::CharacterSelectorUIView;

// A listener of the screen's start-up event: what it saw when it ran.
class StartUpProbe : public engine::Component {
public:
    // Called by name through the manager's onInit list, not by the test itself.
    void Look();
    // Static because the scene loader builds the component and a new scene brings a new one; the
    // test reads the results without needing the instance.
    static inline int calls = 0;
    // Both flags start at the value the test rejects, so a Look that never ran cannot pass for a
    // good result.
    static inline bool startWasUsable = true;
    static inline bool cardWasConfigured = true;
};
// The two registrations let the scene JSON find the type and its method by their names.
ENGINE_REGISTER_TYPE(StartUpProbe);
UI_EVENT_METHOD(StartUpProbe, Look);

void StartUpProbe::Look() {
    ++calls;
    engine::Scene& s = *gameObject()->scene();
    // Must be read before the card is selected below, since a selection that reaches the manager
    // would change this flag.
    startWasUsable = s.Find("Canvas/Start")->GetComponent<engine::Button>()->interactable;
    // A configured card would call the manager back, which makes start usable.
    s.Find("Canvas/CardOne")->GetComponent<CharacterSelectorUIView>()->SelectThisCharacter();
    // The start button serves as the witness here: if it is still locked after the selection, the
    // card had no link to the manager yet.
    cardWasConfigured = s.Find("Canvas/Start")->GetComponent<engine::Button>()->interactable;
}

// Two 200 x 300 cards left and right of the centre of an 800 x 600 screen; start below them.
std::string Card(const char* name, int x, const char* stats) {
    // The full path is needed because the object references in the JSON are looked up from the
    // scene's root, even when a card refers to itself.
    const std::string path = std::string("Canvas/") + name;
    // Placeholders: 0 is the name, 1 the x offset, 2 the stats reference or a bare null, 3 the
    // card's path; doubled braces come out as single ones. The pointer events call the view's
    // methods, so hovering and tapping take the same way as the direct calls in the tests. With x
    // = -150 the card's centre is at 400 - 150 = 250, and half its width of 200 on each side gives
    // 150 to 350.
    return fmt::format(R"({{"name": "{0}", "components": [
        {{"type": "RectTransform", "sizeDelta": [200, 300], "anchoredPosition": [{1}, 0]}}, {{"type": "Image"}},
        {{"type": "CharacterSelectorUIView", "characterStats": {2}, "selectedFeedback": {{"object": "{3}/Selected"}},
          "unSelectedFeedback": {{"object": "{3}/UnSelected"}}}},
        {{"type": "PointerEvents",
          "onPointerClick": [{{"object": "{3}", "component": "CharacterSelectorUIView", "method": "SelectThisCharacter"}}],
          "onPointerEnter": [{{"object": "{3}", "component": "CharacterSelectorUIView", "method": "PlaySelectedEffect"}}],
          "onPointerExit": [{{"object": "{3}", "component": "CharacterSelectorUIView", "method": "PlayUnSelectedEffect"}}]}}],
      "children": [
        {{"name": "Selected", "components": [{{"type": "FeedbackPlayer", "effects": [
          {{"effect": "ScalePunch", "target": {{"object": "{3}"}}, "duration": 0.5}}]}}]}},
        {{"name": "UnSelected", "components": [{{"type": "FeedbackPlayer", "effects": [
          {{"effect": "Fade", "target": {{"object": "{3}"}}, "duration": 0.5, "alpha": 0.5}}]}}]}}]}})",
                       name, x, stats ? fmt::format(R"({{"asset": "{}"}})", stats) : "null", path);
}

class CharacterSelectionTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        // The pointer positions used in the tests hold only for this screen size.
        engine::Screen::SetSize(800, 600);
        auto& assets = engine.assets();
        ana = assets.Create<CharacterStatsScriptable>("Ana");
        ana->characterName = "Ana";
        beto = assets.Create<CharacterStatsScriptable>("Beto");
        beto->characterName = "Beto";
        unnamed = assets.Create<CharacterStatsScriptable>("Unnamed");  // keeps "New Player"
        teamA = assets.Create<TeamSettingScriptable>("TeamA");
        teamB = assets.Create<TeamSettingScriptable>("TeamB");
        // Stands in for loading from disk: it notes the requested name and returns an empty scene,
        // so the match's own data is not needed.
        engine.SetSceneLoader([this](engine::Engine& e, const std::string& name) {
            loaded.push_back(name);
            return std::make_unique<engine::Scene>(&e, name);
        });
        // Static, so it would otherwise carry over from an earlier test in the same process.
        StartUpProbe::calls = 0;
    }
    // The screen size is shared by the whole process and must be put back for the tests that
    // follow.
    void TearDown() override { engine::Screen::SetSize(engine::Screen::DefaultWidth, engine::Screen::DefaultHeight); }

    // The probe object is in the scene either way; the flag only decides whether onInit lists its
    // method. Start is anchored 250 below the centre, at y = 300 - 250 = 50.
    static std::string SceneJson(const char* cardOne, const char* cardTwo, bool probe) {
        return fmt::format(R"({{"objects": [
          {{"name": "Canvas", "components": [{{"type": "Canvas"}}], "children": [{}, {},
            {{"name": "Start", "components": [{{"type": "RectTransform", "anchoredPosition": [0, -250]}}, {{"type": "Button"}}]}}]}},
          {{"name": "Probe", "components": [{{"type": "StartUpProbe"}}]}},
          {{"name": "Selection", "components": [{{"type": "CharacterSelectionUIManager", "sceneToLoad": "Match",
            "teamA": {{"asset": "TeamA"}}, "teamB": {{"asset": "TeamB"}},
            "characterOneView": {{"object": "Canvas/CardOne"}}, "characterTwoView": {{"object": "Canvas/CardTwo"}},
            "startButton": {{"object": "Canvas/Start"}}, "onInit": [{}]}}]}}]}})",
                                             Card("CardOne", -150, cardOne), Card("CardTwo", 150, cardTwo),
                                             probe ? R"({"object": "Probe", "component": "StartUpProbe", "method": "Look"})" : "");
    }
    // Can be called repeatedly within a test, as the case tables do: each call activates a new
    // scene in place of the last. A failed ASSERT leaves only this function, not the test that
    // called it.
    void Load(const char* cardOne = "Ana", const char* cardTwo = "Beto", bool probe = false) {
        std::string error;
        auto s = engine::SceneLoader::LoadJson(engine, engine::Json::parse(SceneJson(cardOne, cardTwo, probe)),
                                               "CharacterSelection", "CharacterSelection.scene.json", &error);
        ASSERT_TRUE(s) << error;
        engine.ActivateScene(std::move(s));
        // Cards and start point into the active scene, so they must be fetched again after every
        // activation.
        cards = {View("Canvas/CardOne"), View("Canvas/CardTwo")};
        start = scene().Find("Canvas/Start")->GetComponent<engine::Button>();
        // The manager does its start-up in this frame: it locks the start button, fires onInit and
        // configures the cards. A card selected earlier would not reach it.
        Frames(1);
    }
    // Null when the id is unknown or names an asset of another type.
    CharacterStatsScriptable* Stats(const char* id) { return dynamic_cast<CharacterStatsScriptable*>(engine.assets().Find(id)); }
    CharacterSelectorUIView* View(const char* path) { return scene().Find(path)->GetComponent<CharacterSelectorUIView>(); }
    engine::FeedbackPlayer* Effect(int card, const char* which) {
        return scene().Find(fmt::format("{}/{}", card == 0 ? "Canvas/CardOne" : "Canvas/CardTwo", which))
            ->GetComponent<engine::FeedbackPlayer>();
    }
    // Controller types and names are set to the opposite of what a successful start writes, so a
    // field that was left alone shows up in the checks.
    void SetTeams(CharacterStatsScriptable* a, CharacterStatsScriptable* b) {
        teamA->TeamCharacterStat = a;
        teamA->ControllerType = CharacterControllerType::CPU;
        teamA->TeamName = "old A";
        teamB->TeamCharacterStat = b;
        teamB->ControllerType = CharacterControllerType::Human;
        teamB->TeamName = "old B";
    }

    CharacterStatsScriptable* ana = nullptr;
    CharacterStatsScriptable* beto = nullptr;
    CharacterStatsScriptable* unnamed = nullptr;
    TeamSettingScriptable* teamA = nullptr;
    TeamSettingScriptable* teamB = nullptr;
    std::vector<CharacterSelectorUIView*> cards;
    engine::Button* start = nullptr;
    std::vector<std::string> loaded;
};

// Team A gets the chosen character. Team B gets what team A held before, or keeps its own if the
// choice is what team A already had.
TEST_F(CharacterSelectionTest, StartGivesTeamATheChosenCharacterAndTeamBTheOther) {
    struct Case {
        const char* what;
        const char* a;         // what the two settings hold before
        const char* b;
        const char* cards[2];  // the cards' characters
        int card;              // the card chosen
        const char* wantA;
        const char* wantB;
        const char* nameA;
        const char* nameB;
    };
    // The sixth row shows that team B's character comes from the settings and not from the cards:
    // both teams held Ana and Ana is chosen, so team B stays with Ana although the other card
    // shows Beto. In the fifth row Beto is chosen, so team B takes Ana from team A.
    const Case cases[] = {
        {"team A's character chosen", "Ana", "Beto", {"Ana", "Beto"}, 0, "Ana", "Beto", "[Tú] Ana", "[CPU] Beto"},
        {"team B's character chosen", "Ana", "Beto", {"Ana", "Beto"}, 1, "Beto", "Ana", "[Tú] Beto", "[CPU] Ana"},
        {"swapped before, team B's chosen", "Beto", "Ana", {"Ana", "Beto"}, 0, "Ana", "Beto", "[Tú] Ana", "[CPU] Beto"},
        {"swapped before, team A's chosen", "Beto", "Ana", {"Ana", "Beto"}, 1, "Beto", "Ana", "[Tú] Beto", "[CPU] Ana"},
        {"both held one, the other chosen", "Ana", "Ana", {"Ana", "Beto"}, 1, "Beto", "Ana", "[Tú] Beto", "[CPU] Ana"},
        {"both held one, it chosen", "Ana", "Ana", {"Ana", "Beto"}, 0, "Ana", "Ana", "[Tú] Ana", "[CPU] Ana"},
        {"a default name follows the prefix", "Beto", "Unnamed", {"Beto", "Unnamed"}, 1, "Unnamed", "Beto",
         "[Tú] New Player", "[CPU] Beto"},
    };
    for (const Case& c : cases) {
        // The cases share one engine, and the final check wants exactly one load per case.
        loaded.clear();
        SetTeams(Stats(c.a), Stats(c.b));
        Load(c.cards[0], c.cards[1]);
        EXPECT_FALSE(start->interactable) << c.what;
        cards[static_cast<std::size_t>(c.card)]->SelectThisCharacter();
        EXPECT_TRUE(start->interactable) << c.what;
        start->Click();
        EXPECT_EQ(teamA->TeamCharacterStat, Stats(c.wantA)) << c.what;
        EXPECT_EQ(teamA->ControllerType, CharacterControllerType::Human) << c.what;
        EXPECT_EQ(teamA->TeamName, c.nameA) << c.what;
        EXPECT_EQ(teamB->TeamCharacterStat, Stats(c.wantB)) << c.what;
        EXPECT_EQ(teamB->ControllerType, CharacterControllerType::CPU) << c.what;
        EXPECT_EQ(teamB->TeamName, c.nameB) << c.what;
        // Click only requests the scene; the load happens in the next frame.
        Frames(1);
        EXPECT_EQ(loaded, (std::vector<std::string>{"Match"})) << c.what;
    }
    EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty());
}

TEST_F(CharacterSelectionTest, ChoosingOneCardThenTheOtherMovesTheFlagAndTheEffects) {
    SetTeams(ana, beto);
    Load();
    cards[0]->SelectThisCharacter();
    EXPECT_TRUE(cards[0]->IsSelected());
    EXPECT_FALSE(cards[1]->IsSelected());
    EXPECT_TRUE(Effect(0, "Selected")->isPlaying());
    EXPECT_TRUE(Effect(1, "UnSelected")->isPlaying());
    EXPECT_FALSE(Effect(0, "UnSelected")->isPlaying());
    Frames(60);  // every effect over
    cards[1]->SelectThisCharacter();
    EXPECT_FALSE(cards[0]->IsSelected());
    EXPECT_TRUE(cards[1]->IsSelected());
    EXPECT_TRUE(Effect(1, "Selected")->isPlaying());
    EXPECT_TRUE(Effect(0, "UnSelected")->isPlaying());
    // This holds only because the frames above let the first choice's effect run out; changing the
    // choice is not shown to stop it.
    EXPECT_FALSE(Effect(0, "Selected")->isPlaying());
    EXPECT_FALSE(Effect(1, "UnSelected")->isPlaying());
    EXPECT_TRUE(start->interactable);
    // The unselected preview is only for the card not chosen.
    Frames(60);
    // Card two is the chosen one here, so its call must do nothing, while the same call on card
    // one plays.
    cards[1]->PlayUnSelectedEffect();
    EXPECT_FALSE(Effect(1, "UnSelected")->isPlaying());
    cards[0]->PlayUnSelectedEffect();
    EXPECT_TRUE(Effect(0, "UnSelected")->isPlaying());
    start->Click();
    EXPECT_EQ(teamA->TeamCharacterStat, beto);
}

// Drives the cards through real pointer events, so it also covers the wiring in the JSON that the
// direct calls pass by.
TEST_F(CharacterSelectionTest, ThePointerPreviewsChoosesAndLeavesTheChosenCardLit) {
    SetTeams(ana, beto);
    Load();
    engine::ScriptedInput input(engine);
    struct Step {
        const char* what;
        engine::Vector2 to;
        bool press;
        bool oneSelected, oneUnselected;  // card one's effects playing after the step
    };
    // Card one spans x 150..350 and y 150..450; start sits at (400, 50).
    const Step steps[] = {
        {"over card one: preview", {250, 300}, false, true, false},
        {"off it: preview ends", {400, 520}, false, false, true},
        {"tapped", {250, 300}, true, true, false},
        {"off the chosen card: it stays lit", {400, 520}, false, false, false},
    };
    for (const Step& s : steps) {
        // Without this wait an effect of the step before could still be playing and be taken for
        // one this step started.
        Frames(60);  // every effect over
        input.MovePointer(s.to);
        if (s.press) input.PressPointer();
        Frames(1);
        // Press and release are put in separate frames, and the card is chosen once both are
        // handled. The effect lasts 0.5 s, so it is still playing when checked after the second
        // frame.
        if (s.press) {
            input.ReleasePointer();
            Frames(1);
        }
        EXPECT_EQ(Effect(0, "Selected")->isPlaying(), s.oneSelected) << s.what;
        EXPECT_EQ(Effect(0, "UnSelected")->isPlaying(), s.oneUnselected) << s.what;
    }
    EXPECT_TRUE(cards[0]->IsSelected());
    input.PressPointerAt({400, 50});
    Frames(1);
    input.ReleasePointer();
    // One frame handles the release as a click, the next carries out the load it asked for.
    Frames(2);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Match"}));
    EXPECT_EQ(teamA->TeamCharacterStat, ana);
}

TEST_F(CharacterSelectionTest, TheStartUpEventRunsAfterStartIsLockedAndBeforeTheCardsAreConfigured) {
    SetTeams(ana, beto);
    Load("Ana", "Beto", true);
    EXPECT_EQ(StartUpProbe::calls, 1);
    EXPECT_FALSE(StartUpProbe::startWasUsable);
    // False means that the selection made inside the event did not unlock the start button.
    EXPECT_FALSE(StartUpProbe::cardWasConfigured);
    // The selection Look made during start-up must leave no mark on the card.
    EXPECT_FALSE(cards[0]->IsSelected());
    Frames(5);
    EXPECT_EQ(StartUpProbe::calls, 1) << "once";
    cards[0]->SelectThisCharacter();
    EXPECT_TRUE(start->interactable) << "configured afterwards";
}

TEST_F(CharacterSelectionTest, ACardWithoutStatsIsALoadError) {
    // The casts give both tuples the same type, which the braced list needs; a bare nullptr would
    // make them differ. Each round leaves out one card's stats.
    for (const auto& [one, two, path] : {std::tuple{"Ana", (const char*)nullptr, "Canvas/CardTwo"},
                                         std::tuple{(const char*)nullptr, "Beto", "Canvas/CardOne"}}) {
        std::string error;
        // A missing required reference makes the whole load fail: no scene comes back, and the
        // reason is handed over through the error string.
        EXPECT_EQ(engine::SceneLoader::LoadJson(engine, engine::Json::parse(SceneJson(one, two, false)), "CharacterSelection",
                                                "CharacterSelection.scene.json", &error),
                  nullptr);
        EXPECT_EQ(error, fmt::format("CharacterSelection.scene.json: object '{}': component 'CharacterSelectorUIView', field "
                                     "'characterStats': missing required reference",
                                     path));
    }
}

TEST_F(CharacterSelectionTest, StartWithoutStatsOnATeamLogsOneErrorAndChangesNothing) {
    struct Case {
        const char* what;
        bool teamAStats, teamBStats;
        const char* cardOne;
        const char* cardTwo;
        int card;
        const char* error;
    };
    // The part both messages share; each case adds the field and the team setting at fault.
    const char* here = "CharacterSelection: object 'Selection', component 'CharacterSelectionUIManager'";
    const Case cases[] = {
        {"team A without stats", false, true, "Ana", "Beto", 0, ", field 'teamA': team setting 'TeamA' has no TeamCharacterStat"},
        {"team B without stats", true, false, "Ana", "Beto", 1, ", field 'teamB': team setting 'TeamB' has no TeamCharacterStat"},
    };
    for (const Case& c : cases) {
        log.Clear();
        loaded.clear();
        // Only the setting named in the case loses its stats; both cards keep theirs, so the scene
        // still loads.
        SetTeams(c.teamAStats ? ana : nullptr, c.teamBStats ? beto : nullptr);
        Load(c.cardOne, c.cardTwo);
        cards[static_cast<std::size_t>(c.card)]->SelectThisCharacter();
        // The missing stats do not keep the button locked: they are noticed only when it is
        // clicked.
        ASSERT_TRUE(start->interactable) << c.what;
        start->Click();
        // Gives a wrongly requested load time to happen, so that the empty list below means
        // something.
        Frames(2);
        // Compares the full list of errors, so a second message would fail as well as a different
        // one.
        EXPECT_EQ(log.Texts(engine::LogLevel::Error), std::vector<std::string>{std::string(here) + c.error}) << c.what;
        EXPECT_EQ(teamA->TeamCharacterStat, c.teamAStats ? ana : nullptr) << c.what;
        // The values SetTeams wrote must still be there, on the team that has its stats too: a
        // refused start writes to neither setting.
        EXPECT_EQ(teamA->TeamName, "old A") << c.what;
        EXPECT_EQ(teamA->ControllerType, CharacterControllerType::CPU) << c.what;
        EXPECT_EQ(teamB->TeamName, "old B") << c.what;
        EXPECT_EQ(teamB->ControllerType, CharacterControllerType::Human) << c.what;
        EXPECT_TRUE(loaded.empty()) << c.what;
    }
}

}  // namespace
