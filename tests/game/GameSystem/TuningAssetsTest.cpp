// Team settings, character stats and ball physics settings: defaults of a newly made asset, the
// inspector metadata, and loading from asset files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

#include "Scripts/CharacterSystem/Scriptables/CharacterStatsScriptable.h"
#include "Scripts/GameSystem/Scriptables/BallPhysicsSettings.h"
#include "Scripts/GameSystem/Scriptables/TeamSettingScriptable.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/Reflection.h"
#include "tests/support/EngineFixture.h"

namespace {

using Tarrowind::CharacterSystem::Controllers::Interfaces::CharacterControllerType;
using Tarrowind::CharacterSystem::Scriptables::CharacterStatsScriptable;
using Tarrowind::GameSystem::Scriptables::BallPhysicsSettings;
using Tarrowind::GameSystem::Scriptables::TeamSettingScriptable;

// Made the way the creation menu makes one: through the type table.
template <class T>
std::unique_ptr<T> MakeFromMenu(const char* typeName) {
    // Looks the type up by its registered name and runs its factory. An unknown name or a type
    // without a factory gives null, so callers assert on the result before reading fields.
    const engine::TypeInfo* t = engine::TypeRegistry::Instance().Find(typeName);
    if (!t || !t->create) return nullptr;
    return std::unique_ptr<T>(dynamic_cast<T*>(t->create().release()));
}

TEST(TuningAssets, NewAssetsHoldTheirDefaults) {
    auto team = MakeFromMenu<TeamSettingScriptable>("TeamSettingScriptable");
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(team->ControllerType, CharacterControllerType::Human);
    EXPECT_EQ(team->TeamName, "Team A");
    // A new team has no stats until one is assigned, so code reading a fresh asset must allow for
    // null here.
    EXPECT_EQ(team->TeamCharacterStat, nullptr);

    auto stats = MakeFromMenu<CharacterStatsScriptable>("CharacterStatsScriptable");
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->characterName, "New Player");
    // These seven stats share one default, so a single loop covers them. A stat given a different
    // default has to leave this list.
    for (float v : {stats->runningToBaseSpeed, stats->runningFieldSpeed, stats->runningToPositionsMin,
                    stats->runningToPositionsMax, stats->battingPower, stats->throwingStrength, stats->catchRadius})
        EXPECT_FLOAT_EQ(v, 5.f);

    auto ball = MakeFromMenu<BallPhysicsSettings>("BallPhysicsSettings");
    ASSERT_NE(ball, nullptr);
    EXPECT_FLOAT_EQ(ball->ballMass, 0.145f);
    EXPECT_FLOAT_EQ(ball->ballRadius, 0.037f);
    EXPECT_FLOAT_EQ(ball->dragCoefficient, 0.3f);
    EXPECT_FLOAT_EQ(ball->magnusCoefficient, 0.15f);
    EXPECT_FLOAT_EQ(ball->airDensity, 1.225f);
    EXPECT_FLOAT_EQ(ball->bounceMultiplier, 0.6f);
    EXPECT_FLOAT_EQ(ball->minBounceVelocity, 0.5f);
    EXPECT_EQ(ball->maxBounces, 3);
    EXPECT_FLOAT_EQ(ball->groundFriction, 0.4f);
    EXPECT_FLOAT_EQ(ball->spinDecay, 0.95f);
    EXPECT_FLOAT_EQ(ball->trailTime, 2.f);
    EXPECT_FLOAT_EQ(ball->trailWidth, 0.02f);
    // The step of 0.125 is exact in binary, so t reaches exactly 1 and the curve is sampled at
    // nine points, both ends included. A flat 1 leaves gravity unchanged.
    for (float t = 0.f; t <= 1.f; t += 0.125f) EXPECT_FLOAT_EQ(ball->gravityCurve.Evaluate(t), 1.f) << t;
}

TEST(TuningAssets, InspectorMetadata) {
    struct Row {
        const char* type;
        const char* field;
        // Only the field that opens a group carries the header, and later fields of the group have
        // an empty one: runningToBaseSpeed holds "Gameplay Stats" while battingPower, further down
        // the same group, holds "". Moving a field to the front of its group therefore changes two
        // rows.
        const char* header;
        std::optional<std::pair<float, float>> range;
    };
    using P = std::pair<float, float>;
    const Row rows[] = {
        {"CharacterStatsScriptable", "characterName", "Basic Info", std::nullopt},
        {"CharacterStatsScriptable", "runningToBaseSpeed", "Gameplay Stats", P{1, 100}},
        {"CharacterStatsScriptable", "runningToPositionsMax", "", P{1, 100}},
        {"CharacterStatsScriptable", "battingPower", "", P{1, 30}},
        {"CharacterStatsScriptable", "throwingStrength", "", P{1, 200}},
        {"CharacterStatsScriptable", "catchRadius", "", P{1, 30}},
        {"BallPhysicsSettings", "ballMass", "Physical Properties", P{0.1f, 0.5f}},
        {"BallPhysicsSettings", "dragCoefficient", "Aerodynamics", P{0.1f, 0.5f}},
        {"BallPhysicsSettings", "bounceMultiplier", "Bounce Properties", P{0.3f, 0.8f}},
        {"BallPhysicsSettings", "maxBounces", "", P{1, 10}},
        {"BallPhysicsSettings", "groundFriction", "Surface Friction", P{0.1f, 0.8f}},
        {"BallPhysicsSettings", "spinDecay", "", P{0.8f, 0.99f}},
        {"BallPhysicsSettings", "gravityCurve", "Gravity Modification", std::nullopt},
        {"BallPhysicsSettings", "trailTime", "Visual Effects", P{0.1f, 5.f}},
        {"BallPhysicsSettings", "trailColor", "", std::nullopt},
        {"TeamSettingScriptable", "TeamCharacterStat", "", std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.type) + "." + r.field);
        const engine::TypeInfo* t = engine::TypeRegistry::Instance().Find(r.type);
        ASSERT_NE(t, nullptr);
        const engine::FieldInfo* f = t->FindField(r.field);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->options.header, r.header);
        // Compares the optional as a whole: a field without a range must hold no value, and the
        // bounds must match exactly, which is why the rows use float literals such as 0.1f.
        EXPECT_EQ(f->options.range, r.range);
    }
    // The 14 are the twelve numbers checked in the defaults test plus gravityCurve and trailColor.
    // Adding or dropping a registered field means changing this count.
    EXPECT_EQ(engine::TypeRegistry::Instance().Find("BallPhysicsSettings")->fields.size(), 14u);

    struct Entry {
        const char* type;
        const char* file;
        const char* path;
        // No value and 0 are different answers: two of the types register an order of 0, the ball
        // settings register none.
        std::optional<int> order;
    };
    const Entry entries[] = {
        {"TeamSettingScriptable", "TeamSetting", "Quorrel/Game/TeamSetting", 0},
        {"CharacterStatsScriptable", "CharacterStats", "Quorrel/Character/CharacterStats", 0},
        {"BallPhysicsSettings", "BallPhysicsSettings", "Quorrel/Physics/Ball Physics Settings", std::nullopt},
    };
    for (const Entry& e : entries) {
        const engine::TypeInfo* t = engine::TypeRegistry::Instance().Find(e.type);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->menuFileName, e.file);
        EXPECT_EQ(t->menuPath, e.path);
        EXPECT_EQ(t->menuOrder, e.order);
    }
}

class TuningAssetFiles : public testing_support::EngineTest {
protected:
    // One folder per test process: ctest runs the cases of this fixture in parallel.
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                                ("quorrel_tuning_assets_" + std::to_string(::getpid()));
    void SetUp() override {
        // A process id can come round again, so a folder left by an earlier run is cleared before
        // use. LoadDirectory would otherwise pick up its files too.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The stream is a temporary, so the text is flushed and the file closed when the statement
    // ends, before a test loads the folder. Writing the same name again replaces the old content.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
};

TEST_F(TuningAssetFiles, TeamSettingTakesItsStatsByReference) {
    Write("Striker.asset.json",
          R"({"type": "CharacterStatsScriptable", "id": "Striker", "characterName": "Lía", "battingPower": 12.5,
              "animatorController": "Player1"})");
    Write("TeamB.asset.json",
          R"({"type": "TeamSettingScriptable", "id": "TeamB", "ControllerType": "CPU", "TeamName": "Team B",
              "TeamCharacterStat": {"asset": "Striker"}})");
    std::string error;
    // Both files load in one call, and the team's reference names the stats by id, not by file
    // name or path.
    ASSERT_TRUE(engine.assets().LoadDirectory(dir, &error)) << error;
    auto* team = engine.assets().Get<TeamSettingScriptable>("TeamB");
    auto* stats = engine.assets().Get<CharacterStatsScriptable>("Striker");
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(team->ControllerType, CharacterControllerType::CPU);
    EXPECT_EQ(team->TeamName, "Team B");
    // The same object, not an equal copy: the reference resolves to the asset the registry hands
    // out under "Striker".
    EXPECT_EQ(team->TeamCharacterStat, stats);
    // The accented letter checks that text beyond ASCII comes through loading unchanged.
    EXPECT_EQ(stats->characterName, "Lía");
    EXPECT_FLOAT_EQ(stats->battingPower, 12.5f);
    EXPECT_FLOAT_EQ(stats->catchRadius, 5.f);  // unset fields keep the constructor's defaults
}

TEST_F(TuningAssetFiles, AWrongControllerNameIsOneErrorNamingTheField) {
    Write("TeamA.asset.json", R"({"type": "TeamSettingScriptable", "id": "TeamA", "ControllerType": "Robot"})");
    std::string error;
    // An enum is read by its name, and "Robot" is not one of them. The load fails instead of
    // falling back to the default Human, and the asset is not registered.
    EXPECT_FALSE(engine.assets().LoadDirectory(dir, &error));
    EXPECT_NE(error.find("TeamA"), std::string::npos) << error;
    EXPECT_NE(error.find("ControllerType"), std::string::npos) << error;
    EXPECT_EQ(engine.assets().Find("TeamA"), nullptr);
}

// Stats that would leave a match unable to end, or a figure without its animation set, are
// refused when the file loads.
TEST_F(TuningAssetFiles, StatsThatCannotPlayAMatchAreRefusedNamingTheField) {
    // Three checks show up here. A value past the float limit of about 3.4e38, such as 1e39, is
    // refused as too large. 1e30 fits a float but fails the upper limit of 1000, as does 1000.5.
    // Zero and negative values get the "above zero" message. These limits are wider than the
    // inspector ranges: catchRadius has a range of 1 to 30 there, yet a file is refused only above
    // 1000.
    const struct {
        const char* fields;
        // Matched as part of the full message, so some rows stop before the "got" value. Where it
        // is given, its format counts too: 1e9 is reported as 1000000000 but 1e30 as 1e+30.
        const char* error;
    } cases[] = {
        {R"("catchRadius": 0)", "field 'catchRadius': must be above zero, got 0"},
        {R"("catchRadius": -2)", "field 'catchRadius': must be above zero, got -2"},
        {R"("runningToBaseSpeed": 0)", "field 'runningToBaseSpeed': must be above zero"},
        {R"("runningFieldSpeed": -1)", "field 'runningFieldSpeed': must be above zero"},
        {R"("runningToPositionsMin": 0)", "field 'runningToPositionsMin': must be above zero"},
        {R"("runningToPositionsMax": 0)", "field 'runningToPositionsMax': must be above zero"},
        {R"("throwingStrength": 0)", "field 'throwingStrength': must be above zero"},
        {R"("throwingStrength": 1e39)", "field 'throwingStrength': 1e+39 is too large for a float"},
        // Finite but past anything a figure can do: the ball or the figures would not settle.
        {R"("throwingStrength": 1e30)", "field 'throwingStrength': must be from 0 to 1000, got 1e+30"},
        {R"("catchRadius": 1000.5)", "field 'catchRadius': must be from 0 to 1000, got 1000.5"},
        {R"("runningFieldSpeed": 1e9)", "field 'runningFieldSpeed': must be from 0 to 1000, got 1000000000"},
        {R"("runningToPositionsMax": 5e4)", "field 'runningToPositionsMax': must be from 0 to 1000, got 50000"},
        {R"("battingPower": 1e30)", "field 'battingPower': must be from 0 to 1000, got 1e+30"},
        // A strike that sends the ball back past the plate: no out is made for a long while.
        {R"("battingPower": -1)", "field 'battingPower': must be above zero, got -1"},
        {R"("animatorController": null)", "field 'animatorController': missing required reference"},
        {R"("animatorController": "../Scenes/Match.scene")", "field 'animatorController': animation controller id"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        // A valid animatorController comes first, so the number rows fail for their own field
        // alone. The last two rows repeat that key, and the errors they expect rely on the later
        // value being the one that is read.
        std::string text = R"({"type": "CharacterStatsScriptable", "id": "Striker", "animatorController": "Player1", )";
        Write("Striker.asset.json", text + c.fields + "}");
        std::string error;
        EXPECT_FALSE(engine.assets().LoadDirectory(dir, &error));
        // The message opens with both the file name and the asset id, so a bad value can be traced
        // when a folder holds many assets.
        EXPECT_NE(error.find("Striker.asset.json: asset 'Striker', "), std::string::npos) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // The rows share one registry, so this also keeps them independent: a refused asset leaves
        // nothing under "Striker" for the next row to run into.
        EXPECT_EQ(engine.assets().Find("Striker"), nullptr);
    }
}

}  // namespace
