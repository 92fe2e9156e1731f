/*
 * Loads the two characters' data from the source tree and checks that it can carry a figure and
 * its roles. The second character is given to a figure assembled by hand, to show that its sprite
 * and animation set reach the renderer and the animator. Both characters then go through the same
 * checks of speed range, picture size, animation frames and clip events.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Scripts/CharacterSystem/Entities/CharacterEntity.h"
#include "Scripts/CharacterSystem/Scriptables/CharacterStatsScriptable.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/SpriteRenderer.h"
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

    // A figure takes the character's look and animation set.
    engine::GameObject* go = scene().CreateGameObject("Fig");
    // Inactive while it is put together, so the references below are in place before the figure is
    // switched on.
    go->SetActive(false);
    auto* renderer = go->AddComponent<engine::SpriteRenderer>();
    auto* animator = go->AddComponent<engine::Animator>();
    auto* figure = go->AddComponent<Tarrowind::CharacterSystem::Entities::CharacterEntity>();
    // The field is found by its name, so renaming it makes this fail at once and not later as a
    // missing picture.
    ASSERT_TRUE(engine::SetFieldByName(*figure, "spriteRenderer", engine::Ref<engine::SpriteRenderer>(renderer)));
    ASSERT_TRUE(engine::SetFieldByName(*figure, "animator", engine::Ref<engine::Animator>(animator)));
    go->SetActive(true);
    // Only the look is under test here, so the remaining arguments are left null.
    figure->Init(const_cast<CharacterStatsScriptable*>(second), nullptr, nullptr, nullptr);
    EXPECT_EQ(renderer->sprite(), second->Sprite());
    EXPECT_EQ(animator->controller(), second->AnimatorController());
    // Once animated the figure shows the idle frames, standing where its own sprite stood.
    Frames(2);
    ASSERT_NE(renderer->sprite(), nullptr);
    // A different sprite proves that the animator has taken over. The same foot height and scale,
    // checked next, keep the figure from shifting or changing size at that moment.
    EXPECT_NE(renderer->sprite(), second->Sprite());
    EXPECT_EQ(renderer->sprite()->normalizedPivot().y, second->Sprite()->normalizedPivot().y);
    EXPECT_EQ(renderer->sprite()->pixelsPerUnit(), second->Sprite()->pixelsPerUnit());

    for (const CharacterStatsScriptable* stats : {first, second}) {
        SCOPED_TRACE(stats->characterName);
        EXPECT_LE(stats->runningToPositionsMin, stats->runningToPositionsMax);
        ASSERT_NE(stats->Sprite(), nullptr);
        const engine::Sprite& look = *stats->Sprite();
        EXPECT_EQ(look.texture()->width(), 80);
        EXPECT_EQ(look.texture()->height(), 96);
        EXPECT_FLOAT_EQ(look.normalizedPivot().y, 0.f) << "stands on its feet";
        const engine::AnimatorController* anim = stats->AnimatorController();
        ASSERT_NE(anim, nullptr);
        // Every state is animated, and every frame is a picture the size of the stats' one, so the
        // figure does not jump when its state changes.
        for (const engine::AnimatorController::State& s : anim->states()) {
            // With fewer than two frames a state would be a still picture. The idle state may do
            // with two, the others need three.
            EXPECT_GE(s.frames.size(), s.name == "Idle" ? 2u : 3u) << s.name;
            for (const std::string& frame : s.frames) {
                // Loaded with the pivot at the bottom centre and 50 pixels per unit, so a picture
                // of 80 by 96 pixels stands 1.6 wide and 1.92 high.
                auto sprite = engine.Module<engine::SpriteLibrary>().Load(frame, {0.5f, 0.f}, 50.f, &error);
                ASSERT_NE(sprite, nullptr) << s.name << ": " << error;
                EXPECT_EQ(sprite->texture()->width(), look.texture()->width()) << frame;
                EXPECT_EQ(sprite->texture()->height(), look.texture()->height()) << frame;
            }
        }
        for (const char* name : {"Idle", "RunningUp", "RunningDown"}) {
            // A missing state gives a negative index, so this has to pass before the index is
            // used.
            ASSERT_GE(anim->FindState(name), 0) << name;
            EXPECT_TRUE(anim->state(anim->FindState(name)).loop) << name;
        }
        // Each action clip hands the animation back at its very end; the swing strikes promptly.
        for (const char* name : {"HandingBall", "TossBall", "HittingBall", "Throwing"}) {
            const int i = anim->FindState(name);
            ASSERT_GE(i, 0) << name;
            const engine::AnimatorController::State& s = anim->state(i);
            // Stops here on an empty list, since the checks below read its last element.
            ASSERT_FALSE(s.events.empty()) << name;
            EXPECT_EQ(s.events.back().method, "AnimationActionFinished") << name;
            // If this event were missing, the figure would stay locked in the clip; if it came
            // early, the clip would be cut short.
            EXPECT_FLOAT_EQ(s.events.back().time, s.length) << name;
        }
        // The index needs no check of its own, as the loop above has already required this state.
        const engine::AnimatorController::State& swing = anim->state(anim->FindState("HittingBall"));
        bool strikes = false;
        for (const auto& e : swing.events)
            if (e.method == "RaiseOnHitTriggered") {
                strikes = true;
                EXPECT_LE(e.time, 0.25f);
            }
        // Without the flag, a swing that has no strike event would pass unnoticed, because the
        // time limit is checked only for events that are found.
        EXPECT_TRUE(strikes);
    }
}

}  // namespace
