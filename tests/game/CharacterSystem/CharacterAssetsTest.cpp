#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Scripts/CharacterSystem/Scriptables/CharacterStatsScriptable.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/AssetRegistry.h"
#include "tests/support/EngineFixture.h"

namespace {

using Tarrowind::CharacterSystem::Scriptables::CharacterStatsScriptable;

class CharacterAssetsTest : public testing_support::EngineTest {};

// What the figures and their roles need from each character's data.
TEST_F(CharacterAssetsTest, BothCharactersLoadWithEveryStateAndTheEventsTheRolesWaitFor) {
    const std::filesystem::path root = QUORREL_SOURCE_DIR;
    std::string error;
    ASSERT_TRUE(engine.assets().LoadDirectory(root / "Assets/Data", &error)) << error;
    const CharacterStatsScriptable* first = engine.assets().Get<CharacterStatsScriptable>("Player1Stats");
    const CharacterStatsScriptable* second = engine.assets().Get<CharacterStatsScriptable>("Player2Stats");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first->characterName, second->characterName);
    EXPECT_TRUE(std::filesystem::exists(root / "Assets/Art/Characters/Player1.png"));
    EXPECT_TRUE(std::filesystem::exists(root / "Assets/Art/Characters/Player2.png"));

    for (const CharacterStatsScriptable* stats : {first, second}) {
        SCOPED_TRACE(stats->characterName);
        EXPECT_LE(stats->runningToPositionsMin, stats->runningToPositionsMax);
        const engine::AnimatorController* anim = stats->AnimatorController();
        ASSERT_NE(anim, nullptr);
        for (const char* name : {"Idle", "RunningUp", "RunningDown"}) {
            ASSERT_GE(anim->FindState(name), 0) << name;
            EXPECT_TRUE(anim->state(anim->FindState(name)).loop) << name;
        }
        // Each action clip hands the animation back at its very end; the swing strikes promptly.
        for (const char* name : {"HandingBall", "TossBall", "HittingBall", "Throwing"}) {
            const int i = anim->FindState(name);
            ASSERT_GE(i, 0) << name;
            const engine::AnimatorController::State& s = anim->state(i);
            ASSERT_FALSE(s.events.empty()) << name;
            EXPECT_EQ(s.events.back().method, "AnimationActionFinished") << name;
            EXPECT_FLOAT_EQ(s.events.back().time, s.length) << name;
        }
        const engine::AnimatorController::State& swing = anim->state(anim->FindState("HittingBall"));
        bool strikes = false;
        for (const auto& e : swing.events)
            if (e.method == "RaiseOnHitTriggered") {
                strikes = true;
                EXPECT_LE(e.time, 0.25f);
            }
        EXPECT_TRUE(strikes);
    }
}

}  // namespace
