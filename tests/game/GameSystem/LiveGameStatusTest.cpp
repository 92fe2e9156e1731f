// The live runner-target list: lead runner, add-or-update in place, removal, and runners whose
// figures were destroyed (they equal an empty reference).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Scripts/CharacterSystem/Entities/CharacterEntity.h"
#include "Scripts/GameSystem/Scriptables/LiveGameStatusScriptable.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "tests/support/EngineFixture.h"

#include <unistd.h>

namespace {

using Tarrowind::CharacterSystem::Entities::CharacterEntity;
using Tarrowind::FieldSystem::Enums::BasementPosition;
using Tarrowind::GameSystem::Scriptables::LiveGameStatusScriptable;

// Runner entries go into the status asset through AddOrUpdateRunnerTarget, or are pushed straight
// into its list, and come back through the queries. List order matters throughout, since a lookup
// by base takes the earliest entry for that base. Destroying a figure leaves its entry in place
// with a reference that reads as empty, so stale and null runners are treated alike. The
// asset-file test uses a separate registry, and the menu test reads only the type table.
class LiveGameStatusTest : public testing_support::EngineTest {
protected:
    LiveGameStatusTest() {
        engine.NewScene("Runners");
        a = Figure("a");
        b = Figure("b");
        c = Figure("c");
        status = engine.assets().Create<LiveGameStatusScriptable>("LiveGameStatus");
    }
    CharacterEntity* Figure(const char* name) { return scene().CreateGameObject(name)->AddComponent<CharacterEntity>(); }
    // Flattens the list to "name:Base" strings, so one comparison checks runners, bases and order
    // together. A null or destroyed runner prints as "-" because its name must not be read.
    std::vector<std::string> Entries() {
        std::vector<std::string> out;
        for (const auto& s : status->GetRunnerTargets())
            out.push_back((s.runner ? s.runner->name() : std::string("-")) + ":" + engine::EnumName(s.targetBase));
        return out;
    }
    void Kill(CharacterEntity* f) { engine::Object::DestroyImmediate(f->gameObject()); }

    CharacterEntity *a = nullptr, *b = nullptr, *c = nullptr;
    LiveGameStatusScriptable* status = nullptr;
};

TEST_F(LiveGameStatusTest, LeadRunnerIsTheOneHeadingFurthest) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, BasementPosition>> entries;  // figure index (0 a, 1 b, 2 c)
        int expectedRunner;                                     // -1: no value
        BasementPosition expectedBase;
    };
    // The base decides, not the place in the list: a to First then b to Third gives b, while a to
    // Second then b to First gives a. Place counts only as a tie-break: with c and a both heading
    // for Second, the earlier entry c wins.
    const Case cases[] = {
        {"first and third", {{0, BasementPosition::First}, {1, BasementPosition::Third}}, 1, BasementPosition::Third},
        {"second beats first", {{0, BasementPosition::Second}, {1, BasementPosition::First}}, 0, BasementPosition::Second},
        {"first entry per base wins", {{2, BasementPosition::Second}, {0, BasementPosition::Second}}, 2, BasementPosition::Second},
        {"home is never the lead", {{0, BasementPosition::Home}, {1, BasementPosition::Home}}, -1, BasementPosition::Home},
        {"empty", {}, -1, BasementPosition::Home},
    };
    CharacterEntity* figures[] = {a, b, c};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The cases share one asset, and a runner left over from the case before would compete for
        // the lead or be updated in its old place.
        status->ClearState();
        for (auto [i, base] : k.entries) status->AddOrUpdateRunnerTarget(figures[i], base);
        const auto lead = status->GetLeadRunnerPlay();
        if (k.expectedRunner < 0) {
            EXPECT_FALSE(lead.has_value());
        } else {
            ASSERT_TRUE(lead.has_value());
            EXPECT_EQ(lead->first.get(), figures[k.expectedRunner]);
            EXPECT_EQ(lead->second, k.expectedBase);
        }
    }
}

TEST_F(LiveGameStatusTest, ABaseWhoseFirstRunnerIsGoneIsPassedOver) {
    status->AddOrUpdateRunnerTarget(a, BasementPosition::Third);
    status->AddOrUpdateRunnerTarget(b, BasementPosition::Third);
    status->AddOrUpdateRunnerTarget(c, BasementPosition::Second);
    // The list still reads a, b, c. The lookup meets a's dead entry as the first for Third and
    // gives up on that base, so the lead falls to c at Second although b is alive and further on.
    Kill(a);
    const auto lead = status->GetLeadRunnerPlay();
    ASSERT_TRUE(lead.has_value());
    EXPECT_EQ(lead->first.get(), c);  // b is not considered
    EXPECT_EQ(lead->second, BasementPosition::Second);

    // The stored reference comes back unchanged, with no presence test: it now reads empty.
    EXPECT_TRUE(status->GetRunnerApproachingBase(BasementPosition::Third) == nullptr);
    // Neither destroying a figure nor asking for the lead prunes the list, so code that walks it
    // must expect empty runners.
    EXPECT_EQ(status->GetRunnerTargets().size(), 3u);
}

TEST_F(LiveGameStatusTest, UpdateKeepsThePlaceAndQueriesSeeIt) {
    status->AddOrUpdateRunnerTarget(a, BasementPosition::First);
    status->AddOrUpdateRunnerTarget(b, BasementPosition::Second);
    // The runner a already has an entry, so only its base changes and it stays in slot 0. The
    // query for Second therefore finds a before b, though b was sent there first.
    status->AddOrUpdateRunnerTarget(a, BasementPosition::Second);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"a:Second", "b:Second"}));
    EXPECT_EQ(status->GetRunnerApproachingBase(BasementPosition::Second).get(), a);
    EXPECT_TRUE(status->GetRunnerApproachingBase(BasementPosition::Home) == nullptr);

    // The list handed out is the live one.
    auto& live = status->GetRunnerTargets();
    // The reference was taken before this call, so a count going from 2 to 3 shows it is no
    // snapshot.
    status->AddOrUpdateRunnerTarget(c, BasementPosition::Home);
    EXPECT_EQ(live.size(), 3u);
}

TEST_F(LiveGameStatusTest, RemovingAnEmptyRunnerDropsOnlyEmptyAndDestroyedEntries) {
    status->AddOrUpdateRunnerTarget(a, BasementPosition::First);
    // Pushing directly gets round the one-entry-per-runner rule, which is how the list comes to
    // hold a null runner and b twice. AddOrUpdateRunnerTarget would have changed b's existing
    // entry instead.
    status->GetRunnerTargets().push_back({nullptr, BasementPosition::Second});
    status->GetRunnerTargets().push_back({b, BasementPosition::Third});
    status->GetRunnerTargets().push_back({c, BasementPosition::Home});
    status->GetRunnerTargets().push_back({b, BasementPosition::First});
    Kill(c);
    // After Kill, c equals null too, so slots 1 and 3 go and the rest keep their order.
    status->RemoveRunner(nullptr);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"a:First", "b:Third", "b:First"}));
    // Every match is removed, not just the first: b loses both Third and First.
    status->RemoveRunner(b);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"a:First"}));
}

TEST_F(LiveGameStatusTest, EnablingEmptiesTheList) {
    status->AddOrUpdateRunnerTarget(a, BasementPosition::First);
    status->OnEnable();
    EXPECT_TRUE(status->GetRunnerTargets().empty());
    EXPECT_FALSE(status->GetLeadRunnerPlay().has_value());
}

// The list is stored with the asset: a file may hold it, read like any field, and enabling the
// asset drops it.
TEST_F(LiveGameStatusTest, AStoredListLoadsFromTheAssetFileAndIsDroppedWhenEnabled) {
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / ("quorrel_live_status_" + std::to_string(::getpid()));
    struct Case {
        const char* name;
        const char* entries;
        // Matched as a substring, so a row may give only the beginning of a message, as the
        // unknown base does.
        const char* error;  // empty: loads
    };
    const Case cases[] = {
        {"stored entries", R"([{"runner": null, "targetBase": "First"}, {"targetBase": "Home"}])", ""},
        {"empty", "[]", ""},
        {"a scene reference", R"([{"runner": {"object": "a"}, "targetBase": "First"}])",
         "field '_runnerTargets': [0]: runner: scene references are not allowed here"},
        {"an unknown base", R"([{"runner": null, "targetBase": "Fourth"}])", "field '_runnerTargets': [0]: targetBase: "},
        {"an unknown key", R"([{"runner": null, "base": "First"}])", "field '_runnerTargets': [0]: base: unknown key"},
        {"not a list", R"({"runner": null})", "field '_runnerTargets'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "Stored.asset.json")
            << R"({"type": "LiveGameStatusScriptable", "id": "Stored", "_runnerTargets": )" << c.entries << "}";
        // A new registry per case keeps the id "Stored" from meeting an asset loaded by an earlier
        // row.
        engine::AssetRegistry assets;
        std::string error;
        const bool loaded = assets.LoadDirectory(dir, &error);
        if (std::string(c.error).empty()) {
            ASSERT_TRUE(loaded) << error;
            auto* stored = assets.Get<LiveGameStatusScriptable>("Stored");
            ASSERT_NE(stored, nullptr);
            // This holds for the row with two entries as well: they are parsed and accepted, then
            // cleared on enabling.
            EXPECT_TRUE(stored->GetRunnerTargets().empty());
        } else {
            EXPECT_FALSE(loaded);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_NE(error.find("Stored"), std::string::npos) << error;
            EXPECT_EQ(assets.Find("Stored"), nullptr);
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(LiveGameStatusEntry, CreationMenu) {
    const engine::TypeInfo* t = engine::TypeRegistry::Instance().Find("LiveGameStatusScriptable");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->menuFileName, "LiveGameStatus");
    EXPECT_EQ(t->menuPath, "Quorrel/Game/LiveGameStatus");
    EXPECT_FALSE(t->menuOrder.has_value());
}

}  // namespace
