/*
 * Prepares the engine with the real asset folders, loads the match scene and plays it frame by
 * frame until the director reports an end. SetUp only points the engine at the assets; a test must
 * call Load before it uses director, teams, turns or ball, which are null until then. PlayToTheEnd
 * steps the engine and watches the director. RunCounter listens on the runner arrival channel
 * beside the game and keeps its own score, to be compared with the director's.
 */
#pragma once
// The match scene from Assets, loaded as the program loads it, with the managers at hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "Scripts/CharacterSystem/Entities/CharacterEntity.h"
#include "Scripts/GameSystem/Controllers/BallController.h"
#include "Scripts/GameSystem/Managers/GameDirector.h"
#include "Scripts/GameSystem/Managers/HeadlessMatch.h"
#include "Scripts/GameSystem/Managers/TeamManager.h"
#include "Scripts/GameSystem/Managers/TurnManager.h"
#include "Scripts/GameSystem/Scriptables/RunnerArrivalSignalScriptable.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/app/HeadlessRunner.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/render/SpriteLibrary.h"
#include "tests/support/EngineFixture.h"

namespace match_test {

class MatchScene : public testing_support::EngineTest {
protected:
    using GameDirector = Tarrowind::GameSystem::Managers::GameDirector;
    using TeamManager = Tarrowind::GameSystem::Managers::TeamManager;
    using TurnManager = Tarrowind::GameSystem::Managers::TurnManager;
    using HeadlessMatch = Tarrowind::GameSystem::Managers::HeadlessMatch;
    using BallController = Tarrowind::GameSystem::Controllers::BallController;

    // One frame at 60 frames a second; a match of one inning lasts a few minutes of play.
    static constexpr int kMatchFrameLimit = 60 * 60 * 15;

    void SetUp() override {
        root = engine::DefaultAssetsRoot();
        // The directories and the data assets are set up before any scene is loaded, so that they
        // are there when Load brings in the match.
        engine.Module<engine::AnimationSystem>().SetDirectory(root / "Animation");
        engine.Module<engine::SpriteLibrary>().SetDirectory(root / "Art");
        std::string error;
        ASSERT_TRUE(engine.assets().LoadDirectory(root / "Data", &error)) << error;
        engine.SetSceneLoader(engine::SceneLoader::FromDirectory(root / "Scenes"));
    }
    void TearDown() override {
        // Drops the match scene and steps one frame, so that it is gone before the engine itself
        // is taken down.
        engine.NewScene("Empty");
        Frames(1);
    }

    // Loads the match; with `cpuInnings` both teams go to the computer for that many innings.
    void Load(std::optional<int> cpuInnings = std::nullopt) {
        ASSERT_TRUE(engine.LoadSceneNow("Match")) << testing::PrintToString(log.Texts());
        if (cpuInnings) {
            // Runs after the scene has loaded but before the first stepped frame, so the computer
            // has both teams from the start.
            ASSERT_TRUE(HeadlessMatch::Prepare(engine, *cpuInnings));
        }
        director = HeadlessMatch::FindDirector(engine);
        // This leaves Load only, not the test. PlayToTheEnd dereferences director and needs Load
        // to have succeeded.
        ASSERT_NE(director, nullptr);
        teams = scene().FindObjectOfType<TeamManager>();
        turns = scene().FindObjectOfType<TurnManager>();
        ball = scene().FindObjectOfType<BallController>();
    }

    // Steps to the end screen; false when the frame limit comes first.
    bool PlayToTheEnd(int frameLimit = kMatchFrameLimit) {
        // A failed start also stops the stepping and returns true, which spares 54000 idle frames.
        // True therefore means that play is over, not that the match was played properly.
        return engine.StepUntil([&] { return director->HasEnded() || director->HasFailedToStart(); }, frameLimit);
    }

    std::vector<std::string> LinesWith(std::initializer_list<const char*> fragments) const {
        std::vector<std::string> out;
        for (const std::string& line : log.Texts())
            for (const char* f : fragments)
                if (line.find(f) != std::string::npos) {
                    out.push_back(line);
                    // One matching fragment is enough, and leaving the loop here keeps a line from
                    // being listed twice.
                    break;
                }
        return out;
    }

    std::filesystem::path root;
    GameDirector* director = nullptr;
    TeamManager* teams = nullptr;
    TurnManager* turns = nullptr;
    BallController* ball = nullptr;
};

// Runs credited to the team whose roster holds the runner who reached home, until the end screen
// (the director credits the batting side, so a side mixed up in the change of sides shows).
struct RunCounter {
    using RunnerArrivalSignal = Tarrowind::GameSystem::Scriptables::RunnerArrivalSignalScriptable;
    using BasementPosition = Tarrowind::FieldSystem::Enums::BasementPosition;
    using CharacterEntity = Tarrowind::CharacterSystem::Entities::CharacterEntity;

    // Index 0 is team A and index 1 team B, whichever side is batting.
    int runs[2] = {0, 0};
    // Arrivals at home after the match has ended, kept apart so that they do not spoil the
    // comparison of scores.
    int late = 0;

    ~RunCounter() {
        // The handler is built afresh for the removal. It is the pair of this and 1 that ties it
        // to the one added in Attach, as two lambdas cannot be compared. The counter must
        // therefore stay at one address while attached.
        if (channel_) channel_->OnRunnerArrived = channel_->OnRunnerArrived - Handler();
    }
    void Attach(engine::AssetRegistry& assets, Tarrowind::GameSystem::Managers::TeamManager* teams,
                Tarrowind::GameSystem::Managers::GameDirector* director) {
        // Both pointers are stored before subscribing, because the handler uses them without a
        // check. They must stay valid until the counter is destroyed.
        teams_ = teams;
        director_ = director;
        channel_ = assets.Get<RunnerArrivalSignal>("RunnerArrivalSignal");
        ASSERT_NE(channel_, nullptr);
        channel_->OnRunnerArrived = channel_->OnRunnerArrived + Handler();
    }

private:
    RunnerArrivalSignal::RunnerArrivedHandler Handler() {
        return RunnerArrivalSignal::RunnerArrivedHandler::Function(this, 1, [this](CharacterEntity* runner, BasementPosition base) {
            if (base != BasementPosition::Home) return;
            if (director_->HasEnded()) {
                ++late;
                return;
            }
            const auto holds = [runner](const Tarrowind::GameSystem::Managers::TeamManager::Roster& roster) {
                // Membership is looked up in the rosters themselves, so the count does not depend
                // on who the game thinks is batting.
                return std::find(roster.begin(), roster.end(), engine::Ref<CharacterEntity>(runner)) != roster.end();
            };
            if (holds(teams_->TeamAPlayers()))
                ++runs[0];
            else if (holds(teams_->TeamBPlayers()))
                ++runs[1];
            else
                ADD_FAILURE() << "a run by a figure of neither team";
        });
    }
    Tarrowind::GameSystem::Managers::TeamManager* teams_ = nullptr;
    Tarrowind::GameSystem::Managers::GameDirector* director_ = nullptr;
    RunnerArrivalSignal* channel_ = nullptr;
};

}  // namespace match_test
