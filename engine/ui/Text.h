#pragma once
// A UI text label: UTF-8, with rich-text tags such as <color=red>...</color>, <b>, <i>, <size=N>.
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

class RectTransform;

// Where the lines sit in the label's rectangle.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Text : public Component {
public:
    const std::string& text() const { return text_; }
    // Read-outs set the same text most frames; an equal text is left as it is.
    void SetText(std::string_view value) {
        if (text_ != value) text_.assign(value);
    }
    // The text as shown: rich-text tags removed when rich text is on.
    std::string PlainText() const { return richText ? StripTags(text_) : text_; }

    Color color = Color::White();
    float fontSize = 36.f;
    bool richText = true;
    TextAnchor alignment = TextAnchor::UpperLeft;

    static std::string StripTags(std::string_view richText);

    RectTransform* rectTransform() const;
    void Awake() override;

    static void Reflect(TypeBuilder<Text>& t) {
        t.Field("text", &Text::text_).Field("color", &Text::color).Field("fontSize", &Text::fontSize).Field("richText", &Text::richText)
            .Field("alignment", &Text::alignment);
    }

private:
    std::string text_;
};

}  // namespace engine
