/*
 * Drives a match from the scene check to the end screen. Start verifies the scene, attaches
 * listeners to the buttons and the turn manager, and launches the opening routine; after that the
 * turn manager's events move the match on. A third out settles the score and starts a transition,
 * which either ends the game or swaps sides and opens the next half. Scores are recomputed from a
 * base saved at the start of each half, so the order of scoring, swapping and saving that base
 * matters.
 */
#include "Scripts/GameSystem/Managers/GameDirector.h"

#include <functional>

#include <fmt/format.h>

#include "Scripts/CharacterSystem/Controllers/Interfaces/CharacterControllerType.h"
#include "Scripts/GameSystem/Managers/TeamManager.h"
#include "Scripts/GameSystem/Managers/TurnManager.h"
#include "Scripts/GameSystem/Scriptables/TeamSettingScriptable.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Tarrowind::GameSystem::Managers {

using CharacterSystem::Controllers::Interfaces::CharacterControllerType;

namespace {
constexpr double kOpeningDelay = 2.0;  // s from the set-up to the first batter

// Listener tags, one per button and turn-manager event.
enum Tag : int { kPause = 1, kContinue, kRestart, kMainMenu, kScored, kOut };

}  // namespace

// These strings are also used to reach fields from code: HeadlessMatch sets "totalInnings" by
// name, so a rename must be made in both places. The lower limit of totalInnings is the smallest
// int32, which leaves only the upper bound of 1000 with any effect.
void GameDirector::Reflect(engine::TypeBuilder<GameDirector>& t) {
    const engine::FieldOptions required{.required = true};
    // More innings than a match could be played in are a slip (0 or less: over at the first third out).
    t.Field("totalInnings", &GameDirector::totalInnings, {.limits = std::pair{-2147483648.0, 1000.0}})
        .Field("teamASettings", &GameDirector::teamASettings, required)
        .Field("teamBSettings", &GameDirector::teamBSettings, required)
        .Field("teamManager", &GameDirector::teamManager, required)
        .Field("turnManager", &GameDirector::turnManager, required)
        .Field("teamANameText", &GameDirector::teamANameText, required)
        .Field("teamBNameText", &GameDirector::teamBNameText, required)
        .Field("teamAScoreText", &GameDirector::teamAScoreText)
        .Field("teamBScoreText", &GameDirector::teamBScoreText)
        .Field("teamAOutsContainer", &GameDirector::teamAOutsContainer)
        .Field("teamAOutsText", &GameDirector::teamAOutsText)
        .Field("teamBOutsContainer", &GameDirector::teamBOutsContainer)
        .Field("teamBOutsText", &GameDirector::teamBOutsText)
        .Field("inningText", &GameDirector::inningText)
        .Field("gameOverPanel", &GameDirector::gameOverPanel)
        .Field("resultTeamImage", &GameDirector::resultTeamImage, required)
        .Field("winningTeamSprite", &GameDirector::winningTeamSprite)
        .Field("losingTeamSprite", &GameDirector::losingTeamSprite)
        .Field("winnerText", &GameDirector::winnerText)
        .Field("restartButton", &GameDirector::restartButton, required)
        .Field("pauseMenuContainer", &GameDirector::pauseMenuContainer, required)
        .Field("pauseButton", &GameDirector::pauseButton, required)
        .Field("continueMenuButton", &GameDirector::continueMenuButton, required)
        .Field("goToMainMenuButton", &GameDirector::goToMainMenuButton, required)
        .Field("sceneToLoad", &GameDirector::sceneToLoad, required);
}

// Constructor and destructor are defined here, where the manager types that the header only
// forward-declares are complete.
GameDirector::GameDirector() = default;
GameDirector::~GameDirector() = default;

// ---- hooks --------------------------------------------------------------------------------------

void GameDirector::Start() {
    // The check comes before any listener or routine exists, so a failed start leaves nothing
    // running. The stored text is what makes HasFailedToStart() true, and a headless run stops on
    // that.
    startError_ = CheckScene();
    if (!startError_.empty()) {
        engine::Debug::LogError(startError_);
        return;
    }
    const struct {
        engine::Ref<engine::Button>* button;
        Tag tag;
        std::function<void()> call;
    } listeners[] = {
        {&pauseButton, kPause, [this] { PauseGame(true); }},
        {&continueMenuButton, kContinue, [this] { PauseGame(false); }},
        {&restartButton, kRestart, [this] { GoToScene(); }},
        {&goToMainMenuButton, kMainMenu, [this] { GoToScene(); }},
    };
    // Slot i of subscribedButtons_ is later paired with entry i of the tag list in Unsubscribe, so
    // both lists must keep the order pause, continue, restart, main menu. A missing button just
    // leaves its slot empty.
    for (std::size_t i = 0; i < std::size(listeners); ++i) {
        engine::Button* b = listeners[i].button->get();
        if (!b) continue;
        b->onClick.Add(engine::Handler<>::Function(this, listeners[i].tag, listeners[i].call));
        subscribedButtons_[i] = *listeners[i].button;
    }
    if (TurnManager* turns = turnManager.get()) {
        turns->AddOnThreeOuts(this, &GameDirector::HandleThreeOuts);
        // A run changes the score and then the display; an out changes only the display, so it
        // goes straight to UpdateUI.
        turns->AddOnScored(engine::Handler<int>::Function(this, kScored, [this](int) { UpdateScore(); }));
        turns->AddOnOut(engine::Handler<int>::Function(this, kOut, [this](int) { UpdateUI(); }));
        subscribedTurns_ = turnManager;
    }
    StartRoutine(StartGameRoutine());
}

void GameDirector::OnDestroy() { Unsubscribe(); }

// Works from the references saved in Start, which are empty if the start failed, and clears them,
// so a repeated call finds nothing to remove.
void GameDirector::Unsubscribe() {
    if (TurnManager* turns = subscribedTurns_.get()) {
        turns->RemoveOnThreeOuts(this, &GameDirector::HandleThreeOuts);
        // Owner and tag must match those used in Start. The callable is left null because
        // std::function objects cannot be compared with each other.
        turns->RemoveOnScored(engine::Handler<int>::Function(this, kScored, nullptr));
        turns->RemoveOnOut(engine::Handler<int>::Function(this, kOut, nullptr));
    }
    subscribedTurns_.Reset();
    const Tag tags[] = {kPause, kContinue, kRestart, kMainMenu};
    for (std::size_t i = 0; i < subscribedButtons_.size(); ++i) {
        if (engine::Button* b = subscribedButtons_[i].get()) b->onClick.Remove(engine::Handler<>::Function(this, tags[i], nullptr));
        subscribedButtons_[i].Reset();
    }
}

// Reports one problem at a time, in the order team settings, turn manager, team manager, rosters.
// Each message names the scene, object path and component before the field, so that it can be
// located from the log alone.
std::string GameDirector::CheckScene() const {
    const std::string scene = gameObject()->scene() ? gameObject()->scene()->name() : std::string();
    const std::string here = fmt::format("{}: object '{}', component 'GameDirector'", scene, gameObject()->Path());
    // Both checks run while the list is being built, but team A's error is the one returned if
    // both fail.
    for (const std::string& error : {TeamSettingScriptable::CheckForMatch(teamASettings, here, "teamASettings"),
                                     TeamSettingScriptable::CheckForMatch(teamBSettings, here, "teamBSettings")})
        if (!error.empty()) return error;
    if (!turnManager) return fmt::format("{}, field 'turnManager': missing required reference", here);
    const TeamManager* teams = teamManager.get();
    if (!teams) return fmt::format("{}, field 'teamManager': missing required reference", here);
    std::string error;
    if (!teams->CheckRosters(&error))
        return fmt::format("{}: object '{}', component 'TeamManager', {}", scene, teams->gameObject()->Path(), error);
    return {};
}

// ---- the match ----------------------------------------------------------------------------------

engine::Routine GameDirector::StartGameRoutine() {
    _currentInning = 1;
    _scores = {0, 0};
    halfInningStartScores_ = {0, 0};
    _isTopOfInning = true;
    if (engine::Text* a = teamANameText.get()) a->SetText(teamASettings ? teamASettings->TeamName : std::string());
    if (engine::Text* b = teamBNameText.get()) b->SetText(teamBSettings ? teamBSettings->TeamName : std::string());
    engine::Debug::Log("<color=lime>===== INICIO DEL JUEGO =====</color>");
    if (engine::GameObject* panel = gameOverPanel.get()) panel->SetActive(false);
    // Must come before BeginHalfInning: it builds the attacking and defending lists from which the
    // first batter is taken. Figures are placed now, and play opens after the delay below.
    if (TeamManager* teams = teamManager.get()) teams->Initialize(teamASettings, teamBSettings);
    co_await engine::WaitForSeconds(kOpeningDelay);
    BeginHalfInning();
    UpdateUI();
}

// Saves the base that UpdateScore adds to, for the batting team only; the other team's base stays
// untouched. After a swap this must run once the sides have changed, or the base would be saved
// for the wrong team.
void GameDirector::BeginHalfInning() {
    const int batting = BattingTeam();
    halfInningStartScores_[batting] = _scores[batting];
    if (TurnManager* turns = turnManager.get()) turns->StartNewHalfInning();
}

// Gives the index into _scores: 0 for team A, 1 for team B. Without a team manager team A counts
// as batting.
int GameDirector::BattingTeam() const {
    const TeamManager* teams = teamManager.get();
    return !teams || teams->IsTeamAAttacking() ? 0 : 1;
}

// Continuing sets the scale to 1 rather than restoring whatever it was before the pause.
void GameDirector::PauseGame(bool status) {
    engine::Time::SetTimeScale(status ? 0.f : 1.f);
    if (engine::GameObject* menu = pauseMenuContainer.get()) menu->SetActive(status);
}

void GameDirector::GoToScene() {
    // A pause may have left the scale at 0, so it is put back before the load is requested.
    engine::Time::SetTimeScale(1.f);
    engine::Engine::Get().RequestSceneLoad(sceneToLoad);
}

void GameDirector::HandleThreeOuts() {
    engine::Debug::Log("<color=yellow>GAME MANAGER: ¡3 Outs! Fin de la media entrada.</color>");
    // The last runs are credited before the transition starts, because BattingTeam() names the
    // other side once the swap has happened.
    UpdateScore();
    // A transition still under way is stopped before its handle is overwritten, as it could not be
    // reached afterwards.
    if (_halfInningTransitionCoroutine.IsValid()) StopRoutine(_halfInningTransitionCoroutine);
    _halfInningTransitionCoroutine = StartRoutine(HalfInningTransitionRoutine());
}

void GameDirector::UpdateScore() {
    // The runs of the team's earlier half-innings plus those of the one in progress, so a count
    // raised again (a late run after the end) is never added twice.
    const int batting = BattingTeam();
    const TurnManager* turns = turnManager.get();
    // With a base of 2 and 3 runs in this half the score is 5, and it is still 5 if the event
    // fires again with the same count.
    _scores[batting] = halfInningStartScores_[batting] + (turns ? turns->CurrentScore() : 0);
    UpdateUI();
}

// The inning number rises only after a bottom half. With totalInnings at 3, the third out in the
// bottom of inning 3 makes it 4, which exceeds 3 and ends the game; CurrentInning() then reads 4.
// Scores are not consulted, so the last bottom half is played even if team B already leads, and a
// tie adds no innings.
engine::Routine GameDirector::HalfInningTransitionRoutine() {
    if (_isTopOfInning) {
        _isTopOfInning = false;
    } else {
        ++_currentInning;
        _isTopOfInning = true;
    }
    if (_currentInning > totalInnings) {
        EndGame();
        co_return;
    }
    engine::Debug::Log(fmt::format("<color=lime>INICIO: Inning {0} - Parte ", _currentInning) +
                       (_isTopOfInning ? "Alta" : "Baja") + "</color>");
    if (TeamManager* teams = teamManager.get()) {
        const engine::RoutineHandle swap = StartRoutine(teams->SwapTeamsRoutine());
        // Waits for the whole swap, including its own pauses, since BeginHalfInning needs the new
        // sides and the fielders' roles in place.
        co_await engine::WaitForRoutine(swap);
    }
    BeginHalfInning();
    UpdateUI();
}

void GameDirector::EndGame() {
    // Set before the early returns below, so the match counts as ended even in a scene without a
    // panel or label.
    ended_ = true;
    engine::Debug::Log("<color=lime>===== FIN DEL JUEGO =====</color>");
    const std::string nameA = teamASettings ? teamASettings->TeamName : std::string();
    const std::string nameB = teamBSettings ? teamBSettings->TeamName : std::string();
    engine::Debug::Log(fmt::format("Resultado Final: {0}: {1} - {2}: {3}", nameA, _scores[0], nameB, _scores[1]));
    engine::GameObject* panel = gameOverPanel.get();
    if (!panel) return;
    panel->SetActive(true);
    engine::Text* label = winnerText.get();
    if (!label) return;
    // A tie leaves the result image as it was.
    if (_scores[0] == _scores[1]) {
        label->SetText("¡EMPATE!");
        return;
    }
    // The picture depends on who controls the winner, not on which team won: a human winner gets
    // the winning sprite, while a computer winner or missing settings gives the losing one.
    const TeamSettingScriptable* winner = _scores[0] > _scores[1] ? teamASettings : teamBSettings;
    if (engine::Image* image = resultTeamImage.get())
        image->sprite = winner && winner->ControllerType == CharacterControllerType::Human ? winningTeamSprite
                                                                                          : losingTeamSprite;
    label->SetText("¡EL EQUIPO DE " + (winner ? winner->TeamName : std::string()) + " HA GANADO!");
}

// Rewrites the whole display from current values, so it can be called after any change. Only the
// batting team's outs are visible, and widgets absent from the scene are skipped.
void GameDirector::UpdateUI() {
    const bool teamABats = BattingTeam() == 0;
    if (engine::Text* a = teamAScoreText.get()) a->SetText(std::to_string(_scores[0]));
    if (engine::Text* b = teamBScoreText.get()) b->SetText(std::to_string(_scores[1]));
    if (engine::Text* inning = inningText.get()) inning->SetText(fmt::format("Inning #{0}", _currentInning));
    if (engine::GameObject* a = teamAOutsContainer.get()) a->SetActive(teamABats);
    if (engine::GameObject* b = teamBOutsContainer.get()) b->SetActive(!teamABats);
    const engine::Ref<engine::Text>& outs = teamABats ? teamAOutsText : teamBOutsText;
    if (engine::Text* label = outs.get())
        label->SetText(fmt::format("{0}", turnManager ? turnManager->CurrentOuts() : 0));
}

ENGINE_REGISTER_TYPE(GameDirector);

}  // namespace Tarrowind::GameSystem::Managers
