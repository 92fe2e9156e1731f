/*
 * Turns rich text into what is shown by dropping the markup StripTags recognises, and gives each
 * label a RectTransform when it awakes.
 */
#include "engine/ui/Text.h"

#include <array>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
// Tags the renderer understands; anything else between angle brackets is shown as typed.
bool IsKnownTag(std::string_view tag) {
    // A closing tag is checked by the same names, so "/color" passes as "color".
    if (!tag.empty() && tag.front() == '/') tag.remove_prefix(1);
    static constexpr std::array<std::string_view, 6> names = {"color", "b", "i", "u", "size", "s"};
    for (std::string_view n : names) {
        if (tag.substr(0, n.size()) != n) continue;
        const std::string_view rest = tag.substr(n.size());
        // The name must fill the tag or stop at '=': "size=20" passes, while "bold" matches "b"
        // but leaves "old" and is refused.
        if (rest.empty() || rest.front() == '=') return true;
    }
    return false;
}
}  // namespace

std::string Text::StripTags(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '<') {
            const std::size_t close = s.find('>', i + 1);
            // Tags are judged one by one, with no check that they pair up. In "1 < 2 <b>x</b>" the
            // first '<' encloses " 2 <b", so only that character is copied and the scan resumes
            // right after it, giving "1 < 2 x".
            if (close != std::string_view::npos && IsKnownTag(s.substr(i + 1, close - i - 1))) {
                i = close + 1;
                continue;
            }
        }
        out.push_back(s[i]);
        ++i;
    }
    return out;
}

RectTransform* Text::rectTransform() const { return gameObject()->GetComponent<RectTransform>(); }

void Text::Awake() {
    if (!rectTransform()) gameObject()->AddComponent<RectTransform>();
}

ENGINE_REGISTER_ENUM(TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
                     "LowerLeft", "LowerCenter", "LowerRight");
ENGINE_REGISTER_TYPE(Text);

}  // namespace engine
