// The field markers: what the field manager registers in the layout when the scene is created,
// its error lines, the markers' gizmos, and the base button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/FieldSystem/BasementButtonUI.h"
#include "Scripts/FieldSystem/BasementView.h"
#include "Scripts/FieldSystem/Managers/FieldManager.h"
#include "Scripts/FieldSystem/Scriptables/BasementSignalScriptable.h"
#include "Scripts/FieldSystem/Scriptables/FieldLayoutScriptable.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/SceneLoader.h"
#include "engine/render/Gizmos.h"
#include "engine/ui/Button.h"
#include "tests/support/EngineFixture.h"

namespace {

using Tarrowind::FieldSystem::BasementButtonUI;
using Tarrowind::FieldSystem::BasementView;
using Tarrowind::FieldSystem::Enums::BasementPosition;
using Tarrowind::FieldSystem::Managers::FieldManager;
using Tarrowind::FieldSystem::Scriptables::BasementSignalScriptable;
using Tarrowind::FieldSystem::Scriptables::FieldLayoutScriptable;
using engine::Json;
using engine::Vector3;

// Logged when the layout accepts a set of bases. Tests for failed registrations check that it is
// absent.
constexpr const char* kRegistered = "FieldLayoutSO: Bases registradas y diccionario creado.";
// The full error line for a manager without a layout; it is compared whole, so the wording has to
// match.
constexpr const char* kNoLayout = "FieldLayoutSO no está asignado en el FieldManager. La IA no funcionará.";

// A reference to a scene object by its path from the root, such as Field/Home.
Json Ref(const std::string& path) { return {{"object", path}}; }
// An object with a single BasementView, which is therefore components[0]; Field relies on that
// when it adds the anchor to Second.
Json Marker(const std::string& name, const char* base, Vector3 p) {
    return {{"name", name}, {"position", {p.x, p.y, p.z}}, {"components", {{{"type", "BasementView"}, {"baseIndex", base}}}}};
}
// A bare object without components: for spots, bench and anchor only the position matters.
Json Point(const std::string& name, Vector3 p) { return {{"name", name}, {"position", {p.x, p.y, p.z}}}; }

// Builds a field scene from JSON and lets the manager fill the layout. A test first edits the
// manager entry or fieldActive, then calls Load, then reads the layout asset; edits made after
// Load have no effect on the scene already loaded. The layout belongs to the engine's assets and
// not to the scene, so it keeps its contents when a test loads several scenes.
class FieldMarkersTest : public testing_support::EngineTest {
protected:
    // Created before a scene is loaded, because the manager's JSON refers to this asset by name.
    FieldMarkersTest() { layout = engine.assets().Create<FieldLayoutScriptable>("FieldLayout"); }

    // Four markers (Second with an anchor, Third under a moved and turned parent), a bench point
    // and three defensive spots. `manager` holds the manager's fields and is edited by the tests.
    Json Field() {
        Json second = Marker("Second", "Second", {0, 0, 40});
        second["components"][0]["throwAnchor"] = Ref("Field/SecondAnchor");
        // The parent's turn and scale act on Third's local (5, 0, 0): the offset is swung 90
        // degrees off the x axis and doubled to 10 m. A manager that read local positions would
        // register a wrong point.
        Json rotated = {{"name", "Rotated"}, {"position", {-10, 0, 10}}, {"rotation", {0, 90, 0}}, {"scale", {2, 2, 2}},
                        {"children", {Marker("Third", "Third", {5, 0, 0})}}};
        return {{"name", "Field"},
                {"active", fieldActive},
                {"components", {manager}},
                {"children",
                 {Marker("Home", "Home", {0, 0, 0.5f}), Marker("First", "First", {20, 0, 20}), second,
                  Point("SecondAnchor", {1, 0, 41}), rotated, Point("Bench", {-15, 0, -2}), Point("Spot0", {3, 0, 30}),
                  Point("Spot1", {15, 0, 35}), Point("Spot2", {-15, 0, 35})}}};
    }
    // The paths repeat the names given in Field, so renaming an object there means changing it
    // here too.
    Json DefaultManager() {
        return {{"type", "FieldManager"},
                {"fieldLayout", {{"asset", "FieldLayout"}}},
                {"basements", {Ref("Field/Home"), Ref("Field/First"), Ref("Field/Second"), Ref("Field/Rotated/Third")}},
                {"benchPoint", Ref("Field/Bench")},
                {"defensivePositions", {Ref("Field/Spot0"), Ref("Field/Spot1"), Ref("Field/Spot2")}}};
    }
    // Returns false if the file is refused, and then activates nothing, so scene() must not be
    // taken for the new field. The error text is copied out in both cases.
    bool Load(std::string* errorOut = nullptr) {
        std::string error;
        auto s = engine::SceneLoader::LoadJson(engine, Json{{"objects", {Field()}}}, "Field", "Field.scene.json", &error);
        if (errorOut) *errorOut = error;
        if (!s) return false;
        engine.ActivateScene(std::move(s));
        return true;
    }
    // Does not check the result of Find, so the path has to exist in the active scene.
    Vector3 WorldOf(const char* path) { return scene().Find(path)->transform()->position(); }

    FieldLayoutScriptable* layout = nullptr;
    // DefaultManager uses no members, so it may be called here while the fixture is still being
    // constructed.
    Json manager = DefaultManager();
    bool fieldActive = true;
};

TEST_F(FieldMarkersTest, RegistersWorldPointsAtCreation) {
    // A value that must be gone after loading, which shows that the manager writes the bench point
    // over an older one.
    layout->RegisterBenchPoint({9, 9, 9});
    ASSERT_TRUE(Load());
    EXPECT_EQ(layout->GetBasePosition(BasementPosition::Home), Vector3(0, 0, 0.5f));
    EXPECT_EQ(layout->GetBasePosition(BasementPosition::First), Vector3(20, 0, 20));
    EXPECT_EQ(layout->GetBasePosition(BasementPosition::Second), Vector3(1, 0, 41));  // the anchor's point
    const Vector3 third = WorldOf("Field/Rotated/Third");
    EXPECT_GT(engine::Math::Distance(third, Vector3(-5, 0, 10)), 1.f);  // not parent + local offset: turned and scaled
    EXPECT_EQ(layout->GetBasePosition(BasementPosition::Third), third);
    EXPECT_EQ(layout->GetDefensivePosition(0), Vector3(3, 0, 30));
    EXPECT_EQ(layout->GetDefensivePosition(2), Vector3(-15, 0, 35));
    EXPECT_EQ(layout->GetDefensivePosition(3), Vector3(0));  // a fourth defender has no spot
    EXPECT_EQ(layout->BenchPoint(), Vector3(-15, 0, -2));
    EXPECT_EQ(log.Count(kRegistered), 1u);
    EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty());

    // Taken once: moving a marker later changes nothing.
    scene().Find("Field/First")->transform()->SetPosition({50, 0, 50});
    // Gives the manager frames in which it could read the moved marker again; the base must still
    // be at (20, 0, 20).
    Frames(2);
    EXPECT_EQ(layout->GetBasePosition(BasementPosition::First), Vector3(20, 0, 20));
}

TEST_F(FieldMarkersTest, MarkerOrderChangesOnlyTheListOrder) {
    // Third comes first. The lookups go by the base each marker names, so they answer as before,
    // and only the front of the list differs.
    manager["basements"] = {Ref("Field/Rotated/Third"), Ref("Field/Home"), Ref("Field/First"), Ref("Field/Second")};
    ASSERT_TRUE(Load());
    EXPECT_EQ(layout->GetBasePosition(BasementPosition::Home), Vector3(0, 0, 0.5f));
    EXPECT_EQ(layout->GetBasePosition(BasementPosition::Second), Vector3(1, 0, 41));
    EXPECT_EQ(layout->GetBasePosition(BasementPosition::Third), WorldOf("Field/Rotated/Third"));
    ASSERT_EQ(layout->BaseLocations().size(), 4u);
    EXPECT_EQ(layout->BaseLocations()[0].positionEnum, BasementPosition::Third);
}

TEST_F(FieldMarkersTest, UnnamedBasesAnswerZero) {
    // The markers for Second and Third are still in the scene. That they answer zero shows that
    // the manager registers what its list names and does not search for markers; a list of two is
    // accepted without an error.
    manager["basements"] = {Ref("Field/Home"), Ref("Field/First")};
    ASSERT_TRUE(Load());
    EXPECT_EQ(layout->GetBasePosition(BasementPosition::First), Vector3(20, 0, 20));
    EXPECT_EQ(layout->GetBasePosition(BasementPosition::Second), Vector3(0));
    EXPECT_EQ(layout->GetBasePosition(BasementPosition::Third), Vector3(0));
}

TEST_F(FieldMarkersTest, WithoutALayoutOneErrorAndNothingRegistered) {
    // A field left out altogether lets the scene load, and the manager reports it when it is
    // created. A null entry is different: it already fails the load.
    manager.erase("fieldLayout");
    ASSERT_TRUE(Load());
    // Several frames, to show that the error is logged once at creation and not again in each
    // update.
    Frames(3);
    EXPECT_EQ(log.Count(kNoLayout), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, kNoLayout));
    EXPECT_FALSE(log.Contains(kRegistered));
    EXPECT_EQ(layout->GetBasePosition(BasementPosition::First), Vector3(0));
    EXPECT_EQ(layout->BenchPoint(), Vector3(0));
}

TEST_F(FieldMarkersTest, DuplicateBaseStopsTheRegistration) {
    // Set beforehand as a witness: if it is still (7, 0, 7) at the end, the registration stopped
    // before it reached the bench point.
    layout->RegisterBenchPoint({7, 0, 7});
    manager["basements"] = {Ref("Field/Home"), Ref("Field/First"), Ref("Field/Home")};
    ASSERT_TRUE(Load());
    const auto errors = log.Texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    // The message names the base that came twice, which is what someone needs to find the marker
    // in the scene.
    EXPECT_NE(errors[0].find("Home"), std::string::npos) << errors[0];
    EXPECT_FALSE(log.Contains(kRegistered));
    EXPECT_EQ(layout->GetBasePosition(BasementPosition::Home), Vector3(0));
    EXPECT_EQ(layout->GetDefensivePosition(0), Vector3(0));
    EXPECT_EQ(layout->BenchPoint(), Vector3(7, 0, 7));
}

TEST_F(FieldMarkersTest, AMissingEntryInTheFileIsALoadError) {
    struct Case {
        const char* field;
        Json value;
    };
    // One null in each kind of reference: inside the list of bases, inside the list of spots, and
    // as the single bench point.
    const Case cases[] = {
        {"basements", {Ref("Field/Home"), nullptr}},
        {"defensivePositions", {Ref("Field/Spot0"), nullptr}},
        {"benchPoint", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Starts again from a complete manager, so that each case has one fault and the error can
        // only name that field.
        manager = DefaultManager();
        manager[c.field] = c.value;
        std::string error;
        EXPECT_FALSE(Load(&error));
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
        EXPECT_NE(error.find("Field.scene.json"), std::string::npos) << error;
    }
}

TEST_F(FieldMarkersTest, AnEntryGoneBeforeCreationIsASceneErrorNotACrash) {
    // The manager's object starts inactive, so its creation comes after a referenced object is gone.
    struct Case {
        const char* destroyed;
        const char* field;
    };
    // The index counts from 0 in the manager's list, so First, after Home, is basements[1]. The
    // spot and bench cases matter too: their bases are intact and still may not be registered, so
    // the references have to be checked before the first registration.
    const Case cases[] = {{"Field/First", "basements[1]"}, {"Field/Spot1", "defensivePositions[1]"}, {"Field/Bench", "benchPoint"}};
    // Makes Load leave the Field object inactive, which gives the test time to destroy something
    // before the manager is created.
    fieldActive = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destroyed);
        log.Clear();
        // The layout asset outlives the scenes, so its bases and spots are emptied before the next
        // case. The scene itself is loaded again, which also brings back the object destroyed in
        // the case before.
        layout->OnEnable();
        ASSERT_TRUE(Load());
        engine::Object::DestroyImmediate(scene().Find(c.destroyed));
        // Activating the object triggers the manager's creation, now with one of its references
        // gone.
        scene().Find("Field")->SetActive(true);
        const auto errors = log.Texts(engine::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.field), std::string::npos) << errors[0];
        EXPECT_FALSE(log.Contains(kRegistered));
        EXPECT_EQ(layout->GetBasePosition(BasementPosition::Home), Vector3(0));  // nothing half-registered
        EXPECT_EQ(layout->GetDefensivePosition(0), Vector3(0));
    }
}

TEST_F(FieldMarkersTest, GizmoSphereSitsOnTheBasePoint) {
    ASSERT_TRUE(Load());
    struct Case {
        const char* path;
        Vector3 centre;
    };
    // Second has an anchor, so its sphere sits at (1, 0, 41) and not at the marker's (0, 0, 40).
    // Home has none and uses its own position.
    const Case cases[] = {{"Field/Second", {1, 0, 41}}, {"Field/Home", {0, 0, 0.5f}}};
    for (const Case& c : cases) {
        // A new recorder per marker, so the single call counted below belongs to this one.
        engine::Gizmos gizmos;
        scene().Find(c.path)->GetComponent<BasementView>()->OnDrawGizmos(gizmos);
        ASSERT_EQ(gizmos.Calls().size(), 1u);
        const auto& call = gizmos.Calls()[0];
        EXPECT_EQ(call.shape, engine::Gizmos::Shape::Sphere);
        EXPECT_EQ(call.a, c.centre);
        EXPECT_FLOAT_EQ(call.radius, 0.25f);
        EXPECT_TRUE(call.color == engine::Color(0.f, 0.8f, 1.f, 0.25f));
    }
    // An anchor whose object is gone falls back to the marker's own point.
    engine::Object::DestroyImmediate(scene().Find("Field/SecondAnchor"));
    EXPECT_EQ(scene().Find("Field/Second")->GetComponent<BasementView>()->GetRunnerTargetPosition(), Vector3(0, 0, 40));
}

// Adds nothing; it keeps the button test apart from the field fixture, which would create a layout
// asset it does not need.
class BaseButtonTest : public testing_support::EngineTest {};

TEST_F(BaseButtonTest, EachClickAnnouncesItsBaseOnce) {
    // Has to exist before the scene is loaded, since the button's JSON refers to it by name.
    auto* signal = engine.assets().Create<BasementSignalScriptable>("BasementSignal");
    // Keeps the bases in a list instead of a flag, so that order and number of the announcements
    // can be checked. It is a local, so it has to stay alive as long as the signal may call it.
    struct Heard {
        std::vector<BasementPosition> bases;
        void On(BasementPosition b) { bases.push_back(b); }
    } heard;
    signal->AddOnTryThrowBallToBasement(&heard, &Heard::On);
    const Json scene = {{"objects",
                         {{{"name", "ThirdButton"},
                           {"components",
                            {{{"type", "Button"}},
                             {{"type", "BasementButtonUI"},
                              {"basementSignal", {{"asset", "BasementSignal"}}},
                              {"basementToThrow", "Third"},
                              {"button", {{"object", "ThirdButton"}}}}}}}}}};
    std::string error;
    auto s = engine::SceneLoader::LoadJson(engine, scene, "Buttons", "Buttons.scene.json", &error);
    ASSERT_NE(s, nullptr) << error;
    engine.ActivateScene(std::move(s));
    auto* button = engine.scene().Find("ThirdButton")->GetComponent<engine::Button>();
    // Two clicks on the same button must give two entries: a repeated choice of the same base is
    // not swallowed.
    button->Click();
    button->Click();
    EXPECT_EQ(heard.bases, (std::vector<BasementPosition>{BasementPosition::Third, BasementPosition::Third}));

    // Gone with its object: the listener leaves the button (which could live elsewhere).
    auto* ui = engine.scene().Find("ThirdButton")->GetComponent<BasementButtonUI>();
    // Destroys just the component. The object and its Button remain, so the click below still goes
    // through and would reach a listener left behind; the count staying at 2 shows that there is
    // none.
    engine::Object::DestroyImmediate(ui);
    button->Click();
    EXPECT_EQ(heard.bases.size(), 2u);
}

}  // namespace
