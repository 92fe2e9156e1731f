#pragma once
// A UI rectangle drawn with a sprite (or plain) and tinted by a colour that multiplies it.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

class Sprite;
class RectTransform;

class Image : public Component {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::White();  // compared approximately, as every colour
    bool raycastTarget = true;

    // The colour to draw with: `color` times the state tint of an enabled Button on the same
    // object (see Button::stateColor), `color` alone without one.
    Color DrawColor() const;

    RectTransform* rectTransform() const;
    // Adds the RectTransform it is laid out by when the object has none.
    void Awake() override;

    static void Reflect(TypeBuilder<Image>& t);
};

}  // namespace engine
