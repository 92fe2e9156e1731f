/*
 * Turns tagged UTF-8 text into runs that each carry one colour, weight and size. Parse walks the
 * bytes once and gathers plain ones in a pending buffer; a colour, bold or size tag first flushes
 * that buffer under the current style and then changes the style. Colours and sizes are stacks
 * with the base style at the bottom and bold is a depth count, so a closing tag returns to the
 * enclosing style. Flushing decodes the gathered bytes to code points.
 */
#include "engine/render/RichText.h"

#include <cctype>
#include <cstdlib>

namespace engine {

namespace {
struct Named {
    std::string_view name;
    Color color;
};
// The named colours of the game's texts.
constexpr Named kNamed[] = {
    {"red", {1, 0, 0, 1}},          {"green", {0, 0.5f, 0, 1}},         {"lime", {0, 1, 0, 1}},
    {"yellow", {1, 1, 0, 1}},       {"orange", {1, 0.647f, 0, 1}},      {"cyan", {0, 1, 1, 1}},
    {"lightblue", {0.678f, 0.847f, 0.902f, 1}}, {"blue", {0, 0, 1, 1}}, {"purple", {0.5f, 0, 0.5f, 1}},
    {"magenta", {1, 0, 1, 1}},      {"white", {1, 1, 1, 1}},            {"black", {0, 0, 0, 1}},
    {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},   {"brown", {0.647f, 0.165f, 0.165f, 1}},
    {"silver", {0.753f, 0.753f, 0.753f, 1}},
};

// Gives -1 for a character that is not a hex digit. The cast to unsigned char is needed because
// tolower is undefined for negative values.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return 10 + c - 'a';
    return -1;
}

// Strips one matching pair of quotes. The size check keeps a lone quote from counting as both
// ends.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}
}  // namespace

std::optional<Color> RichText::ParseColor(std::string_view v) {
    v = Unquote(v);
    if (!v.empty() && v.front() == '#') {
        const std::string_view h = v.substr(1);
        if (h.size() != 6 && h.size() != 8) return std::nullopt;
        // Alpha starts at 1 and stays there for six digits: "#FF8800" gives 1, 136/255 = 0.533, 0
        // and 1.
        float ch[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < h.size(); i += 2) {
            const int hi = Hex(h[i]), lo = Hex(h[i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.f;
        }
        return Color(ch[0], ch[1], ch[2], ch[3]);
    }
    // Names match exactly, case included, so "Red" is unknown.
    for (const Named& n : kNamed)
        if (n.name == v) return n.color;
    return std::nullopt;
}

std::u32string RichText::DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length: 0xC3 >> 5 is 6, so two bytes. A
        // stray continuation byte gets 0 and is rejected below.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
        // The length is checked against the end before any continuation byte is read, so a cut-off
        // sequence never reads past the text.
        bool ok = len > 0 && i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) ok = false;
            cp = (cp << 6) | (cc & 0x3f);
        }
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            // Skips a single byte, not the claimed length, so a good character right after a
            // broken one survives: E2 82 41 gives U+FFFD, U+FFFD, "A".
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

std::vector<RichTextRun> RichText::Parse(std::string_view s, const Color& base, bool richText) {
    std::vector<RichTextRun> runs;
    std::vector<Color> colors{base};
    std::vector<float> sizes{0.f};
    int bold = 0;
    std::string pending;
    auto flush = [&] {
        if (pending.empty()) return;
        RichTextRun r{DecodeUtf8(pending), colors.back(), bold > 0, sizes.back()};
        pending.clear();
        // Joins neighbours of equal style, so "a<b></b>b" comes out as the single run "ab".
        if (!runs.empty() && runs.back().color == r.color && runs.back().bold == r.bold && runs.back().size == r.size)
            runs.back().text += r.text;
        else
            runs.push_back(std::move(r));
    };
    std::size_t i = 0;
    while (i < s.size()) {
        if (richText && s[i] == '<') {
            const std::size_t close = s.find('>', i + 1);
            if (close != std::string_view::npos) {
                std::string_view tag = s.substr(i + 1, close - i - 1);
                const bool closing = !tag.empty() && tag.front() == '/';
                if (closing) tag.remove_prefix(1);
                const std::size_t eq = tag.find('=');
                const std::string_view name = tag.substr(0, eq);
                const std::string_view value = eq == std::string_view::npos ? std::string_view() : tag.substr(eq + 1);
                bool known = true;
                if (name == "color") {
                    if (closing) {
                        flush();
                        // The bottom entry is never popped, so a surplus closing tag leaves the
                        // base colour in place.
                        if (colors.size() > 1) colors.pop_back();
                    } else if (auto c = ParseColor(value)) {
                        flush();
                        colors.push_back(*c);
                    } else {
                        // An unknown colour still hides its tag, as the plain text does.
                        flush();
                        // Repeats the current colour so that the matching closing tag pops this
                        // entry and not the enclosing one.
                        colors.push_back(colors.back());
                    }
                } else if (name == "b") {
                    flush();
                    bold += closing ? (bold > 0 ? -1 : 0) : 1;
                } else if (name == "i" || name == "u" || name == "s") {
                    // Shown as plain text in this font.
                } else if (name == "size") {
                    flush();
                    if (closing) {
                        if (sizes.size() > 1) sizes.pop_back();
                    } else {
                        // atof needs a terminated string, hence the copy. A value with no leading
                        // number gives 0, the label's own size.
                        sizes.push_back(static_cast<float>(std::atof(std::string(Unquote(value)).c_str())));
                    }
                } else {
                    known = false;
                }
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // For an unknown or unclosed tag only the "<" is taken as text here, and scanning resumes
        // right after it, so in "<x<b>" the inner tag still works.
        pending.push_back(s[i]);
        ++i;
    }
    flush();
    return runs;
}

}  // namespace engine
