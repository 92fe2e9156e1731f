/*
 * Checks loading of scenes and assets from JSON, above all that bad input gives one clear error
 * line and leaves nothing half-loaded. The scene cases start from one good text, swap a single
 * piece of it and look for the expected words in the error. The registry and runner tests that
 * read files write them into a fresh temporary folder, and the runner tests check the exit status
 * as well. The types at the top are registered for reflection, so the loader can create them by
 * name and fill their fields.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/app/HeadlessRunner.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "tests/support/EngineFixture.h"

namespace {

enum class TestKind { Alpha, Beta };
// Names go by value: "Alpha" is 0 and "Beta" is 1, so a number given for this enum may only be 0
// or 1.
ENGINE_REGISTER_ENUM(TestKind, "Alpha", "Beta");

class TestStats : public engine::ScriptableObject {
public:
    float power = 5.f;
    TestStats* other = nullptr;
    // Not a registered field, so JSON cannot set it. It counts OnEnable calls, which lets a test
    // see that an asset is enabled exactly once.
    int enables = 0;
    void OnEnable() override { ++enables; }
    static void Reflect(engine::TypeBuilder<TestStats>& t) {
        t.Field("power", &TestStats::power).Field("other", &TestStats::other);
    }
};
ENGINE_REGISTER_TYPE(TestStats);

// Has no fields. It exists so that a reference can ask for an object with this component, and fail
// on one without it.
class Target : public engine::Component {};
ENGINE_REGISTER_TYPE(Target);

// Gathers the kinds of field the loader has to fill: numbers, an enum, references to components, a
// list of them and a pointer to an asset.
class Holder : public engine::Component {
public:
    float speed = 1.f;
    float radius = 1.f;
    int count = 0;
    TestKind kind = TestKind::Alpha;
    engine::Ref<Target> target;
    engine::Ref<engine::Transform> anchor;
    std::vector<engine::Ref<engine::Transform>> spots;
    TestStats* stats = nullptr;
    static void Reflect(engine::TypeBuilder<Holder>& t) {
        // A positive field refuses zero and below. A required one refuses a missing reference, and
        // in a list it refuses a null entry as well.
        t.Field("speed", &Holder::speed)
            .Field("radius", &Holder::radius, {.positive = true})
            .Field("count", &Holder::count)
            .Field("kind", &Holder::kind)
            .Field("target", &Holder::target, {.required = true})
            .Field("anchor", &Holder::anchor)
            .Field("spots", &Holder::spots, {.required = true})
            .Field("stats", &Holder::stats);
    }

private:
    // Left out of Reflect and registered by ReflectPrivate, which may name it because it is a
    // member of the class.
    float secret_ = 0.f;

public:
    float Secret() const { return secret_; }
    static void ReflectPrivate(engine::TypeBuilder<Holder>& t) { t.Field("secret_", &Holder::secret_); }
};
ENGINE_REGISTER_TYPE(Holder);
// Adds the private field to the type's existing entry at program start. It must stay below the
// registration of Holder: statics of one source file are initialised in the order they are
// written, and Find has to know the name by then. The cast is needed because the registry hands
// out its entries as const. The bool only gives the lambda a reason to run.
[[maybe_unused]] static const bool holderPrivate = [] {
    engine::TypeBuilder<Holder> b(const_cast<engine::TypeInfo&>(*engine::TypeRegistry::Instance().Find("Holder")));
    Holder::ReflectPrivate(b);
    return true;
}();

// The valid text that the error cases edit. Their search strings must match it to the letter,
// spaces included, so a change here can break rows of the table below. References name objects by
// their path from the top, as in Root/T.
const char* kGoodScene = R"({"objects": [
  {"name": "Root", "position": [1, 2, 3], "children": [
     {"name": "T", "components": [{"type": "Target"}]},
     {"name": "S1"}, {"name": "S2"}]},
  {"name": "H", "components": [{"type": "Holder", "speed": 2.5, "kind": "Beta",
      "target": {"object": "Root/T"}, "anchor": {"object": "Root/S1"},
      "spots": [{"object": "Root/S1"}, {"object": "Root/S2"}], "stats": {"asset": "Stats"}}]}
]})";

// `levels` objects, each the only child of the one before.
std::string Nested(int levels) {
    std::string text;
    // Opens all levels, then closes them, so the innermost object has an empty list. Nested(2)
    // gives {"name": "N", "children": [{"name": "N", "children": []}]}.
    for (int i = 0; i < levels; ++i) text += R"({"name": "N", "children": [)";
    for (int i = 0; i < levels; ++i) text += "]}";
    return text;
}

class LoaderTest : public testing_support::EngineTest {
protected:
    TestStats* stats = nullptr;
    // The good scene refers to this asset, so it has to exist before a load; without it, field
    // stats would be a dangling reference.
    void SetUp() override { stats = engine.assets().Create<TestStats>("Stats"); }

    // Gives null and fills error when the loader refuses the scene. The path is only a label here,
    // as the text comes from memory; the loader puts it at the front of its messages.
    std::unique_ptr<engine::Scene> Load(const std::string& text, std::string* error) {
        engine::Json j;
        try {
            j = engine::Json::parse(text);
        } catch (...) {
            // Text the parser refuses is a mistake in the test itself, so it is reported apart
            // from the loader errors under test.
            ADD_FAILURE() << "test JSON is malformed";
            return nullptr;
        }
        return engine::SceneLoader::LoadJson(engine, j, "T", "Assets/Scenes/T.scene.json", error);
    }
};

TEST_F(LoaderTest, LoadsFieldsReferencesAndAssets) {
    std::string error;
    auto s = Load(kGoodScene, &error);
    ASSERT_TRUE(s) << error;
    // A loaded scene is not yet the current one; scene() gives it only after this call.
    engine.ActivateScene(std::move(s));
    auto* h = scene().Find("H")->GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_FLOAT_EQ(h->speed, 2.5f);
    EXPECT_EQ(h->kind, TestKind::Beta);
    EXPECT_EQ(h->target.get(), scene().Find("Root/T")->GetComponent<Target>());
    EXPECT_EQ(h->anchor.get(), scene().Find("Root/S1")->transform());
    EXPECT_EQ(h->spots.size(), 2u);
    EXPECT_EQ(h->stats, stats);
    // S2 has no position in the text, so it sits where its parent Root is.
    EXPECT_EQ(scene().Find("Root/S2")->transform()->position(), engine::Vector3(1, 2, 3));
}

TEST_F(LoaderTest, EveryBadInputIsOneClearErrorAndNoScene) {
    // The number rows lie past a limit and must not be cut down to fit. 1e39 fits a double but not
    // a float, which ends near 3.4e38. 4294967296 is 2 to the power 32 and would wrap to 0 in a
    // 32-bit int. 18446744073709551615 is 2 to the power 64 less one and would read as -1 in a
    // signed 64-bit integer.
    struct Case {
        const char* what;
        // Rows about count and radius replace the speed entry, since the good scene sets neither.
        // An empty second string cuts the piece out.
        std::string from, to;  // replacement applied to the good scene
        // Need only be part of the message, so some rows leave out the object or the component.
        const char* expected;
    } cases[] = {
        {"unknown component type", R"("type": "Target")", R"("type": "Nope")", "object 'Root/T': component 'Nope', field 'type': unknown component type"},
        {"unknown field", R"("speed": 2.5)", R"("sped": 2.5)", "object 'H': component 'Holder', field 'sped': unknown field"},
        {"wrong value type", R"("speed": 2.5)", R"("speed": "fast")", "component 'Holder', field 'speed': expected a number, found a string"},
        {"bad enum", R"("kind": "Beta")", R"("kind": "Gamma")", "field 'kind': unknown value \"Gamma\" for TestKind"},
        {"dangling reference", R"({"object": "Root/T"})", R"({"object": "Root/X"})", "field 'target': dangling reference: no object \"Root/X\""},
        {"missing component on target", R"({"object": "Root/T"})", R"({"object": "Root/S1"})", "field 'target': object \"Root/S1\" has no Target"},
        {"missing required reference", R"("target": {"object": "Root/T"}, )", "", "field 'target': missing required reference"},
        {"null entry in a required list", R"([{"object": "Root/S1"}, {"object": "Root/S2"}])", R"([{"object": "Root/S1"}, null])", "field 'spots': missing required reference"},
        {"dangling asset", R"({"asset": "Stats"})", R"({"asset": "Other"})", "field 'stats': dangling reference: no asset \"Other\""},
        {"unknown object key", R"("position": [1, 2, 3])", R"("positon": [1, 2, 3])", "object 'Root': field 'positon': unknown field"},
        {"bad vector", R"("position": [1, 2, 3])", R"("position": [1, 2])", "object 'Root': field 'position': expected [x, y, z]"},
        {"float past its range", R"("speed": 2.5)", R"("speed": 1e39)", "component 'Holder', field 'speed': 1e+39 is too large for a float"},
        {"vector past the float range", R"("position": [1, 2, 3])", R"("position": [1, -1e39, 3])", "object 'Root': field 'position': -1e+39 is too large for a float"},
        {"integer past its range", R"("speed": 2.5)", R"("count": 4294967296)", "component 'Holder', field 'count': 4294967296 is out of range (-2147483648 to 2147483647)"},
        {"negative integer past its range", R"("speed": 2.5)", R"("count": -2147483649)", "field 'count': -2147483649 is out of range"},
        {"enum number past its names", R"("kind": "Beta")", R"("kind": 2)", "field 'kind': 2 is out of range (0 to 1)"},
        {"enum number past every integer", R"("kind": "Beta")", R"("kind": 18446744073709551615)", "field 'kind': 18446744073709551615 is out of range (0 to 1)"},
        {"zero where above zero is needed", R"("speed": 2.5)", R"("radius": 0)", "component 'Holder', field 'radius': must be above zero, got 0"},
        {"negative where above zero is needed", R"("speed": 2.5)", R"("radius": -3)", "field 'radius': must be above zero, got -3"},
        {"component named by a number", R"({"object": "Root/T"})", R"({"object": "Root/T", "component": 5})", "field 'target': \"component\" of a reference must be a type name, found a number"},
        {"component named by an array", R"({"object": "Root/T"})", R"({"object": "Root/T", "component": ["Target"]})", "field 'target': \"component\" of a reference must be a type name, found an array"},
        {"children too deep", R"({"name": "S2"})", R"({"name": "S2", "children": [)" + Nested(300) + "]}", "field 'children': nested deeper than 256 levels"},
    };
    for (const auto& c : cases) {
        std::string text = kGoodScene;
        const auto at = text.find(c.from);
        // A row whose piece is no longer in the good scene stops here, instead of going on to test
        // an unchanged text.
        ASSERT_NE(at, std::string::npos) << c.what;
        text.replace(at, c.from.size(), c.to);
        std::string error;
        auto s = Load(text, &error);
        EXPECT_FALSE(s) << c.what;
        EXPECT_NE(error.find("Assets/Scenes/T.scene.json: "), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
}

TEST_F(LoaderTest, SetFieldByNameReachesPrivateFieldsAndRejectsUnknownOnes) {
    auto* h = scene().CreateGameObject("H")->AddComponent<Holder>();
    // Found by name because ReflectPrivate added it to the type's fields. The value must have the
    // field's own type: 4.f is stored, while the int 4 below is refused rather than converted.
    EXPECT_TRUE(engine::SetFieldByName(*h, "secret_", 4.f));
    EXPECT_FLOAT_EQ(h->Secret(), 4.f);
    EXPECT_FALSE(engine::SetFieldByName(*h, "nothing", 4.f));
    EXPECT_FALSE(engine::SetFieldByName(*h, "secret_", 4)) << "wrong value type";
}

// A folder for one test with the Data and Scenes subfolders that a run reads from; it is deleted
// along with the object.
class TempDir {
public:
    // The process id keeps test processes running side by side apart, and the counter does the
    // same for folders made within one process.
    TempDir() : path_(std::filesystem::temp_directory_path() / ("quorrel-test-" + std::to_string(::getpid()) + "-" +
                                                              std::to_string(counter_++))) {
        std::filesystem::create_directories(path_ / "Data");
        std::filesystem::create_directories(path_ / "Scenes");
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    void Write(const std::string& rel, const std::string& text) {
        std::filesystem::create_directories((path_ / rel).parent_path());
        // Opening the stream empties a file that is already there, so a case can replace one
        // written earlier. The temporary stream closes at the end of the statement, before
        // anything reads the file.
        std::ofstream(path_ / rel) << text;
    }
    const std::filesystem::path& path() const { return path_; }

private:
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

TEST(AssetRegistryTest, LoadsOnceEnablesOnceAndResolvesEachOther) {
    TempDir dir;
    // A names an asset from another file, one folder further down, so the link must not depend on
    // which of the two is read first.
    dir.Write("Data/a.asset.json", R"({"type": "TestStats", "id": "A", "power": 7, "other": {"asset": "B"}})");
    dir.Write("Data/sub/b.asset.json", R"({"type": "TestStats", "id": "B"})");
    engine::AssetRegistry reg;
    std::string error;
    ASSERT_TRUE(reg.LoadDirectory(dir.path() / "Data", &error)) << error;
    auto* a = reg.Get<TestStats>("A");
    auto* b = reg.Get<TestStats>("B");
    ASSERT_TRUE(a && b);
    EXPECT_FLOAT_EQ(a->power, 7.f);
    EXPECT_EQ(a->other, b);
    // Being reached through A as well does not enable B a second time.
    EXPECT_EQ(a->enables, 1);
    EXPECT_EQ(b->enables, 1);
}

TEST(AssetRegistryTest, ABadFileLoadsNothing) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {R"({"type": "TestStats", "id": "B", )", "malformed JSON"},
        {R"({"type": "Nope", "id": "B"})", "asset 'B', field 'type': unknown asset type \"Nope\""},
        {R"({"type": "TestStats", "id": "B", "powr": 1})", "asset 'B', field 'powr': unknown field"},
        {R"({"type": "TestStats", "id": "B", "power": true})", "asset 'B', field 'power': expected a number"},
        {R"({"type": "TestStats", "id": "B", "other": {"asset": "Z"}})", "asset 'B', field 'other': dangling reference"},
        {R"({"type": "TestStats", "id": "A"})", "asset 'A', field 'id': the id is used by another asset"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // A good asset beside the bad one: its absence after the failed load shows that the
        // registry takes over a folder as a whole or not at all.
        dir.Write("Data/a.asset.json", R"({"type": "TestStats", "id": "A"})");
        dir.Write("Data/b.asset.json", c.text);
        engine::AssetRegistry reg;
        std::string error;
        EXPECT_FALSE(reg.LoadDirectory(dir.path() / "Data", &error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_NE(error.find("b.asset.json"), std::string::npos) << error;
        EXPECT_EQ(reg.Find("A"), nullptr) << "nothing half-loaded";
    }
}

// Files that the JSON library or the file system refuse in their own ways still give one error
// naming the file, and status 2.
TEST(HeadlessRunnerTest, FilesTheReadersRefuseExitTwoWithOneError) {
    // Each case starts from a folder with a good asset and a good scene, so what make changes, or
    // the scene name, is the only reason to fail. 1e999 is past the largest double, about 1.8e308,
    // and the parser refuses it; 1e39 parses and is refused only when it has to fit a float.
    struct Case {
        const char* what;
        std::function<void(TempDir&)> make;
        const char* scene;
        const char* expected;
    } cases[] = {
        {"a number too large for a double in a scene",
         [](TempDir& d) { d.Write("Scenes/S.scene.json", R"({"objects": [{"name": "X", "position": [1e999, 0, 0]}]})"); },
         "S", "S.scene.json: malformed JSON: "},
        {"a number too large for a double in an asset",
         [](TempDir& d) { d.Write("Data/b.asset.json", R"({"type": "TestStats", "id": "B", "power": -1e999})"); },
         "S", "b.asset.json: malformed JSON: "},
        {"a float past its range in an asset",
         [](TempDir& d) { d.Write("Data/b.asset.json", R"({"type": "TestStats", "id": "B", "power": 1e39})"); },
         "S", "b.asset.json: asset 'B', field 'power': 1e+39 is too large for a float"},
        {"a folder where the scene file should be",
         [](TempDir& d) {
             // The good scene file already has this name, and a directory cannot be made where a
             // file stands.
             std::filesystem::remove(d.path() / "Scenes" / "S.scene.json");
             std::filesystem::create_directories(d.path() / "Scenes" / "S.scene.json");
         },
         "S", "S.scene.json: scene file is not a regular file"},
        {"children nested twenty thousand deep",
         [](TempDir& d) { d.Write("Scenes/S.scene.json", R"({"objects": [)" + Nested(20000) + "]}"); },
         "S", "field 'children': nested deeper than 256 levels"},
        {"a scene name leaving its folder",
         [](TempDir& d) { d.Write("Outside.scene.json", R"({"objects": []})"); },
         "../Outside", "scene name \"../Outside\" is not a scene file inside this folder"},
        {"an absolute scene name", [](TempDir&) {}, "/tmp/S", "scene name \"/tmp/S\" is not a scene file inside this folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.Write("Data/s.asset.json", R"({"type": "TestStats", "id": "Stats"})");
        dir.Write("Scenes/S.scene.json", R"({"objects": [{"name": "X"}]})");
        // Comes after the good files are written, as it may overwrite or remove them.
        c.make(dir);
        // Has to exist before the run, to catch the errors logged during it.
        engine::LogCapture log;
        engine::HeadlessOptions o;
        o.assetsRoot = dir.path();
        o.frames = 2;
        // The row with "../Outside" writes a file that does exist there, so the refusal comes from
        // the name and not from a missing file.
        o.scene = c.scene;
        EXPECT_EQ(engine::RunHeadless(o), 2);
        const auto errors = log.Texts(engine::LogLevel::Error);
        // Exactly one error: a refused file must not set off further messages later in the run.
        ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
        EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
        EXPECT_EQ(errors[0].find('\n'), std::string::npos) << "one line";
    }
}

TEST(HeadlessRunnerTest, ABadSceneExitsNonZeroWithTheError) {
    TempDir dir;
    dir.Write("Data/s.asset.json", R"({"type": "TestStats", "id": "Stats"})");
    // Holder without its required target, so the scene is refused on loading.
    dir.Write("Scenes/Bad.scene.json", R"({"objects": [{"name": "X", "components": [{"type": "Holder"}]}]})");
    dir.Write("Scenes/Good.scene.json", R"({"objects": [{"name": "X", "components": [{"type": "Target"}]}]})");
    engine::LogCapture log;
    engine::HeadlessOptions o;
    o.assetsRoot = dir.path();
    o.frames = 5;
    o.scene = "Bad";
    EXPECT_NE(engine::RunHeadless(o), 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "component 'Holder', field 'target': missing required reference"));
    // No file has this name, which must also end in a non-zero status.
    o.scene = "Missing";
    EXPECT_NE(engine::RunHeadless(o), 0);
    // The same folder and options now succeed: a bad scene file lying next to the chosen one does
    // no harm.
    o.scene = "Good";
    EXPECT_EQ(engine::RunHeadless(o), 0);
}

}  // namespace

namespace {
TEST(AssetRegistryTest, AnAssetMadeInCodeWithATakenIdReplacesTheOldOne) {
    engine::AssetRegistry reg;
    // The pointer to this first asset is not kept, since the next Create takes its place under the
    // same id.
    reg.Create<TestStats>("Same")->power = 1.f;
    auto* second = reg.Create<TestStats>("Same");
    EXPECT_EQ(reg.Get<TestStats>("Same"), second);
    EXPECT_EQ(reg.All().size(), 1u);  // and the registry's end touches only live assets
}
}  // namespace
