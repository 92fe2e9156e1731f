// The program's way in: from the main menu through the character selection to the match by
// scripted taps, and back to the menu from the match with the choice kept.
#include <gtest/gtest.h>

#include "Scripts/CharacterSystem/Controllers/HumanController.h"
#include "Scripts/CharacterSystem/Controllers/Interfaces/CharacterControllerType.h"
#include "Scripts/CharacterSystem/Scriptables/CharacterStatsScriptable.h"
#include "Scripts/GameSystem/Scriptables/TeamSettingScriptable.h"
#include "engine/core/Time.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "tests/game/Match/MatchScene.h"

namespace match_test {
namespace {

using Tarrowind::CharacterSystem::Controllers::HumanController;
using Tarrowind::CharacterSystem::Controllers::Interfaces::CharacterControllerType;
using Tarrowind::CharacterSystem::Scriptables::CharacterStatsScriptable;
using Tarrowind::GameSystem::Scriptables::TeamSettingScriptable;

// The test acts as a player would, by tapping buttons found by their path. Points are worked out
// from the live layout, so a button that moves is still hit.
class FrontEndRun : public MatchScene {
protected:
    // The screen point at the centre of a UI object's rectangle (canvases over the screen).
    engine::Vector2 CentreOf(const char* path) {
        engine::GameObject* go = scene().Find(path);
        EXPECT_NE(go, nullptr) << path;
        const engine::RectTransform* r = go ? go->GetComponent<engine::RectTransform>() : nullptr;
        engine::Vector2 origin, unit;
        // Two screen points, (0, 0) and (1, 1), are mapped into the rectangle's local space.
        // Together they give the offset and the scale per axis, which is all that is needed to go
        // back from local to screen.
        if (!r || !engine::RectTransform::ScreenPointToLocalPointInRectangle(r, {0, 0}, nullptr, origin) ||
            !engine::RectTransform::ScreenPointToLocalPointInRectangle(r, {1, 1}, nullptr, unit)) {
            ADD_FAILURE() << path << " is not laid out in a canvas";
            // Reported as a failure and answered with a point off the screen, so a tap that
            // follows hits nothing.
            return {-1, -1};
        }
        const engine::Rect rect = r->rect();
        const engine::Vector2 centre{rect.x + rect.width / 2, rect.y + rect.height / 2};
        // The mapping turned round: if (0, 0) maps to local x -640 and (1, 1) to -639.5, a centre
        // at local x 0 lies at screen x 640 / 0.5 = 1280.
        return (centre - origin) / (unit - origin);
    }
    // Press and release fall in separate frames, so the button sees both halves of a click.
    void Tap(const char* path) {
        const engine::Vector2 at = CentreOf(path);
        input.PressPointerAt(at);
        Frames(1);
        input.ReleasePointer();
        Frames(1);
    }
    // Steps until the named scene is current, but no further than the given number of frames;
    // false means it never came.
    bool Reach(const char* sceneName, int frames) {
        return engine.StepUntil([&] { return scene().name() == sceneName; }, frames);
    }
    // The path must name an object with a button, as neither lookup is checked.
    bool Usable(const char* path) {
        const engine::Button* b = scene().Find(path)->GetComponent<engine::Button>();
        return b->IsInteractable();
    }
    CharacterStatsScriptable* Stats(const char* id) { return engine.assets().Get<CharacterStatsScriptable>(id); }
    // Picking the second card gives the human's team that character's stats and leaves the first
    // character to the computer. Settings are read from the registry each time, so this holds in
    // any scene.
    void ExpectChoiceKept(const char* when) {
        auto* teamA = engine.assets().Get<TeamSettingScriptable>("TeamA");
        auto* teamB = engine.assets().Get<TeamSettingScriptable>("TeamB");
        EXPECT_EQ(teamA->TeamCharacterStat, Stats("Player2Stats")) << when;
        EXPECT_EQ(teamA->ControllerType, CharacterControllerType::Human) << when;
        EXPECT_EQ(teamA->TeamName, "[Tú] Vera") << when;
        EXPECT_EQ(teamB->TeamCharacterStat, Stats("Player1Stats")) << when;
        EXPECT_EQ(teamB->ControllerType, CharacterControllerType::CPU) << when;
        EXPECT_EQ(teamB->TeamName, "[CPU] Nico") << when;
    }

    engine::ScriptedInput input{engine};
};

TEST_F(FrontEndRun, TapsLeadFromTheMenuToAMatchWithTheChosenCharacterAndBackWithTheChoiceKept) {
    ASSERT_TRUE(engine.LoadSceneNow("MainMenu")) << testing::PrintToString(log.Texts());
    Frames(1);
    EXPECT_FALSE(Usable("Canvas/PlayButton"));
    // A tap on a button that is not yet usable must do nothing, which the scene's name confirms.
    Tap("Canvas/PlayButton");
    EXPECT_EQ(scene().name(), "MainMenu") << "not before the intro's loop point";
    // Up to 300 frames, five seconds at 60 a second, leave a second to spare over the intro.
    ASSERT_TRUE(engine.StepUntil([&] { return Usable("Canvas/PlayButton"); }, 60 * 5)) << "the intro lasts 4 s";
    Tap("Canvas/PlayButton");
    ASSERT_TRUE(Reach("CharacterSelection", 2));

    Frames(1);
    // No character is picked on arrival, so there is nothing to start with until a card is tapped.
    EXPECT_FALSE(Usable("Canvas/StartButton"));
    Tap("Canvas/CardTwo");
    EXPECT_TRUE(Usable("Canvas/StartButton"));
    Tap("Canvas/StartButton");
    ASSERT_TRUE(Reach("Match", 2));
    ExpectChoiceKept("at the match");

    // Looked up only now, because the director and the team manager belong to the match scene that
    // has just replaced the selection.
    director = HeadlessMatch::FindDirector(engine);
    teams = scene().FindObjectOfType<TeamManager>();
    ASSERT_NE(director, nullptr);
    ASSERT_NE(teams, nullptr);
    Frames(60 * 3);  // past the opening
    ASSERT_FALSE(director->HasFailedToStart()) << director->StartError();
    EXPECT_TRUE(log.Contains("<color=lime>===== INICIO DEL JUEGO =====</color>"));
    ASSERT_FALSE(teams->TeamAPlayers().empty());
    for (const auto& figure : teams->TeamAPlayers()) {
        ASSERT_TRUE(figure);
        // The choice has to reach the figures on the field, not only the team setting.
        EXPECT_EQ(figure->Stats(), Stats("Player2Stats")) << figure->gameObject()->name();
        EXPECT_NE(dynamic_cast<HumanController*>(figure->Controller()), nullptr) << figure->gameObject()->name();
    }
    for (const auto& figure : teams->TeamBPlayers()) EXPECT_EQ(figure->Stats(), Stats("Player1Stats"));

    Tap("Canvas/PauseButton");
    EXPECT_EQ(engine::Time::timeScale(), 0.f);
    // The menu button has to react although the time scale is 0.
    Tap("Canvas/PauseMenu/MainMenuButton");
    ASSERT_TRUE(Reach("MainMenu", 2));
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    // The settings are assets rather than scene objects, so leaving the match must not reset them.
    ExpectChoiceKept("back at the menu");
    Frames(1);
    EXPECT_FALSE(Usable("Canvas/PlayButton")) << "the menu starts over";
    // Checked last, so it covers errors logged in all the scenes passed through.
    EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty()) << testing::PrintToString(log.Texts(engine::LogLevel::Error));
}

}  // namespace
}  // namespace match_test
