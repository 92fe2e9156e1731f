#pragma once
// A TrueType font rasterised on demand (FreeType) into one shared atlas texture, per codepoint and
// pixel size. A font file that cannot be read logs one error naming it; its glyphs then come out
// as magenta boxes, so missing text is visible and nothing crashes.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Rect.h"

namespace engine {

class Texture2D;

class Font {
public:
    struct Glyph {
        Rect atlasRect;      // pixels in the atlas; empty for blanks
        Vector2 offset;      // from the pen on the baseline to the bitmap's lower-left corner
        float advance = 0.f;
    };

    static constexpr const char* DefaultFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    explicit Font(const std::filesystem::path& file);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // DejaVu Sans, made on first use.
    static Font& Default();

    bool valid() const { return face_ != nullptr; }
    const std::filesystem::path& file() const { return file_; }
    const Glyph& GetGlyph(char32_t codepoint, int pixelSize);
    float Ascender(int pixelSize);
    float LineHeight(int pixelSize);
    const Texture2D* atlas() const { return atlas_.get(); }
    // A plain white pixel of the atlas (for the magenta boxes and underlines).
    Vector2 whiteUV() const;

private:
    bool Place(int w, int h, int& x, int& y);
    void Reset();

    std::filesystem::path file_;
    void* library_ = nullptr;
    void* face_ = nullptr;
    std::shared_ptr<Texture2D> atlas_;
    std::map<std::uint64_t, Glyph> glyphs_;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
    int currentSize_ = 0;
};

}  // namespace engine
