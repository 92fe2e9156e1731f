/*
 * Rasterises glyphs with FreeType the first time they are asked for, packs them into one atlas and
 * remembers where each went. GetGlyph looks in the map, renders on a miss, finds room through
 * Place and copies the pixels in. When the atlas is full, Reset wipes the pixels and the map
 * together, so earlier glyph positions stop being valid.
 */
#include "engine/render/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {
constexpr int AtlasSize = 1024;
FT_Face Face(void* f) { return static_cast<FT_Face>(f); }
}  // namespace

Font& Font::Default() {
    static Font f(DefaultFile);
    return f;
}

// The atlas is filled before FreeType starts, so the placeholder boxes have their white pixels
// even when loading fails and face_ stays null.
Font::Font(const std::filesystem::path& file) : file_(file) {
    atlas_ = std::make_shared<Texture2D>(AtlasSize, AtlasSize);
    Reset();
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        Debug::LogError("Font " + file_.string() + ": the font library does not start");
        return;
    }
    library_ = lib;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, file_.string().c_str(), 0, &face) != 0) {
        Debug::LogError("Font " + file_.string() + ": cannot be read; text shows as magenta boxes");
        return;
    }
    face_ = face;
}

Font::~Font() {
    // The face goes first: closing the library also destroys its remaining faces, and freeing one
    // afterwards would touch dead memory.
    if (face_) FT_Done_Face(Face(face_));
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

void Font::Reset() {
    // White everywhere so filtered edges fade in alpha only; a 2x2 white block at the corner.
    std::vector<std::uint8_t> clear(static_cast<std::size_t>(AtlasSize) * AtlasSize * 4);
    for (std::size_t i = 0; i < clear.size(); i += 4) {
        clear[i] = clear[i + 1] = clear[i + 2] = 255;
        clear[i + 3] = 0;
    }
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) clear[(static_cast<std::size_t>(y) * AtlasSize + x) * 4 + 3] = 255;
    atlas_->SetPixelBlock(0, 0, AtlasSize, AtlasSize, clear.data());
    glyphs_.clear();
    // The first shelf starts to the right of the white block, so no glyph overwrites it.
    shelfX_ = 4;
    shelfY_ = 0;
    shelfH_ = 4;
    // Zero matches no clamped size, so the next rendered glyph sets the face's size again.
    currentSize_ = 0;
}

// The point where the block's four texels meet, so linear filtering mixes only white.
Vector2 Font::whiteUV() const { return Vector2(1.f / AtlasSize, 1.f / AtlasSize); }

// Packs left to right on shelves as tall as their tallest glyph, with a one-pixel gap so filtering
// does not pick up a neighbour. A glyph that would cross the right edge opens a new shelf; false
// means no height is left or the glyph is too large.
bool Font::Place(int w, int h, int& x, int& y) {
    if (w > AtlasSize - 2 || h > AtlasSize - 2) return false;
    if (shelfX_ + w + 1 > AtlasSize) {
        shelfY_ += shelfH_ + 1;
        shelfX_ = 0;
        shelfH_ = 0;
    }
    if (shelfY_ + h + 1 > AtlasSize) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

float Font::Ascender(int px) {
    if (!face_) return px * 0.8f;
    // Scales font units to pixels: 1536 of 2048 units per em at 16 px gives 12.
    return static_cast<float>(Face(face_)->ascender) * px / Face(face_)->units_per_EM;
}

float Font::LineHeight(int px) {
    if (!face_) return px * 1.2f;
    return static_cast<float>(Face(face_)->height) * px / Face(face_)->units_per_EM;
}

// The reference points into glyphs_ and dies when a later call fills the atlas and resets it, so
// copy the glyph to keep it longer.
const Font::Glyph& Font::GetGlyph(char32_t cp, int px) {
    px = std::clamp(px, 1, 512);
    // Size in the high half, codepoint in the low; it uses the clamped size, so 600 and 512 share
    // an entry.
    const std::uint64_t key = (static_cast<std::uint64_t>(px) << 32) | cp;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    Glyph g;
    if (!face_) {
        // The placeholder box: the white corner stretched, drawn magenta by the caller's colour.
        g.atlasRect = Rect(0.5f, 0.5f, 1.f, 1.f);
        g.offset = Vector2(px * 0.05f, 0.f);
        g.advance = px * 0.6f;
        return glyphs_[key] = g;
    }
    FT_Face face = Face(face_);
    if (currentSize_ != px) {
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
        currentSize_ = px;
    }
    if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0 && FT_Load_Char(face, 0xFFFD, FT_LOAD_RENDER) != 0)
        return glyphs_[key] = g;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    // FreeType advances are in 1/64 pixel: 640 is 10 pixels.
    g.advance = static_cast<float>(slot->advance.x) / 64.f;
    const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    if (w > 0 && h > 0) {
        int x = 0, y = 0;
        if (!Place(w, h, x, y)) {
            // Full: start the atlas again (glyphs drawn this frame may show from the new one).
            Reset();
            FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
            currentSize_ = px;
            FT_Load_Char(face, cp, FT_LOAD_RENDER);
            // Too big even for a fresh atlas: cached with its advance only, so the text still
            // keeps its spacing.
            if (!Place(w, h, x, y)) return glyphs_[key] = g;
        }
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
        for (int row = 0; row < h; ++row) {
            // Bitmaps run top-down; the atlas keeps row 0 at the bottom.
            const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
            std::uint8_t* dst = rgba.data() + static_cast<std::size_t>(h - 1 - row) * w * 4;
            for (int col = 0; col < w; ++col) {
                dst[col * 4] = dst[col * 4 + 1] = dst[col * 4 + 2] = 255;
                dst[col * 4 + 3] = src[col];
            }
        }
        atlas_->SetPixelBlock(x, y, w, h, rgba.data());
        g.atlasRect = Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
        // bitmap_top is the top edge above the baseline, so top 10 with height 13 puts the lower
        // edge at -3.
        g.offset = Vector2(static_cast<float>(slot->bitmap_left), static_cast<float>(slot->bitmap_top - h));
    }
    return glyphs_[key] = g;
}

}  // namespace engine
