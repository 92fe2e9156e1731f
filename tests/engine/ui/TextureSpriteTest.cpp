/*
 * Pins down what a Texture2D stores and when it uploads, and which rectangles a Sprite accepts.
 * Pixel writes change the texture's own bytes and its content version; Apply hands the texture to
 * the installed uploader and brings the applied version level. Sprites are cut from a shared
 * texture, and a request that doesn't fit gives null and a log entry.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Color;
using engine::Texture2D;

TEST(Texture2DTest, PixelsRoundTripInRgbaBytes) {
    Texture2D t(4, 3);
    EXPECT_EQ(t.GetPixel(0, 0), Color::Clear()) << "starts transparent black";
    struct Case {
        int x, y;
        Color set, read;
    };
    // Channels are stored as bytes: 0.5 * 255 = 127.5 is kept as 128 and reads back as 128 / 255,
    // not 0.5.
    const Case cases[] = {
        {0, 0, {1, 1, 1, 1}, {1, 1, 1, 1}},
        {3, 2, {0, 0, 0, 1}, {0, 0, 0, 1}},
        {1, 2, {2, -1, 0.5f, 0}, {1, 0, 128 / 255.f, 0}},  // clamped, then 8 bits
    };
    for (const Case& c : cases) {
        t.SetPixel(c.x, c.y, c.set);
        EXPECT_EQ(t.GetPixel(c.x, c.y), c.read) << c.x << "," << c.y;
    }
    EXPECT_EQ(t.GetPixel(2, 2), Color::Clear()) << "neighbours untouched";
    t.SetPixel(4, 0, Color::White());  // outside: skipped
    t.SetPixel(-1, 0, Color::White());
    EXPECT_EQ(t.GetPixel(3, 0), Color::Clear());
    EXPECT_EQ(t.GetPixel(9, 9), t.GetPixel(3, 2)) << "reads clamp to the edge";
    // Rows are packed without padding, four bytes a pixel: (2 * 4 + 3) * 4 + 3 = 47, the last of
    // 48 bytes.
    EXPECT_EQ(t.data()[(2 * 4 + 3) * 4 + 3], 255) << "row 2, column 3, alpha";
}

TEST(Texture2DTest, ApplyUploadsOnlyWhereARendererIsInstalled) {
    Texture2D t(2, 2);
    t.SetPixel(0, 0, Color::White());
    EXPECT_FALSE(Texture2D::HasUploader());
    t.Apply();
    EXPECT_EQ(t.appliedVersion(), t.contentVersion());
    int uploads = 0;
    Color seen;
    Texture2D::SetUploader([&](const Texture2D& tex) {
        ++uploads;
        seen = tex.GetPixel(1, 1);
    });
    t.SetPixel(1, 1, Color::Red());
    EXPECT_NE(t.appliedVersion(), t.contentVersion()) << "a write after Apply is pending";
    EXPECT_EQ(uploads, 0) << "writes alone upload nothing";
    t.Apply();
    // The uploader is shared by all textures and captures this test's locals by reference, so it
    // has to go before they do.
    Texture2D::SetUploader(nullptr);
    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(seen, Color::Red());
}

TEST(SpriteTest, CreateTakesARectangleOfTheTextureAndAPivot) {
    engine::LogCapture log;
    auto tex = std::make_shared<Texture2D>(128, 128);
    auto s = engine::Sprite::Create(tex, {0, 0, 128, 128}, {0.5f, 0.5f});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->texture(), tex);
    EXPECT_EQ(s->pivot(), engine::Vector2(64, 64));
    EXPECT_EQ(s->rect(), engine::Rect(0, 0, 128, 128));
    const engine::Rect bad[] = {{0, 0, 129, 128}, {-1, 0, 10, 10}, {0, 0, 0, 10}};
    for (const engine::Rect& r : bad) EXPECT_EQ(engine::Sprite::Create(tex, r, {0.5f, 0.5f}), nullptr);
    EXPECT_EQ(engine::Sprite::Create(nullptr, {0, 0, 1, 1}, {0, 0}), nullptr);
    EXPECT_EQ(log.Count("Sprite.Create"), 4u);
}

}  // namespace
