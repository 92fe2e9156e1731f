/*
 * Checks that image files become shared sprites, and that a bad path or file gives no sprite but a
 * message saying why. The same rules are tried at three levels: the library itself, the field
 * codec that reads a sprite from JSON, and the scene loader, which puts the object, component and
 * field in front of the library's message. The library looks files up relative to its current art
 * folder. Changing that folder drops the sprites it was sharing, which the tests use to force a
 * file to be read again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
    // The pivot is passed as a fraction and comes back in pixels: (0.5, 0) of 80 by 96 is (40, 0).
    EXPECT_EQ(a->pivot(), engine::Vector2(40.f, 0.f));
    EXPECT_EQ(lib().Load("Characters/Player1.png", {0.5f, 0.f}, 100.f, &error), a) << "shared";
    // Pivot and pixels per unit are part of what identifies a shared sprite. A change in either
    // one gives another object, even for the same file.
    EXPECT_NE(lib().Load("Characters/Player1.png", {0.5f, 0.5f}, 100.f, &error), a);
    EXPECT_NE(lib().Load("Characters/Player1.png", {0.5f, 0.f}, 50.f, &error), a);
    // Another art folder: what was read from the old one is not handed out again.
    const std::filesystem::path old = lib().directory();
    // From here the same name would mean a Characters folder inside Characters. The load has to
    // fail, and a sprite still remembered by name alone would show up as a success.
    lib().SetDirectory(old / "Characters");
    EXPECT_FALSE(lib().Load("Characters/Player1.png", {0.5f, 0.f}, 100.f, &error));
    lib().SetDirectory(old);
    auto again = lib().Load("Characters/Player1.png", {0.5f, 0.f}, 100.f, &error);
    ASSERT_TRUE(again) << error;
    // Coming back to the first folder does not revive its sprites. The variable a still holds the
    // old one, so its address cannot have been reused and the comparison is meaningful.
    EXPECT_NE(again, a) << "read anew";
}

TEST_F(SpriteLibraryTest, RefusesPathsOutsideTheArtFolderAndMissingFiles) {
    // The expected text is just a part of the message. The first three paths are refused for their
    // form: one climbs out, one is absolute, one is empty. The last is well formed and fails at
    // reading.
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
        // A new string for each case, so a message left from the case before cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(lib().Load(c.file, {0.5f, 0.5f}, 100.f, &error)) << c.file;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.file << ": " << error;
    }
}

TEST_F(SpriteLibraryTest, FieldValuesNameAFileOrAFileWithPivot) {
    engine::LoadContext ctx;
    std::shared_ptr<engine::Sprite> s;
    using Codec = engine::FieldCodec<std::shared_ptr<engine::Sprite>>;
    // A plain string names the file alone, and the pivot falls back to the centre.
    Codec::Read(s, engine::Json("Characters/Player2.png"), ctx);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->normalizedPivot(), engine::Vector2(0.5f, 0.5f));
    // s still holds the centred sprite, so this read must replace it and not keep what is there.
    Codec::Read(s, engine::Json::parse(R"({"file": "Characters/Player2.png", "pivot": [0.5, 0]})"), ctx);
    EXPECT_EQ(s->normalizedPivot(), engine::Vector2(0.5f, 0.f));
    // An unknown key is refused, not ignored, so a misspelt one in a scene file gets reported.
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
    // The lookups below go through scene(), so the loaded scene has to be made the active one
    // first.
    engine.ActivateScene(std::move(s));
    ASSERT_TRUE(scene().Find("Figure")->GetComponent<engine::SpriteRenderer>()->sprite());
    ASSERT_TRUE(scene().Find("Icon")->GetComponent<engine::Image>()->sprite);

    auto bad = engine::Json::parse(R"({"objects": [{"name": "F", "components": [{"type": "SpriteRenderer", "sprite": "../x.png"}]}]})");
    EXPECT_FALSE(engine::SceneLoader::LoadJson(engine, bad, "S", "S.scene.json", &error));
    // The message runs from the outside in: object, component, field, then the library's own words
    // about the path.
    EXPECT_NE(error.find("object 'F': component 'SpriteRenderer', field 'sprite': a sprite file may not leave"), std::string::npos) << error;
}

// Pictures decoded once are handed to later reads of the same file only while it holds the same
// bytes: a file rewritten between two reads (here, a new art folder at the same place) gives what
// it holds now, and a picture turned bad fails as it would have the first time.
TEST_F(SpriteLibraryTest, AFileReadAgainGivesWhatItHoldsNow) {
    namespace fs = std::filesystem;
    // Kept as a copy, because the loop switches the library's folder back and forth and needs the
    // real one both as the source of files and to return to.
    const fs::path art = lib().directory();
    const fs::path dir = fs::path(testing::TempDir()) / "quorrel-sprite-pictures";
    // The folder name is fixed, so files left by an interrupted run are cleared first.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string error;
    auto pixelsOf = [&](const char* file) {
        auto s = lib().Load(file, {0.5f, 0.5f}, 100.f, &error);
        EXPECT_TRUE(s) << error;
        return s ? s->texture()->data() : std::vector<std::uint8_t>();
    };
    const auto idle0 = pixelsOf("Characters/Player1/Idle_0.png");
    const auto idle1 = pixelsOf("Characters/Player1/Idle_1.png");
    const auto ball = pixelsOf("Field/Ball.png");
    // If these two pictures were equal, handing out the old one after a rewrite would go
    // unnoticed.
    ASSERT_NE(idle0, idle1);
    // The order of the rows is the test: one picture replaced by another twice, then by bytes that
    // do not decode, then a good one again, and last the same one with nothing changed.
    const struct {
        const char* from;  // copied to Frame.png; null: bytes that are no picture
        const std::vector<std::uint8_t>* pixels;
    } cases[] = {
        {"Characters/Player1/Idle_0.png", &idle0}, {"Characters/Player1/Idle_1.png", &idle1},
        {"Field/Ball.png", &ball},                 {nullptr, nullptr},
        {"Characters/Player1/Idle_0.png", &idle0}, {"Characters/Player1/Idle_0.png", &idle0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(testing::Message() << "case " << i);
        // copy_file refuses to overwrite an existing file by default, so the previous frame has to
        // go first.
        fs::remove(dir / "Frame.png");
        if (cases[i].from)
            fs::copy_file(art / cases[i].from, dir / "Frame.png");
        else
            std::ofstream(dir / "Frame.png", std::ios::binary) << "\x89PNG\r\n\x1a\n not a picture";
        // Switching folders drops the shared sprites, so Load has to go back to the file. What
        // could still be stale is the decoded picture.
        lib().SetDirectory(dir);
        error.clear();
        auto sprite = lib().Load("Frame.png", {0.5f, 0.5f}, 100.f, &error);
        if (!cases[i].pixels) {
            EXPECT_FALSE(sprite);
            EXPECT_EQ(error, "cannot read image \"" + (dir / "Frame.png").string() + "\"");
        } else {
            ASSERT_TRUE(sprite) << error;
            EXPECT_EQ(sprite->texture()->data(), *cases[i].pixels);
        }
        lib().SetDirectory(art);
    }
    fs::remove_all(dir);
}

}  // namespace
