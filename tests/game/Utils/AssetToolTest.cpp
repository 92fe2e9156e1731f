// The new-asset tool: creation entries from the type table, new files that load back with the
// type's defaults, and the refusals (existing file, unsafe names, non-asset types).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Scripts/CharacterSystem/Scriptables/CharacterStatsScriptable.h"
#include "Scripts/GameSystem/Scriptables/BallPhysicsSettings.h"
#include "Scripts/GameSystem/Scriptables/TeamSettingScriptable.h"
#include "Scripts/Utils/AssetTool.h"
#include "engine/core/AssetRegistry.h"
#include "tests/support/EngineFixture.h"

namespace {

using Tarrowind::Utils::AssetTool;

// Checks the asset tool from both ends: the list of types it offers, and the files it writes for
// them. The list test needs no engine and compares entries and their printed form with a fixed
// table. The file tests write into a folder of their own, then read the result back either through
// the engine's asset registry or as raw text with this helper. The helper returns an empty string
// for a file that cannot be opened, so a missing file shows up as a failed text search.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(AssetToolEntries, ListsTheGameTypesWithTheirMenuData) {
    const auto entries = AssetTool::CreationEntries();
    // Each row is type name, menu path and default file name. The rows are looked up one by one,
    // so further entries in the list do not fail the test.
    const char* expected[][3] = {
        {"ThrowUIStateSignalScriptable", "Quorrel/Signals/UI/Throw UI State", "ThrowUIStateSignal"},
        {"BasementSignalScriptable", "Quorrel/Signals/Basement/BasementSignal", "BasementSignal"},
        {"TouchSignalScriptable", "Quorrel/Signals/Touch/TouchSignal", "TouchSignal"},
        {"BallStateSignalScriptable", "Quorrel/Signals/Ball/BallStateSignal", "BallStateSignal"},
        {"PlayResultSignalScriptable", "Quorrel/Signals/Play/PlayResultSignal", "PlayResultSignal"},
        {"RunnerArrivalSignalScriptable", "Quorrel/Signals/Character/RunnerArrivalSignal", "RunnerArrivalSignal"},
        {"CharacterSignalScriptable", "Quorrel/Signals/Character/CharacterSignal", "CharacterSignal"},
        {"FieldLayoutScriptable", "Quorrel/Field/FieldLayout", "FieldLayout"},
        {"LiveGameStatusScriptable", "Quorrel/Game/LiveGameStatus", "LiveGameStatus"},
        {"TeamSettingScriptable", "Quorrel/Game/TeamSetting", "TeamSetting"},
        {"CharacterStatsScriptable", "Quorrel/Character/CharacterStats", "CharacterStats"},
        {"BallPhysicsSettings", "Quorrel/Physics/Ball Physics Settings", "BallPhysicsSettings"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e[0]);
        // Searched by type name because the list is ordered by menu path, not in the order of this
        // table.
        const auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& x) { return x.typeName == e[0]; });
        ASSERT_NE(it, entries.end());
        EXPECT_EQ(it->menuPath, e[1]);
        EXPECT_EQ(it->fileName, e[2]);
    }
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                               [](const auto& a, const auto& b) { return a.menuPath < b.menuPath; }));

    const std::string text = AssetTool::FormatEntries(entries);
    std::istringstream lines(text);
    std::string line;
    bool sawThrowUi = false, sawTeam = false;
    while (std::getline(lines, line)) {
        if (line.find("Quorrel/Signals/UI/Throw UI State") != std::string::npos) {
            sawThrowUi = true;
            // The trailing space matters: without it the longer type name,
            // ThrowUIStateSignalScriptable, would match too.
            EXPECT_NE(line.find("ThrowUIStateSignal "), std::string::npos) << line;
            EXPECT_NE(line.find(" - "), std::string::npos) << line;  // no order
        }
        if (line.find("Quorrel/Game/TeamSetting") != std::string::npos) {
            sawTeam = true;
            // An order of 0 is printed as a number, unlike the dash of an entry that has none, so
            // zero is not mistaken for unset.
            EXPECT_NE(line.find(" 0 "), std::string::npos) << line;
        }
    }
    // The checks in the loop run only on matching lines; without these flags a missing line would
    // pass unnoticed.
    EXPECT_TRUE(sawThrowUi && sawTeam) << text;
}

class AssetToolFiles : public testing_support::EngineTest {
protected:
    // One folder per test process: ctest runs the cases of this fixture in parallel.
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                                ("quorrel_new_asset_" + std::to_string(::getpid()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted run may have left under the same name; removing a folder that is not
    // there is no error. The folder is not made again here, so the tool has to create it.
    void SetUp() override { std::filesystem::remove_all(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Turns a refusal into an empty path, so tests check the result with empty(). An empty name or
    // id leaves the choice to the tool, and the error text is overwritten on success as well.
    std::filesystem::path Create(const char* type, std::string name = "", std::string id = "", std::string* error = nullptr) {
        std::string e;
        auto p = AssetTool::Create({type, std::move(name), std::move(id), dir}, &e);
        if (error) *error = e;
        return p ? *p : std::filesystem::path();
    }
};

TEST_F(AssetToolFiles, NewFilesLoadBackWithTheDefaults) {
    const auto team = Create("TeamSettingScriptable");
    EXPECT_EQ(team.filename(), "TeamSetting.asset.json");
    const auto stats = Create("CharacterStatsScriptable", "Striker");
    // File name and id differ here, so the lookup further down shows that assets are registered by
    // id: "MatchBall" is found although the file is named after "Ball".
    const auto ball = Create("BallPhysicsSettings", "Ball", "MatchBall");
    ASSERT_FALSE(ball.empty());

    // A stats asset is usable only with its animation set: the new file names none, so it is
    // refused until one is given.
    std::string error;
    // One incomplete asset makes the load of the whole folder fail. The same folder is loaded
    // again below, and that must work after this refusal.
    ASSERT_FALSE(engine.assets().LoadDirectory(dir, &error));
    EXPECT_NE(error.find("asset 'Striker', field 'animatorController': missing required reference"), std::string::npos) << error;
    {
        std::string text = ReadFile(stats);
        const std::string unset = R"("animatorController": null)";
        // Has to be fatal: replacing at a position that was not found would throw. The search also
        // relies on the exact spacing the tool writes.
        ASSERT_NE(text.find(unset), std::string::npos) << text;
        text.replace(text.find(unset), unset.size(), R"("animatorController": "Player1")");
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the folder is loaded again.
        std::ofstream(stats) << text;
    }
    ASSERT_TRUE(engine.assets().LoadDirectory(dir, &error)) << error;
    auto* t = engine.assets().Get<Tarrowind::GameSystem::Scriptables::TeamSettingScriptable>("TeamSetting");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->TeamName, "Team A");
    // A null reference is accepted here, unlike the animator controller above, because this field
    // is not a required one.
    EXPECT_EQ(t->TeamCharacterStat, nullptr);
    auto* s = engine.assets().Get<Tarrowind::CharacterSystem::Scriptables::CharacterStatsScriptable>("Striker");
    ASSERT_NE(s, nullptr);  // the id defaults to the file name
    EXPECT_EQ(s->characterName, "New Player");
    EXPECT_FLOAT_EQ(s->throwingStrength, 5.f);
    auto* b = engine.assets().Get<Tarrowind::GameSystem::Scriptables::BallPhysicsSettings>("MatchBall");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->maxBounces, 3);
    EXPECT_FLOAT_EQ(b->spinDecay, 0.95f);
    EXPECT_FLOAT_EQ(b->gravityCurve.Evaluate(0.5f), 1.f);

    const std::string text = ReadFile(ball);
    EXPECT_NE(text.find("\"type\": \"BallPhysicsSettings\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"id\": \"MatchBall\""), std::string::npos) << text;
}

TEST_F(AssetToolFiles, NeverOverwrites) {
    const auto first = Create("TouchSignalScriptable");
    ASSERT_FALSE(first.empty());
    // The marker breaks the JSON, which does no harm: this file is only compared as text, never
    // loaded.
    std::ofstream(first, std::ios::app) << "edited";
    std::string error;
    EXPECT_TRUE(Create("TouchSignalScriptable", "", "", &error).empty());
    EXPECT_NE(error.find("already exists"), std::string::npos) << error;
    // The error alone is not enough: opening the file for writing before checking that it exists
    // would already have emptied it.
    EXPECT_NE(ReadFile(first).find("edited"), std::string::npos);
}

TEST_F(AssetToolFiles, RefusesUnsafeNamesAndNonAssetTypes) {
    struct Case {
        const char* type;
        const char* name;
        const char* errorFragment;
    };
    // The first five rows fail on the name with a valid type, the last two on the type with a
    // valid name. The backslash is refused even where the platform allows it in file names. An
    // absolute name matters because joining it to a folder path would drop the folder.
    const Case cases[] = {
        {"TouchSignalScriptable", "../Escaped", "invalid asset name"},
        {"TouchSignalScriptable", "sub/Touch", "invalid asset name"},
        {"TouchSignalScriptable", "sub\\Touch", "invalid asset name"},
        {"TouchSignalScriptable", "..", "invalid asset name"},
        {"TouchSignalScriptable", "/tmp/Absolute", "invalid asset name"},
        {"BasementView", "Marker", "not a data asset type"},
        {"NoSuchType", "X", "unknown type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_TRUE(Create(c.type, c.name, "", &error).empty());
        EXPECT_NE(error.find(c.errorFragment), std::string::npos) << error;
    }
    // This is where "../Escaped" would have landed, one level above the test folder.
    EXPECT_FALSE(std::filesystem::exists(dir.parent_path() / "Escaped.asset.json"));
    // A refusal may leave the folder missing or empty. The existence test comes first because
    // is_empty throws on a missing path.
    EXPECT_FALSE(std::filesystem::exists(dir) && !std::filesystem::is_empty(dir));
}

}  // namespace
