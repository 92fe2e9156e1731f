// The field layout: base, spot and bench lookups, the next-base rule, and the duplicate-base
// scene error that must leave the lookups as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Scripts/FieldSystem/Scriptables/FieldLayoutScriptable.h"
#include "engine/core/Debug.h"
#include "engine/core/Reflection.h"

namespace {

using Tarrowind::FieldSystem::Enums::BasementPosition;
using Tarrowind::FieldSystem::Scriptables::BaseLocation;
using Tarrowind::FieldSystem::Scriptables::FieldLayoutScriptable;
using engine::Vector3;

// The line logged when a registration succeeds. The tests compare it in full, so finding it means
// success and missing it means the registration was refused.
constexpr const char* kRegistered = "FieldLayoutSO: Bases registradas y diccionario creado.";

// Tests the layout as a bare object, with no engine and no scene, so OnEnable has to be called by
// hand. Registrations go in, lookups come out, and the captured log shows whether a registration
// was accepted.
class FieldLayoutTest : public ::testing::Test {
protected:
    FieldLayoutTest() { layout.OnEnable(); }  // as the engine does when it loads the asset
    // Declared before the layout, so the capture is constructed first and destroyed last.
    engine::LogCapture log;
    FieldLayoutScriptable layout;
};

TEST_F(FieldLayoutTest, BasesInAnyOrderAnswerByBase) {
    // None of the points is the origin, Home included: a missing base answers zero, and a base
    // lying there could not be told from it.
    const Vector3 home{0, 0, 0.5f}, first{20, 0, 20}, second{0, 0, 40}, third{-20, 0, 20};
    // Deliberately not in running order, so a lookup that used the place in the list instead of
    // the base's name would give wrong points.
    std::vector<BaseLocation> bases = {{BasementPosition::Third, third}, {BasementPosition::Home, home},
                                       {BasementPosition::First, first}, {BasementPosition::Second, second}};
    ASSERT_TRUE(layout.RegisterBases(bases));
    EXPECT_EQ(layout.GetBasePosition(BasementPosition::Home), home);
    EXPECT_EQ(layout.GetBasePosition(BasementPosition::First), first);
    EXPECT_EQ(layout.GetBasePosition(BasementPosition::Second), second);
    EXPECT_EQ(layout.GetBasePosition(BasementPosition::Third), third);
    ASSERT_EQ(layout.BaseLocations().size(), 4u);
    EXPECT_EQ(layout.BaseLocations()[0].positionEnum, BasementPosition::Third);  // registration order kept
    EXPECT_EQ(log.Count(kRegistered), 1u);

    // A later registration replaces the whole set: nothing is merged.
    ASSERT_TRUE(layout.RegisterBases({{BasementPosition::Home, {1, 0, 1}}, {BasementPosition::First, {2, 0, 2}}}));
    // Home has moved from (0, 0, 0.5) to (1, 0, 1), while the bases left out of the new set answer
    // zero and not their former points.
    EXPECT_EQ(layout.GetBasePosition(BasementPosition::Home), Vector3(1, 0, 1));
    EXPECT_EQ(layout.GetBasePosition(BasementPosition::Second), Vector3(0));
    EXPECT_EQ(layout.GetBasePosition(BasementPosition::Third), Vector3(0));
}

// Zero is the answer for whatever is not registered, and no error comes with it, so a caller
// cannot tell it from a point at the origin.
TEST_F(FieldLayoutTest, NothingRegisteredGivesZero) {
    EXPECT_EQ(layout.GetBasePosition(BasementPosition::Home), Vector3(0));
    EXPECT_EQ(layout.GetDefensivePosition(0), Vector3(0));
    EXPECT_EQ(layout.BenchPoint(), Vector3(0));
    // Never enabled: the dictionary is built at the first lookup.
    FieldLayoutScriptable fresh;
    EXPECT_EQ(fresh.GetBasePosition(BasementPosition::Third), Vector3(0));
}

TEST_F(FieldLayoutTest, DefensiveSpotIndicesAreSigned) {
    layout.RegisterDefensivePositions({{1, 0, 1}, {2, 0, 2}, {3, 0, 3}});
    struct Case {
        int index;
        Vector3 expected;
    };
    // With three spots the valid indices are 0 to 2, and 3 is the first one past the end. The
    // smallest int is written as a subtraction because 2147483648 does not fit an int before the
    // minus sign applies.
    const Case cases[] = {{0, {1, 0, 1}}, {2, {3, 0, 3}}, {3, {0, 0, 0}}, {-1, {0, 0, 0}}, {-2147483647 - 1, {0, 0, 0}},
                          {2147483647, {0, 0, 0}}};
    for (const Case& c : cases) EXPECT_EQ(layout.GetDefensivePosition(c.index), c.expected) << c.index;
}

TEST_F(FieldLayoutTest, NextBaseGoesRoundTheDiamond) {
    EXPECT_EQ(layout.GetNextBaseEnum(BasementPosition::Home), BasementPosition::First);
    EXPECT_EQ(layout.GetNextBaseEnum(BasementPosition::First), BasementPosition::Second);
    EXPECT_EQ(layout.GetNextBaseEnum(BasementPosition::Second), BasementPosition::Third);
    EXPECT_EQ(layout.GetNextBaseEnum(BasementPosition::Third), BasementPosition::Home);
    // Values outside the four bases lead to Home instead of failing.
    EXPECT_EQ(layout.GetNextBaseEnum(static_cast<BasementPosition>(7)), BasementPosition::Home);
    EXPECT_EQ(layout.GetNextBaseEnum(static_cast<BasementPosition>(-1)), BasementPosition::Home);
}

TEST_F(FieldLayoutTest, DuplicateBaseIsReportedAndKeepsTheOldLookups) {
    ASSERT_TRUE(layout.RegisterBases({{BasementPosition::Home, {0, 0, 1}}}));
    // Removes the success line of the first registration, so that its absence below speaks for the
    // second one.
    log.Clear();
    std::string error;
    // First comes twice with different points, and the repeat is the last entry. By then First and
    // Second have been read without trouble, yet neither may be found afterwards: the lookups
    // change only if the whole list is accepted.
    const bool ok = layout.RegisterBases(
        {{BasementPosition::First, {5, 0, 5}}, {BasementPosition::Second, {0, 0, 9}}, {BasementPosition::First, {6, 0, 6}}},
        &error);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("First"), std::string::npos) << error;
    EXPECT_FALSE(log.Contains(kRegistered));
    EXPECT_EQ(layout.BaseLocations().size(), 3u);  // the list holds the new entries
    // After a refusal the list and the lookups disagree: the list has the three new entries, while
    // the lookups still know just Home.
    EXPECT_EQ(layout.GetBasePosition(BasementPosition::Home), Vector3(0, 0, 1));
    EXPECT_EQ(layout.GetBasePosition(BasementPosition::First), Vector3(0));
    EXPECT_EQ(layout.GetBasePosition(BasementPosition::Second), Vector3(0));
}

TEST_F(FieldLayoutTest, EnablingAgainEmptiesAllButTheBenchPoint) {
    ASSERT_TRUE(layout.RegisterBases({{BasementPosition::Home, {0, 0, 1}}}));
    layout.RegisterDefensivePositions({{1, 0, 1}});
    layout.RegisterBenchPoint({-10, 0, 2});
    // A second call on a filled layout: bases and spots go back to empty, but the bench point
    // stays, so whoever needs a new one has to register it.
    layout.OnEnable();
    EXPECT_EQ(layout.GetBasePosition(BasementPosition::Home), Vector3(0));
    EXPECT_EQ(layout.GetDefensivePosition(0), Vector3(0));
    EXPECT_EQ(layout.BenchPoint(), Vector3(-10, 0, 2));
}

TEST(FieldLayoutEntry, CreationMenu) {
    const engine::TypeInfo* t = engine::TypeRegistry::Instance().Find("FieldLayoutScriptable");
    // Has to stop the test, as the pointer is used right below.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->menuFileName, "FieldLayout");
    EXPECT_EQ(t->menuPath, "Quorrel/Field/FieldLayout");
    EXPECT_FALSE(t->menuOrder.has_value());
    // The points are registered at run time and are not listed as fields of the type.
    EXPECT_TRUE(t->fields.empty());
}

}  // namespace
