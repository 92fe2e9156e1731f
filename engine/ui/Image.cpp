/*
 * Works out the colour an image is drawn with and sees to it that its object has a rectangle.
 */
#include "engine/ui/Image.h"

#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Image::Reflect(TypeBuilder<Image>& t) {
    t.Field("sprite", &Image::sprite).Field("color", &Image::color).Field("raycastTarget", &Image::raycastTarget);
}

Color Image::DrawColor() const {
    const Button* b = gameObject()->GetComponent<Button>();
    if (!b || !b->enabled()) return color;
    const Color t = b->stateColor();
    // Alpha is multiplied too: 0.5 under a tint alpha of 0.5 draws at 0.25. The stored colour is
    // not changed, so tints do not pile up over frames.
    return {color.r * t.r, color.g * t.g, color.b * t.b, color.a * t.a};
}

RectTransform* Image::rectTransform() const { return gameObject()->GetComponent<RectTransform>(); }

void Image::Awake() {
    if (!rectTransform()) gameObject()->AddComponent<RectTransform>();
}

ENGINE_REGISTER_TYPE(Image);

}  // namespace engine
