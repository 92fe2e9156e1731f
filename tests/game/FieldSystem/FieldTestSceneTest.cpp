// The FieldTest scene with the game's asset files: it loads by name, registers its markers, runs
// clean, and its base button announces its base when the pointer taps it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Scripts/FieldSystem/Scriptables/BasementSignalScriptable.h"
#include "Scripts/FieldSystem/Scriptables/FieldLayoutScriptable.h"
#include "Scripts/Utils/AssetTool.h"
#include "engine/app/HeadlessRunner.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "engine/input/ScriptedInput.h"
#include "engine/core/Screen.h"
#include "tests/support/EngineFixture.h"

namespace {

using Tarrowind::FieldSystem::Enums::BasementPosition;
using Tarrowind::FieldSystem::Scriptables::BasementSignalScriptable;
using Tarrowind::FieldSystem::Scriptables::FieldLayoutScriptable;
using engine::Vector2;
using engine::Vector3;

// Both the fixture tests and the headless run count this text in the log, so a change to the
// registration message has to be made here as well.
constexpr const char* kRegistered = "FieldLayoutSO: Bases registradas y diccionario creado.";
const std::filesystem::path kAssets = std::filesystem::path(QUORREL_SOURCE_DIR) / "Assets";

class FieldTestScene : public testing_support::EngineTest {
protected:
    // The order matters: the data assets are loaded first, then the loader is set, and
    // LoadSceneNow uses that loader to find the scene by name. A failed ASSERT here makes
    // googletest skip the test body, so no test runs on a half-loaded scene.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(engine.assets().LoadDirectory(kAssets / "Data", &error)) << error;
        engine.SetSceneLoader(engine::SceneLoader::FromDirectory(kAssets / "Scenes"));
        ASSERT_TRUE(engine.LoadSceneNow("FieldTest")) << ::testing::PrintToString(log.Texts());
    }
    Vector3 WorldOf(const char* path) {
        auto* go = scene().Find(path);
        // A path that finds no object gives (-999, -999, -999), so a missing marker fails the
        // equality checks against the registered positions instead of crashing.
        return go ? go->transform()->position() : Vector3(-999.f);
    }
};

TEST_F(FieldTestScene, ChannelAssetsCarryTheirDefaultFileNamesAsIds) {
    for (const auto& entry : Tarrowind::Utils::AssetTool::CreationEntries()) {
        // Only entries with "Signal" in their type name, plus FieldLayout and LiveGameStatus, are
        // checked; the rest are passed over.
        if (entry.typeName.find("Signal") == std::string::npos && entry.fileName != "FieldLayout" &&
            entry.fileName != "LiveGameStatus")
            continue;
        SCOPED_TRACE(entry.typeName);
        const engine::ScriptableObject* a = engine.assets().Find(entry.fileName);
        ASSERT_NE(a, nullptr);
        // typeid of the dereferenced asset gives its concrete class, so a file with the right id
        // but another asset type fails here.
        EXPECT_EQ(engine::TypeNameOf(std::type_index(typeid(*a))), entry.typeName);
    }
}

TEST_F(FieldTestScene, RegistersTheFieldAndRunsClean) {
    auto* layout = engine.assets().Get<FieldLayoutScriptable>("FieldLayout");
    ASSERT_NE(layout, nullptr);
    // No frame has been run by this point, so the registration has to happen during the scene load
    // itself.
    EXPECT_EQ(log.Count(kRegistered), 1u);
    EXPECT_EQ(layout->GetBasePosition(BasementPosition::Home), WorldOf("Field/Bases/Home"));
    // First and Third register the position of their Anchor child, while Home and Second register
    // the base object's own.
    EXPECT_EQ(layout->GetBasePosition(BasementPosition::First), WorldOf("Field/Bases/First/Anchor"));
    EXPECT_NE(layout->GetBasePosition(BasementPosition::First), WorldOf("Field/Bases/First"));
    EXPECT_EQ(layout->GetBasePosition(BasementPosition::Second), WorldOf("Field/Bases/Second"));
    EXPECT_EQ(layout->GetBasePosition(BasementPosition::Third), WorldOf("Field/Bases/Third/Anchor"));
    EXPECT_EQ(layout->GetDefensivePosition(0), WorldOf("Field/Defense/Catcher"));
    EXPECT_EQ(layout->GetDefensivePosition(7), WorldOf("Field/Defense/RightField"));
    // Defensive indices run from 0 to 7; 8 is one past the end and answers with the zero vector.
    EXPECT_EQ(layout->GetDefensivePosition(8), Vector3(0));
    EXPECT_EQ(layout->BenchPoint(), WorldOf("Field/Bench"));

    Frames(120);
    EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty()) << ::testing::PrintToString(log.Texts());
    EXPECT_TRUE(log.Texts(engine::LogLevel::Warning).empty()) << ::testing::PrintToString(log.Texts());
    EXPECT_EQ(log.Count(kRegistered), 1u);  // once per creation, not per frame
}

TEST_F(FieldTestScene, TappingTheBaseButtonAnnouncesThird) {
    auto* signal = engine.assets().Get<BasementSignalScriptable>("BasementSignal");
    ASSERT_NE(signal, nullptr);
    struct Heard {
        std::vector<BasementPosition> bases;
        void On(BasementPosition b) { bases.push_back(b); }
    } heard;
    // The listener is a local object, so the same object and method pair is removed at the end,
    // before it goes out of scope and while the channel asset still lives.
    signal->AddOnTryThrowBallToBasement(&heard, &Heard::On);

    engine::ScriptedInput input(engine);
    const Vector2 onButton(static_cast<float>(engine::Screen::width()) - 100.f, 60.f);
    input.PressPointerAt(onButton);
    input.ReleasePointer();
    input.PressPointerAt({10.f, static_cast<float>(engine::Screen::height()) - 10.f});  // off the button
    input.ReleasePointer();
    Frames(1);
    // Comparing the whole vector checks the count as well as the base: the tap in the opposite
    // corner must add no second entry.
    EXPECT_EQ(heard.bases, std::vector<BasementPosition>{BasementPosition::Third});
    signal->RemoveOnTryThrowBallToBasement(&heard, &Heard::On);
}

TEST(FieldTestHeadless, RunsByNameAndPrintsTheRegistration) {
    // The capture starts before the run so that it also holds the messages logged while the scene
    // loads.
    engine::LogCapture log;
    engine::HeadlessOptions options;
    options.scene = "FieldTest";
    options.frames = 30;
    options.assetsRoot = kAssets;
    EXPECT_EQ(engine::RunHeadless(options), 0);
    EXPECT_EQ(log.Count(kRegistered), 1u);
    EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty()) << ::testing::PrintToString(log.Texts());
}

}  // namespace
