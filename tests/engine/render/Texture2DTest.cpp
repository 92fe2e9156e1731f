#include "engine/render/Texture2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using engine::Texture2D;

// What SetPixelBlock must leave: each pixel of the block that lands inside the texture, as
// SetPixel would write it one at a time; the rest dropped.
std::vector<std::uint8_t> PixelByPixel(int width, int height, int x, int y, int w, int h,
                                       const std::vector<std::uint8_t>& block) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4, 0);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const int tx = x + col, ty = y + row;
            if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
            for (int k = 0; k < 4; ++k)
                out[(static_cast<std::size_t>(ty) * width + tx) * 4 + k] = block[(static_cast<std::size_t>(row) * w + col) * 4 + k];
        }
    return out;
}

TEST(Texture2D, APixelBlockLandsWhereItFallsAndDropsWhatIsOutside) {
    const struct {
        int x, y, w, h;
    } blocks[] = {
        {0, 0, 7, 5},    // the whole texture
        {2, 1, 3, 2},    // inside
        {-2, 1, 4, 3},   // over the left edge
        {5, 2, 4, 2},    // over the right edge
        {-3, -2, 12, 9}, // over every edge
        {1, 4, 3, 3},    // over the top
        {1, -2, 3, 3},   // under the bottom
        {7, 0, 2, 2},    // right of it
        {-4, 0, 4, 2},   // left of it
        {0, 5, 2, 2},    // above it
        {2, 2, 0, 3},    // empty
        {2, 2, 1, 1},    // one pixel
    };
    for (const auto& b : blocks) {
        SCOPED_TRACE(testing::Message() << "block at " << b.x << "," << b.y << " size " << b.w << "x" << b.h);
        std::vector<std::uint8_t> block(static_cast<std::size_t>(b.w) * b.h * 4 + 4);  // never null
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(1 + i * 7 % 253);
        Texture2D texture(7, 5);
        const auto before = texture.contentVersion();
        texture.SetPixelBlock(b.x, b.y, b.w, b.h, block.data());
        EXPECT_EQ(texture.data(), PixelByPixel(7, 5, b.x, b.y, b.w, b.h, block));
        EXPECT_EQ(texture.contentVersion(), before + 1);
    }
}

}  // namespace

namespace {

// An image's rows, top first, make the texture that clearing it and setting each row from the
// bottom as a block makes: the same pixels and the same content version, also for sizes that
// clamp and without pixels.
TEST(Texture2D, AnImagesRowsMakeTheTextureOfOneBlockARowFromTheBottom) {
    const struct {
        int width, height;
        bool pixels;
    } cases[] = {{1, 1, true}, {3, 2, true}, {7, 5, true}, {80, 96, true}, {0, 3, true},
                 {3, 0, true}, {-2, -1, true}, {4, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.pixels ? "" : " without pixels"));
        std::vector<std::uint8_t> image(static_cast<std::size_t>(std::max(c.width, 1)) * std::max(c.height, 1) * 4);
        for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(3 + i * 11 % 251);
        const std::uint8_t* rgba = c.pixels ? image.data() : nullptr;
        Texture2D plain(c.width, c.height);
        for (int y = 0; y < c.height; ++y)
            plain.SetPixelBlock(0, y, c.width, 1, rgba ? rgba + static_cast<std::size_t>(c.height - 1 - y) * c.width * 4 : nullptr);
        const Texture2D rows(c.width, c.height, rgba);
        EXPECT_EQ(rows.width(), plain.width());
        EXPECT_EQ(rows.height(), plain.height());
        EXPECT_EQ(rows.data(), plain.data());
        EXPECT_EQ(rows.contentVersion(), plain.contentVersion());
        EXPECT_EQ(rows.appliedVersion(), plain.appliedVersion());
    }
}

}  // namespace
