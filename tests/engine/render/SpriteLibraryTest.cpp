#include <gtest/gtest.h>

#include "engine/core/SceneLoader.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "tests/support/EngineFixture.h"

namespace {

class SpriteLibraryTest : public testing_support::EngineTest {
protected:
    engine::SpriteLibrary& lib() { return engine.Module<engine::SpriteLibrary>(); }
};

TEST_F(SpriteLibraryTest, ReadsAnImageOnceWithItsPivot) {
    std::string error;
    auto a = lib().Load("Characters/Player1.png", {0.5f, 0.f}, 100.f, &error);
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(a->texture()->width(), 80);
    EXPECT_EQ(a->texture()->height(), 96);
    EXPECT_EQ(a->pivot(), engine::Vector2(40.f, 0.f));
    EXPECT_EQ(lib().Load("Characters/Player1.png", {0.5f, 0.f}, 100.f, &error), a) << "shared";
    EXPECT_NE(lib().Load("Characters/Player1.png", {0.5f, 0.5f}, 100.f, &error), a);
    EXPECT_NE(lib().Load("Characters/Player1.png", {0.5f, 0.f}, 50.f, &error), a);
    // Another art folder: what was read from the old one is not handed out again.
    const std::filesystem::path old = lib().directory();
    lib().SetDirectory(old / "Characters");
    EXPECT_FALSE(lib().Load("Characters/Player1.png", {0.5f, 0.f}, 100.f, &error));
    lib().SetDirectory(old);
    auto again = lib().Load("Characters/Player1.png", {0.5f, 0.f}, 100.f, &error);
    ASSERT_TRUE(again) << error;
    EXPECT_NE(again, a) << "read anew";
}

TEST_F(SpriteLibraryTest, RefusesPathsOutsideTheArtFolderAndMissingFiles) {
    struct Case {
        const char* file;
        const char* expected;
    } cases[] = {
        {"../Data/Characters/Player1Stats.asset.json", "may not leave the art folder"},
        {"/etc/passwd", "a path inside the art folder"},
        {"", "a path inside the art folder"},
        {"Characters/Nobody.png", "cannot read image"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(lib().Load(c.file, {0.5f, 0.5f}, 100.f, &error)) << c.file;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.file << ": " << error;
    }
}

TEST_F(SpriteLibraryTest, FieldValuesNameAFileOrAFileWithPivot) {
    engine::LoadContext ctx;
    std::shared_ptr<engine::Sprite> s;
    using Codec = engine::FieldCodec<std::shared_ptr<engine::Sprite>>;
    Codec::Read(s, engine::Json("Characters/Player2.png"), ctx);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->normalizedPivot(), engine::Vector2(0.5f, 0.5f));
    Codec::Read(s, engine::Json::parse(R"({"file": "Characters/Player2.png", "pivot": [0.5, 0]})"), ctx);
    EXPECT_EQ(s->normalizedPivot(), engine::Vector2(0.5f, 0.f));
    EXPECT_THROW(Codec::Read(s, engine::Json::parse(R"({"file": "Characters/Player2.png", "size": 3})"), ctx),
                 engine::FieldError);
    EXPECT_THROW(Codec::Read(s, engine::Json(4), ctx), engine::FieldError);
}

TEST_F(SpriteLibraryTest, ScenesSetRendererAndImageSprites) {
    const auto json = engine::Json::parse(R"({"objects": [
        {"name": "Figure", "components": [{"type": "SpriteRenderer", "sprite": "Characters/Player1.png"}]},
        {"name": "Icon", "components": [{"type": "Image", "sprite": {"file": "Characters/Player2.png", "pivot": [0, 0]}}]}]})");
    std::string error;
    auto s = engine::SceneLoader::LoadJson(engine, json, "S", "S.scene.json", &error);
    ASSERT_TRUE(s) << error;
    engine.ActivateScene(std::move(s));
    ASSERT_TRUE(scene().Find("Figure")->GetComponent<engine::SpriteRenderer>()->sprite());
    ASSERT_TRUE(scene().Find("Icon")->GetComponent<engine::Image>()->sprite);

    auto bad = engine::Json::parse(R"({"objects": [{"name": "F", "components": [{"type": "SpriteRenderer", "sprite": "../x.png"}]}]})");
    EXPECT_FALSE(engine::SceneLoader::LoadJson(engine, bad, "S", "S.scene.json", &error));
    EXPECT_NE(error.find("object 'F': component 'SpriteRenderer', field 'sprite': a sprite file may not leave"), std::string::npos) << error;
}

}  // namespace
