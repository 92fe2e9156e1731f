#pragma once
// The match scene from Assets, loaded as the program loads it, with the managers at hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "Scripts/CharacterSystem/Entities/CharacterEntity.h"
#include "Scripts/GameSystem/Controllers/BallController.h"
#include "Scripts/GameSystem/Managers/GameDirector.h"
#include "Scripts/GameSystem/Managers/HeadlessMatch.h"
#include "Scripts/GameSystem/Managers/TeamManager.h"
#include "Scripts/GameSystem/Managers/TurnManager.h"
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
        engine.Module<engine::AnimationSystem>().SetDirectory(root / "Animation");
        engine.Module<engine::SpriteLibrary>().SetDirectory(root / "Art");
        std::string error;
        ASSERT_TRUE(engine.assets().LoadDirectory(root / "Data", &error)) << error;
        engine.SetSceneLoader(engine::SceneLoader::FromDirectory(root / "Scenes"));
    }
    void TearDown() override {
        engine.NewScene("Empty");
        Frames(1);
    }

    // Loads the match; with `cpuInnings` both teams go to the computer for that many innings.
    void Load(std::optional<int> cpuInnings = std::nullopt) {
        ASSERT_TRUE(engine.LoadSceneNow("Match")) << testing::PrintToString(log.Texts());
        if (cpuInnings) {
            ASSERT_TRUE(HeadlessMatch::Prepare(engine, *cpuInnings));
        }
        director = HeadlessMatch::FindDirector(engine);
        ASSERT_NE(director, nullptr);
        teams = scene().FindObjectOfType<TeamManager>();
        turns = scene().FindObjectOfType<TurnManager>();
        ball = scene().FindObjectOfType<BallController>();
    }

    // Steps to the end screen; false when the frame limit comes first.
    bool PlayToTheEnd(int frameLimit = kMatchFrameLimit) {
        return engine.StepUntil([&] { return director->HasEnded() || director->HasFailedToStart(); }, frameLimit);
    }

    std::vector<std::string> LinesWith(std::initializer_list<const char*> fragments) const {
        std::vector<std::string> out;
        for (const std::string& line : log.Texts())
            for (const char* f : fragments)
                if (line.find(f) != std::string::npos) {
                    out.push_back(line);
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

// Runs attributed to the batting team at each run the turn manager counts, until the end screen.
struct RunCounter {
    int runs[2] = {0, 0};
    int late = 0;
    void Attach(Tarrowind::GameSystem::Managers::TurnManager* turns, Tarrowind::GameSystem::Managers::TeamManager* teams,
                Tarrowind::GameSystem::Managers::GameDirector* director) {
        turns->AddOnScored(engine::Handler<int>::Function(this, 1, [this, teams, director](int count) {
            if (count == 0) return;  // a new half-inning's reset
            if (director->HasEnded())
                ++late;
            else
                ++runs[teams->IsTeamAAttacking() ? 0 : 1];
        }));
    }
};

}  // namespace match_test
