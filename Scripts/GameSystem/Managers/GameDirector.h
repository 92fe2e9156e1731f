#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::GameSystem::Managers {

class TeamManager;
class TurnManager;

// The match scene's top level: opens the match, counts innings and halves, keeps each team's
// score, writes the HUD, changes sides after every third out, ends the game with the end screen,
// and serves the pause, continue, restart and main-menu buttons.
class GameDirector : public engine::Component {
public:
    using TeamSettingScriptable = Scriptables::TeamSettingScriptable;

    static void Reflect(engine::TypeBuilder<GameDirector>& t);

    GameDirector();
    ~GameDirector() override;

    TeamSettingScriptable* teamASettings = nullptr;
    TeamSettingScriptable* teamBSettings = nullptr;

    // Team A's runs over the match, then team B's.
    const std::array<std::int32_t, 2>& Scores() const { return _scores; }
    std::int32_t CurrentInning() const { return _currentInning; }
    bool IsTopOfInning() const { return _isTopOfInning; }
    // The end screen has been reached.
    bool HasEnded() const { return ended_; }
    // The scene failed its checks at the first frame and the match did not start; the reason was
    // logged as an error.
    bool HasFailedToStart() const { return !startError_.empty(); }
    const std::string& StartError() const { return startError_; }

    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine StartGameRoutine();
    void PauseGame(bool status);
    void GoToScene();
    void HandleThreeOuts();
    void UpdateScore();
    engine::Routine HalfInningTransitionRoutine();
    void EndGame();
    void UpdateUI();

    // Starts the turn manager's half-inning, remembering what the batting team had before it.
    void BeginHalfInning();
    int BattingTeam() const;
    // The first problem that keeps the match from starting, or empty.
    std::string CheckScene() const;
    void Unsubscribe();

    std::int32_t totalInnings = 3;
    engine::Ref<TeamManager> teamManager;
    engine::Ref<TurnManager> turnManager;
    engine::Ref<engine::Text> teamANameText;
    engine::Ref<engine::Text> teamBNameText;
    engine::Ref<engine::Text> teamAScoreText;
    engine::Ref<engine::Text> teamBScoreText;
    engine::Ref<engine::GameObject> teamAOutsContainer;
    engine::Ref<engine::Text> teamAOutsText;
    engine::Ref<engine::GameObject> teamBOutsContainer;
    engine::Ref<engine::Text> teamBOutsText;
    engine::Ref<engine::Text> inningText;
    engine::Ref<engine::GameObject> gameOverPanel;
    engine::Ref<engine::Image> resultTeamImage;
    std::shared_ptr<engine::Sprite> winningTeamSprite;
    std::shared_ptr<engine::Sprite> losingTeamSprite;
    engine::Ref<engine::Text> winnerText;
    engine::Ref<engine::Button> restartButton;
    engine::Ref<engine::GameObject> pauseMenuContainer;
    engine::Ref<engine::Button> pauseButton;
    engine::Ref<engine::Button> continueMenuButton;
    engine::Ref<engine::Button> goToMainMenuButton;
    std::string sceneToLoad;

    std::int32_t _currentInning = 1;
    bool _isTopOfInning = true;
    std::array<std::int32_t, 2> _scores{0, 0};
    engine::RoutineHandle _halfInningTransitionCoroutine;
    // Each team's score when its current half-inning began.
    std::array<std::int32_t, 2> halfInningStartScores_{0, 0};
    bool ended_ = false;
    std::string startError_;
    // What our listeners were added to, so that they leave the same ones.
    engine::Ref<TurnManager> subscribedTurns_;
    std::array<engine::Ref<engine::Button>, 4> subscribedButtons_;
};

}  // namespace Tarrowind::GameSystem::Managers
