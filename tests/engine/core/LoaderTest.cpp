#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/app/HeadlessRunner.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "tests/support/EngineFixture.h"

namespace {

enum class TestKind { Alpha, Beta };
ENGINE_REGISTER_ENUM(TestKind, "Alpha", "Beta");

class TestStats : public engine::ScriptableObject {
public:
    float power = 5.f;
    TestStats* other = nullptr;
    int enables = 0;
    void OnEnable() override { ++enables; }
    static void Reflect(engine::TypeBuilder<TestStats>& t) {
        t.Field("power", &TestStats::power).Field("other", &TestStats::other);
    }
};
ENGINE_REGISTER_TYPE(TestStats);

class Target : public engine::Component {};
ENGINE_REGISTER_TYPE(Target);

class Holder : public engine::Component {
public:
    float speed = 1.f;
    TestKind kind = TestKind::Alpha;
    engine::Ref<Target> target;
    engine::Ref<engine::Transform> anchor;
    std::vector<engine::Ref<engine::Transform>> spots;
    TestStats* stats = nullptr;
    static void Reflect(engine::TypeBuilder<Holder>& t) {
        t.Field("speed", &Holder::speed)
            .Field("kind", &Holder::kind)
            .Field("target", &Holder::target, {.required = true})
            .Field("anchor", &Holder::anchor)
            .Field("spots", &Holder::spots, {.required = true})
            .Field("stats", &Holder::stats);
    }

private:
    float secret_ = 0.f;

public:
    float Secret() const { return secret_; }
    static void ReflectPrivate(engine::TypeBuilder<Holder>& t) { t.Field("secret_", &Holder::secret_); }
};
ENGINE_REGISTER_TYPE(Holder);
[[maybe_unused]] static const bool holderPrivate = [] {
    engine::TypeBuilder<Holder> b(const_cast<engine::TypeInfo&>(*engine::TypeRegistry::Instance().Find("Holder")));
    Holder::ReflectPrivate(b);
    return true;
}();

const char* kGoodScene = R"({"objects": [
  {"name": "Root", "position": [1, 2, 3], "children": [
     {"name": "T", "components": [{"type": "Target"}]},
     {"name": "S1"}, {"name": "S2"}]},
  {"name": "H", "components": [{"type": "Holder", "speed": 2.5, "kind": "Beta",
      "target": {"object": "Root/T"}, "anchor": {"object": "Root/S1"},
      "spots": [{"object": "Root/S1"}, {"object": "Root/S2"}], "stats": {"asset": "Stats"}}]}
]})";

class LoaderTest : public testing_support::EngineTest {
protected:
    TestStats* stats = nullptr;
    void SetUp() override { stats = engine.assets().Create<TestStats>("Stats"); }

    std::unique_ptr<engine::Scene> Load(const std::string& text, std::string* error) {
        engine::Json j;
        try {
            j = engine::Json::parse(text);
        } catch (...) {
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
    engine.ActivateScene(std::move(s));
    auto* h = scene().Find("H")->GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_FLOAT_EQ(h->speed, 2.5f);
    EXPECT_EQ(h->kind, TestKind::Beta);
    EXPECT_EQ(h->target.get(), scene().Find("Root/T")->GetComponent<Target>());
    EXPECT_EQ(h->anchor.get(), scene().Find("Root/S1")->transform());
    EXPECT_EQ(h->spots.size(), 2u);
    EXPECT_EQ(h->stats, stats);
    EXPECT_EQ(scene().Find("Root/S2")->transform()->position(), engine::Vector3(1, 2, 3));
}

TEST_F(LoaderTest, EveryBadInputIsOneClearErrorAndNoScene) {
    struct Case {
        const char* what;
        std::string from, to;  // replacement applied to the good scene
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
    };
    for (const auto& c : cases) {
        std::string text = kGoodScene;
        const auto at = text.find(c.from);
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
    EXPECT_TRUE(engine::SetFieldByName(*h, "secret_", 4.f));
    EXPECT_FLOAT_EQ(h->Secret(), 4.f);
    EXPECT_FALSE(engine::SetFieldByName(*h, "nothing", 4.f));
    EXPECT_FALSE(engine::SetFieldByName(*h, "secret_", 4)) << "wrong value type";
}

class TempDir {
public:
    TempDir() : path_(std::filesystem::temp_directory_path() / ("quorrel-test-" + std::to_string(::getpid()) + "-" +
                                                              std::to_string(counter_++))) {
        std::filesystem::create_directories(path_ / "Data");
        std::filesystem::create_directories(path_ / "Scenes");
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    void Write(const std::string& rel, const std::string& text) {
        std::filesystem::create_directories((path_ / rel).parent_path());
        std::ofstream(path_ / rel) << text;
    }
    const std::filesystem::path& path() const { return path_; }

private:
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

TEST(AssetRegistryTest, LoadsOnceEnablesOnceAndResolvesEachOther) {
    TempDir dir;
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

TEST(HeadlessRunnerTest, ABadSceneExitsNonZeroWithTheError) {
    TempDir dir;
    dir.Write("Data/s.asset.json", R"({"type": "TestStats", "id": "Stats"})");
    dir.Write("Scenes/Bad.scene.json", R"({"objects": [{"name": "X", "components": [{"type": "Holder"}]}]})");
    dir.Write("Scenes/Good.scene.json", R"({"objects": [{"name": "X", "components": [{"type": "Target"}]}]})");
    engine::LogCapture log;
    engine::HeadlessOptions o;
    o.assetsRoot = dir.path();
    o.frames = 5;
    o.scene = "Bad";
    EXPECT_NE(engine::RunHeadless(o), 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "component 'Holder', field 'target': missing required reference"));
    o.scene = "Missing";
    EXPECT_NE(engine::RunHeadless(o), 0);
    o.scene = "Good";
    EXPECT_EQ(engine::RunHeadless(o), 0);
}

}  // namespace

namespace {
TEST(AssetRegistryTest, AnAssetMadeInCodeWithATakenIdReplacesTheOldOne) {
    engine::AssetRegistry reg;
    reg.Create<TestStats>("Same")->power = 1.f;
    auto* second = reg.Create<TestStats>("Same");
    EXPECT_EQ(reg.Get<TestStats>("Same"), second);
    EXPECT_EQ(reg.All().size(), 1u);  // and the registry's end touches only live assets
}
}  // namespace
