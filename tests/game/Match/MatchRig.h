/*
 * Builds a match out of plain objects and lets a test play the ball's part by raising events on
 * the shared channels. The calls have an order: BuildField and MakeTeam first, then MakeManagers,
 * then MakeDirector if wanted, and Enable last, since the managers' object stays inactive while
 * its fields are filled in. Strike, Catch, Arrive and Result then announce what happened without
 * moving any figure. The outcome is read from the figures' roles and controllers, the recorded
 * orders, the HUD widgets and the log.
 */
#pragma once
// A small match built in code: a flat walkable field with its bases, spots and bench, the shared
// channels, two teams of figures, the team and turn managers and, when asked, the director with
// its HUD widgets. Plays are driven by raising the channels' events with a ball that does as it is
// told.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Scripts/CharacterSystem/Controllers/AIController.h"
#include "Scripts/CharacterSystem/Controllers/HumanController.h"
#include "Scripts/CharacterSystem/Entities/CharacterEntity.h"
#include "Scripts/CharacterSystem/Entities/CharactersInjector.h"
#include "Scripts/CharacterSystem/Roles/BatterRole.h"
#include "Scripts/CharacterSystem/Roles/FielderRole.h"
#include "Scripts/CharacterSystem/Roles/OnBaseRole.h"
#include "Scripts/CharacterSystem/Roles/OnBenchRole.h"
#include "Scripts/CharacterSystem/Roles/RunnerRole.h"
#include "Scripts/CharacterSystem/Scriptables/CharacterSignalScriptable.h"
#include "Scripts/CharacterSystem/Scriptables/CharacterStatsScriptable.h"
#include "Scripts/FieldSystem/Scriptables/BasementSignalScriptable.h"
#include "Scripts/FieldSystem/Scriptables/FieldLayoutScriptable.h"
#include "Scripts/GameSystem/Interfaces/IBall.h"
#include "Scripts/GameSystem/Managers/GameDirector.h"
#include "Scripts/GameSystem/Managers/TeamManager.h"
#include "Scripts/GameSystem/Managers/TurnManager.h"
#include "Scripts/GameSystem/Scriptables/BallStateSignalScriptable.h"
#include "Scripts/GameSystem/Scriptables/LiveGameStatusScriptable.h"
#include "Scripts/GameSystem/Scriptables/PlayResultSignalScriptable.h"
#include "Scripts/GameSystem/Scriptables/RunnerArrivalSignalScriptable.h"
#include "Scripts/GameSystem/Scriptables/TeamSettingScriptable.h"
#include "Scripts/InputSystem/Scriptables/TouchSignalScriptable.h"
#include "Scripts/UISystem/Scriptables/ThrowUIStateSignalScriptable.h"
#include "engine/animation/Animator.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavigationWorld.h"
#include "engine/navigation/PathAgent.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GameAssetSet.h"

namespace match_test {

namespace CS = Tarrowind::CharacterSystem;
namespace GS = Tarrowind::GameSystem::Scriptables;
namespace FS = Tarrowind::FieldSystem::Scriptables;
using CS::Entities::CharacterEntity;
using Tarrowind::FieldSystem::Enums::BasementPosition;
using Tarrowind::GameSystem::Enums::BallState;
using Tarrowind::GameSystem::Enums::PlayResultType;
using Tarrowind::GameSystem::Interfaces::IBall;
using Tarrowind::GameSystem::Managers::GameDirector;
using Tarrowind::GameSystem::Managers::TeamManager;
using Tarrowind::GameSystem::Managers::TurnManager;
using ControllerType = CS::Controllers::Interfaces::CharacterControllerType;
using engine::Vector3;
using Roster = TeamManager::Roster;

// A ball that does as it is told; the managers only read its position and whether it bounced.
class StillBall final : public IBall {
public:
    // Starts as already hit, so a test that passes the ball along without calling Strike still has
    // one in play. The fields are public because tests write them directly.
    BallState state = BallState::Hit;
    Vector3 position{0.f};
    bool bounced = false;
    int catches = 0;

    BallState CurrentState() const override { return state; }
    Vector3 WorldPosition() const override { return position; }
    Vector3 Velocity() const override { return Vector3(0.f); }
    bool HasBounced() const override { return bounced; }
    // The empty overrides leave state and position alone. A test that needs the ball tossed or in
    // flight has to write the state itself.
    void Toss() override {}
    void StopAndHover() override {}
    void PrepareAndAnimateHit(engine::Vector2, float) override {}
    void HitWithLastResult() override {}
    void Hit(CharacterEntity*, Vector3, float) override {}
    // Moves the ball only; state, bounced and catches keep their values from the play before.
    void ResetBall(Vector3 start) override { position = start; }
    void Catch(CharacterEntity*, engine::Transform*) override {
        // Counts every call, even when the ball is already held, so a repeated catch shows up in
        // the number.
        ++catches;
        state = BallState::HeldByCatcher;
    }
    // Since this does nothing, a caught ball stays HeldByCatcher after a throw until Strike or the
    // test changes its state.
    void Throw(Vector3, float) override {}
};

// Records the defence orders raised on the character channel.
struct OrderLog {
    // The name is copied, so an entry can still be read after its figure is gone.
    struct Order {
        std::string fielder;
        bool pursuit;
        BasementPosition base;
    };
    std::vector<Order> orders;
    // A pursuit has no base, and Home only fills the field. Look at pursuit before trusting base,
    // or a chase reads as an order to cover home.
    void Pursuit(CharacterEntity* f, IBall*) { orders.push_back({f->name(), true, BasementPosition::Home}); }
    // Keeps the base but drops the point that came with the order, so positions cannot be checked
    // from here.
    void Cover(CharacterEntity* f, BasementPosition b, Vector3) { orders.push_back({f->name(), false, b}); }
};

// Plain pointers to widgets that belong to the scene. They are null until MakeDirector runs, and
// gameOver, resultImage and winner stay null when it is called without the end screen.
struct Widgets {
    engine::Text* teamAName = nullptr;
    engine::Text* teamBName = nullptr;
    engine::Text* teamAScore = nullptr;
    engine::Text* teamBScore = nullptr;
    engine::GameObject* teamAOuts = nullptr;
    engine::Text* teamAOutsText = nullptr;
    engine::GameObject* teamBOuts = nullptr;
    engine::Text* teamBOutsText = nullptr;
    engine::Text* inning = nullptr;
    engine::GameObject* gameOver = nullptr;
    engine::Image* resultImage = nullptr;
    engine::Text* winner = nullptr;
    engine::GameObject* pauseMenu = nullptr;
    engine::Button* pause = nullptr;
    engine::Button* resume = nullptr;
    engine::Button* restart = nullptr;
    engine::Button* mainMenu = nullptr;
};

// Each test gets its own scene, channels and rosters. The pointers to the managers and the
// director are null until the matching Make call, so helpers that use them cannot come earlier.
class MatchRig : public testing_support::EngineTest, protected testing_support::GameAssetSet {
protected:
    static constexpr float kBench[3] = {-20.f, 0.f, -5.f};

    void SetUp() override {
        engine.NewScene("Rig");
        auto& assets = engine.assets();
        // Has to come before the teams are filled in and the orders subscribed, as stats and the
        // channels used below are members it prepares.
        CreateGameAssets(assets);
        teamA = assets.Create<GS::TeamSettingScriptable>("TeamA");
        teamB = assets.Create<GS::TeamSettingScriptable>("TeamB");
        teamA->TeamName = "[Tú] Uno";
        teamA->ControllerType = ControllerType::Human;
        teamA->TeamCharacterStat = stats;
        teamB->TeamName = "[CPU] Dos";
        teamB->ControllerType = ControllerType::CPU;
        teamB->TeamCharacterStat = stats;
        // Subscribed before any manager exists, so that no order is missed. TearDown must remove
        // the same pairs of object and method.
        characterSignal->AddOnAssignPursuitBall(&orders, &OrderLog::Pursuit);
        characterSignal->AddOnAssignBasementToCover(&orders, &OrderLog::Cover);
    }

    void TearDown() override {
        // The orders object dies with the fixture, so the channel must not keep a handler that
        // points to it.
        characterSignal->RemoveOnAssignPursuitBall(&orders, &OrderLog::Pursuit);
        characterSignal->RemoveOnAssignBasementToCover(&orders, &OrderLog::Cover);
        // The scene is replaced and a frame stepped while ball and orders still exist; the
        // fixture's members are destroyed only after TearDown.
        engine.NewScene("Empty");
        Frames(1);
    }

    // The bases of a 20 m diamond, one spot per given point and the bench; a flat walkable
    // ground when `walkable`.
    void BuildField(std::vector<Vector3> spots, bool walkable = true) {
        // Neighbouring bases lie 14 apart in both x and z, and the square root of 14² + 14² is
        // about 19.8, which gives the 20 m side.
        std::vector<FS::BaseLocation> bases = {{BasementPosition::Home, {0.f, 0.f, 0.f}},
                                               {BasementPosition::First, {14.f, 0.f, 14.f}},
                                               {BasementPosition::Second, {0.f, 0.f, 28.f}},
                                               {BasementPosition::Third, {-14.f, 0.f, 14.f}}};
        // A failed ASSERT leaves this helper but not the test that called it, so the test would
        // run on with a half-built field.
        ASSERT_TRUE(fieldLayout->RegisterBases(bases));
        fieldLayout->RegisterDefensivePositions(spots);
        fieldLayout->RegisterBenchPoint(Vector3(kBench[0], kBench[1], kBench[2]));
        // Without ground the layout is still registered in full. This suits tests that look at
        // roles and orders and need nobody to walk.
        if (!walkable) return;
        engine::GameObject* ground = scene().CreateGameObject("Ground");
        ground->transform()->SetPosition({0.f, 0.f, 15.f});
        auto& nav = engine.Module<engine::NavigationWorld>();
        nav.SetWalkable(*ground, {engine::NavigationWorld::Walkable::Shape::Quad, {80.f, 0.f, 70.f}});
        // The rebuild comes after the ground has been placed and marked walkable, since it works
        // from the scene as it stands at that moment.
        ASSERT_TRUE(nav.Rebuild(scene()));
    }

    CharacterEntity* MakeFigure(const std::string& name, Vector3 position) {
        engine::GameObject* go = scene().CreateGameObject(name);
        // Kept inactive until the last reference is set, so that CharacterEntity does not come
        // alive with empty fields.
        go->SetActive(false);
        go->transform()->SetPosition(position);
        auto* sprite = go->AddComponent<engine::SpriteRenderer>();
        auto* animator = go->AddComponent<engine::Animator>();
        auto* agent = go->AddComponent<engine::PathAgent>();
        // A child of the figure, one unit above its origin, so the hand's position moves along
        // with the figure.
        engine::GameObject* hand = scene().CreateGameObject("Hand", go->transform());
        hand->transform()->SetLocalPosition({0.f, 1.f, 0.f});
        auto* e = go->AddComponent<CharacterEntity>();
        // Fields are set by their names as strings. Renaming one in CharacterEntity goes unnoticed
        // by the compiler here and has to be repeated by hand.
        Set(*e, "spriteRenderer", engine::Ref<engine::SpriteRenderer>(sprite));
        Set(*e, "animator", engine::Ref<engine::Animator>(animator));
        Set(*e, "pathAgent", engine::Ref<engine::PathAgent>(agent));
        Set(*e, "handAttach", engine::Ref<engine::Transform>(hand->transform()));
        WireSharedAssets(*e);
        go->SetActive(true);
        return e;
    }

    // `prefix`1 .. `prefix`n, at the given points (the bench when there are fewer points).
    Roster MakeTeam(const std::string& prefix, int count, std::vector<Vector3> at = {}) {
        Roster team;
        for (int i = 0; i < count; ++i) {
            // Figures beyond the given points stand in a row from the bench, one unit apart. With
            // three figures and one point, the second goes to (-19, 0, -5) and the third to (-18,
            // 0, -5).
            const Vector3 p = i < static_cast<int>(at.size()) ? at[static_cast<std::size_t>(i)]
                                                              : Vector3(kBench[0] + i, 0.f, kBench[2]);
            // Names count from 1, so prefix "A" gives A1, A2 and so on; orders and log lines are
            // matched by these names.
            team.emplace_back(MakeFigure(prefix + std::to_string(i + 1), p));
        }
        return team;
    }

    // The managers (and the injector) on one object, wired and then enabled.
    void MakeManagers(const Roster& a, const Roster& b) {
        managers = scene().CreateGameObject("Director");
        // Stays inactive until Enable, so the managers first become active with the rosters and
        // channels already in place.
        managers->SetActive(false);
        auto* injector = managers->AddComponent<CS::Entities::CharactersInjector>();
        teams = managers->AddComponent<TeamManager>();
        Set(*teams, "fieldLayout", fieldLayout);
        Set(*teams, "injector", engine::Ref<CS::Entities::CharactersInjector>(injector));
        Set(*teams, "teamAPlayers", a);
        Set(*teams, "teamBPlayers", b);
        turns = managers->AddComponent<TurnManager>();
        Set(*turns, "ballStateSignal", ballStateSignal);
        Set(*turns, "runnerArrivalSignal", runnerArrivalSignal);
        Set(*turns, "characterSignal", characterSignal);
        Set(*turns, "playResultSignal", playResultSignal);
        Set(*turns, "teamManager", engine::Ref<TeamManager>(teams));
        Set(*turns, "gameStatus", liveGameStatus);
        Set(*turns, "fieldLayout", fieldLayout);
    }

    // Adds the director with its HUD to the managers' object, then enables it: the first frame
    // after this opens the match.
    void MakeDirector(int innings, bool withEndScreen = true) {
        // Needs MakeManagers first, because it adds to that object and hands teams and turns on to
        // the director. Call it before Enable, so that the director too starts fully wired.
        director = managers->AddComponent<GameDirector>();
        director->teamASettings = teamA;
        director->teamBSettings = teamB;
        Set(*director, "totalInnings", innings);
        Set(*director, "teamManager", engine::Ref<TeamManager>(teams));
        Set(*director, "turnManager", engine::Ref<TurnManager>(turns));
        // This helper and the two after it each create an object, set it on the director under the
        // given field name and return the pointer kept in ui, so the test and the director share
        // one widget.
        auto text = [&](const char* name, const char* field) {
            engine::Text* t = scene().CreateGameObject(name)->AddComponent<engine::Text>();
            Set(*director, field, engine::Ref<engine::Text>(t));
            return t;
        };
        auto object = [&](const char* name, const char* field) {
            engine::GameObject* o = scene().CreateGameObject(name);
            Set(*director, field, engine::Ref<engine::GameObject>(o));
            return o;
        };
        auto button = [&](const char* name, const char* field) {
            engine::Button* b = scene().CreateGameObject(name)->AddComponent<engine::Button>();
            Set(*director, field, engine::Ref<engine::Button>(b));
            return b;
        };
        ui.teamAName = text("TeamAName", "teamANameText");
        ui.teamBName = text("TeamBName", "teamBNameText");
        ui.teamAScore = text("TeamAScore", "teamAScoreText");
        ui.teamBScore = text("TeamBScore", "teamBScoreText");
        ui.teamAOuts = object("TeamAOuts", "teamAOutsContainer");
        ui.teamAOutsText = text("TeamAOutsText", "teamAOutsText");
        ui.teamBOuts = object("TeamBOuts", "teamBOutsContainer");
        ui.teamBOutsText = text("TeamBOutsText", "teamBOutsText");
        ui.inning = text("Inning", "inningText");
        ui.pauseMenu = object("PauseMenu", "pauseMenuContainer");
        // Starts hidden, so a test can tell that pausing has opened it.
        ui.pauseMenu->SetActive(false);
        ui.pause = button("Pause", "pauseButton");
        ui.resume = button("Continue", "continueMenuButton");
        ui.restart = button("Restart", "restartButton");
        ui.mainMenu = button("MainMenu", "goToMainMenuButton");
        Set(*director, "sceneToLoad", std::string("Elsewhere"));
        // When this is left out, the director's panel, winner text, result image and both sprites
        // stay unset, which lets a test end a match that has no end screen.
        if (withEndScreen) {
            ui.gameOver = object("GameOver", "gameOverPanel");
            ui.winner = text("Winner", "winnerText");
            ui.resultImage = scene().CreateGameObject("ResultImage")->AddComponent<engine::Image>();
            Set(*director, "resultTeamImage", engine::Ref<engine::Image>(ui.resultImage));
            // Two separate sprites, so a test can tell by the pointer alone which one the result
            // image was given.
            winSprite = MakeSprite();
            loseSprite = MakeSprite();
            Set(*director, "winningTeamSprite", winSprite);
            Set(*director, "losingTeamSprite", loseSprite);
        }
    }

    // The last step of the setup: one call activates the object, and with it the managers and the
    // director if there is one.
    void Enable() { managers->SetActive(true); }

    static std::shared_ptr<engine::Sprite> MakeSprite() {
        auto texture = std::make_shared<engine::Texture2D>(4, 4);
        return engine::Sprite::Create(texture, engine::Rect{0.f, 0.f, 4.f, 4.f}, {0.5f, 0.5f});
    }

    // ---- driving plays ----------------------------------------------------------------------

    void Strike(CharacterEntity* batter) {
        // State and bounce are set before the event is raised, because listeners may read the ball
        // while they handle it.
        ball.state = BallState::Hit;
        ball.bounced = false;
        ballStateSignal->RaiseBallHit(batter, &ball, Vector3(0.f, 5.f, 10.f));
    }
    void Catch(bool bounced) {
        // Only announces a catch, with no fielder named. It does not call the ball's own Catch, so
        // state stays as it was and catches does not grow.
        ball.bounced = bounced;
        ballStateSignal->RaiseBallCaught(nullptr, &ball);
    }
    // The runner is not moved; listeners are merely told that the base was reached.
    void Arrive(CharacterEntity* runner, BasementPosition base) { runnerArrivalSignal->Raise(runner, base); }
    void Result(PlayResultType result, CharacterEntity* runner) { playResultSignal->RaisePlayConcluded(result, runner); }
    // A play that ends with one out at a base and no runner left running.
    void OutAtFirst(CharacterEntity* batter) {
        Strike(batter);
        Result(PlayResultType::OutAtBase, batter);
    }
    // The batter the team manager called last: the figure whose role is the batter's.
    CharacterEntity* CurrentBatter(const Roster& team) const {
        // Returns the first batter in roster order, or null when nobody on the team has the role,
        // as for the side in the field.
        for (const auto& f : team)
            if (f && dynamic_cast<CS::Roles::BatterRole*>(f->CurrentRole())) return f.get();
        return nullptr;
    }
    // The added half rounds to the nearest frame: 2.51 seconds is 150.6 frames and gives 151,
    // where a bare cast would cut it to 150.
    void RunSeconds(double seconds) { Frames(static_cast<int>(seconds * 60.0 + 0.5)); }

    // False for a null figure and also for one without a role, since dynamic_cast turns a null
    // pointer into null. ControlledBy treats a missing controller the same way.
    template <class Role>
    static bool Has(const CharacterEntity* f) {
        return f && dynamic_cast<const Role*>(f->CurrentRole()) != nullptr;
    }
    template <class C>
    static bool ControlledBy(const CharacterEntity* f) {
        return f && dynamic_cast<const C*>(f->Controller()) != nullptr;
    }

    // The log lines, in order, that contain one of the fragments.
    std::vector<std::string> LinesWith(std::initializer_list<const char*> fragments) const {
        std::vector<std::string> out;
        for (const std::string& line : log.Texts())
            for (const char* f : fragments)
                if (line.find(f) != std::string::npos) {
                    out.push_back(line);
                    // Stops at the first fragment found, so a line that matches several is listed
                    // once.
                    break;
                }
        return out;
    }

    GS::TeamSettingScriptable* teamA = nullptr;
    GS::TeamSettingScriptable* teamB = nullptr;
    engine::GameObject* managers = nullptr;
    TeamManager* teams = nullptr;
    TurnManager* turns = nullptr;
    GameDirector* director = nullptr;
    Widgets ui;
    std::shared_ptr<engine::Sprite> winSprite;
    std::shared_ptr<engine::Sprite> loseSprite;
    // Events carry this object's address, so it lives in the fixture and not in a helper, where it
    // would be gone while listeners might still hold it.
    StillBall ball;
    OrderLog orders;
};

}  // namespace match_test
