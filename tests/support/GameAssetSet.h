/*
 * Builds a set of scriptable assets in a registry and points a figure's fields at them through
 * reflection. CreateGameAssets comes first and fills the pointers; WireSharedAssets then hands
 * them one by one to Set, which writes each into the figure by field name. Run the other way
 * round, the wiring would pass on null pointers. Figures wired from the same set receive the same
 * asset pointers, which is how they come to share channels.
 */
#pragma once
// The shared assets every figure references (seven channels, field layout, runner list) and one
// character's stats, made in code for rigs that build figures without the asset files.
#include "Scripts/CharacterSystem/Scriptables/CharacterSignalScriptable.h"
#include "Scripts/CharacterSystem/Scriptables/CharacterStatsScriptable.h"
#include "Scripts/FieldSystem/Scriptables/BasementSignalScriptable.h"
#include "Scripts/FieldSystem/Scriptables/FieldLayoutScriptable.h"
#include "Scripts/GameSystem/Scriptables/BallStateSignalScriptable.h"
#include "Scripts/GameSystem/Scriptables/LiveGameStatusScriptable.h"
#include "Scripts/GameSystem/Scriptables/PlayResultSignalScriptable.h"
#include "Scripts/GameSystem/Scriptables/RunnerArrivalSignalScriptable.h"
#include "Scripts/InputSystem/Scriptables/TouchSignalScriptable.h"
#include "Scripts/UISystem/Scriptables/ThrowUIStateSignalScriptable.h"
#include <gtest/gtest.h>

#include "engine/core/AssetRegistry.h"
#include "engine/core/Reflection.h"

namespace testing_support {

// Holds plain pointers and frees none of them, so a copy of the struct refers to the same assets.
struct GameAssetSet {
    Tarrowind::CharacterSystem::Scriptables::CharacterSignalScriptable* characterSignal = nullptr;
    Tarrowind::GameSystem::Scriptables::BallStateSignalScriptable* ballStateSignal = nullptr;
    Tarrowind::InputSystem::Scriptables::TouchSignalScriptable* touchSignal = nullptr;
    Tarrowind::GameSystem::Scriptables::RunnerArrivalSignalScriptable* runnerArrivalSignal = nullptr;
    Tarrowind::GameSystem::Scriptables::PlayResultSignalScriptable* playResultSignal = nullptr;
    Tarrowind::FieldSystem::Scriptables::BasementSignalScriptable* basementSignal = nullptr;
    Tarrowind::UISystem::Scriptables::ThrowUIStateSignalScriptable* throwUIStateSignal = nullptr;
    Tarrowind::GameSystem::Scriptables::LiveGameStatusScriptable* liveGameStatus = nullptr;
    Tarrowind::FieldSystem::Scriptables::FieldLayoutScriptable* fieldLayout = nullptr;
    // Differs between characters, so WireSharedAssets leaves it out; a rig that wants it on a
    // figure passes it to Set itself.
    Tarrowind::CharacterSystem::Scriptables::CharacterStatsScriptable* stats = nullptr;

    // A second call overwrites every pointer here, so wire figures after the last one.
    void CreateGameAssets(engine::AssetRegistry& assets) {
        using namespace Tarrowind;
        characterSignal = assets.Create<CharacterSystem::Scriptables::CharacterSignalScriptable>("CharacterSignal");
        ballStateSignal = assets.Create<GameSystem::Scriptables::BallStateSignalScriptable>("BallStateSignal");
        // The string is the asset's name in the registry, and scene data refers to it:
        // TouchHandlerScene asks for the asset "TouchSignal".
        touchSignal = assets.Create<InputSystem::Scriptables::TouchSignalScriptable>("TouchSignal");
        runnerArrivalSignal = assets.Create<GameSystem::Scriptables::RunnerArrivalSignalScriptable>("RunnerArrivalSignal");
        playResultSignal = assets.Create<GameSystem::Scriptables::PlayResultSignalScriptable>("PlayResultSignal");
        basementSignal = assets.Create<FieldSystem::Scriptables::BasementSignalScriptable>("BasementSignal");
        // The asset name is shorter than the field name used in WireSharedAssets; the two strings
        // are separate keys and need not match.
        throwUIStateSignal = assets.Create<UISystem::Scriptables::ThrowUIStateSignalScriptable>("ThrowUI");
        liveGameStatus = assets.Create<GameSystem::Scriptables::LiveGameStatusScriptable>("LiveGameStatus");
        fieldLayout = assets.Create<FieldSystem::Scriptables::FieldLayoutScriptable>("FieldLayout");
        stats = assets.Create<CharacterSystem::Scriptables::CharacterStatsScriptable>("Stats");
    }

    // Sets a field by its registered name; a wrong name or value type fails the test.
    template <class V>
    static void Set(engine::Object& target, const char* field, const V& value) {
        // ASSERT_TRUE returns from Set alone, so after a failure WireSharedAssets still tries the
        // remaining fields and the test body runs on unless it checks for fatal failures.
        ASSERT_TRUE(engine::SetFieldByName(target, field, value)) << field;
    }

    // The nine asset references of a figure.
    void WireSharedAssets(engine::Object& figure) const {
        // V is deduced from the member, so the setter receives the exact asset pointer type, even
        // when the pointer is null.
        Set(figure, "characterSignal", characterSignal);
        Set(figure, "ballStateSignal", ballStateSignal);
        Set(figure, "touchSignal", touchSignal);
        Set(figure, "runnerArrivalSignal", runnerArrivalSignal);
        Set(figure, "playResultSignal", playResultSignal);
        Set(figure, "basementSignal", basementSignal);
        Set(figure, "throwUIStateSignal", throwUIStateSignal);
        Set(figure, "liveGameStatus", liveGameStatus);
        Set(figure, "fieldLayout", fieldLayout);
    }
};

}  // namespace testing_support
