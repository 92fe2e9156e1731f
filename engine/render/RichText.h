#pragma once
// A text with rich-text tags split into runs of one style: <color=name> or <color=#RRGGBB[AA]>,
// <b>, <i>, <u>, <s>, <size=N>, each closed by its </tag>. Anything else between angle brackets is
// text, as Text::StripTags keeps it. Codepoints are decoded from UTF-8 (a broken byte reads as
// U+FFFD).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct RichTextRun {
    std::u32string text;
    Color color;
    bool bold = false;
    float size = 0.f;  // pixels; 0 keeps the label's own size
};

class RichText {
public:
    static std::vector<RichTextRun> Parse(std::string_view text, const Color& baseColor, bool richText);
    // "red", "lime", "#FF8800", "#FF880080"; none when unknown.
    static std::optional<Color> ParseColor(std::string_view value);
    static std::u32string DecodeUtf8(std::string_view text);
};

}  // namespace engine
