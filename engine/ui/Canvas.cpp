/*
 * Works out which camera draws the canvas, how many pixels it covers and the scale from canvas
 * units to pixels. The camera choice feeds pixelSize, which in turn feeds EffectiveScale, so a
 * camera that goes away switches both to the screen.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/Screen.h"

namespace engine {

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.Field("renderMode", &Canvas::renderMode)
        .Field("worldCamera", &Canvas::worldCamera)
        .Field("scaleFactor", &Canvas::scaleFactor)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight, {.range = std::pair{0.f, 1.f}});
}

void Canvas::Awake() {
    if (!gameObject()->GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

Camera* Canvas::camera() const { return renderMode == CanvasRenderMode::ScreenSpaceCamera ? worldCamera.get() : nullptr; }

RectTransform* Canvas::rectTransform() const { return gameObject() ? gameObject()->GetComponent<RectTransform>() : nullptr; }

Vector2 Canvas::pixelSize() const {
    if (const Camera* c = camera())
        return {static_cast<float>(c->pixelWidth()), static_cast<float>(c->pixelHeight())};
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

float Canvas::EffectiveScale() const {
    const float fallback = scaleFactor > 0.f && std::isfinite(scaleFactor) ? scaleFactor : 1.f;
    // Written as negated comparisons so that NaN also counts as unset.
    if (!(referenceResolution.x > 0.f) || !(referenceResolution.y > 0.f)) return fallback;
    const Vector2 px = pixelSize();
    // A zero size would put log2 at minus infinity.
    if (!(px.x > 0.f) || !(px.y > 0.f)) return 1.f;
    const float match = Math::Clamp01(matchWidthOrHeight);
    // Blending logarithms gives a geometric mean: 1920x1080 pixels against a reference of 960x1080
    // have ratios 2 and 1, so a match of 0.5 yields 2^0.5, about 1.41.
    const float s = std::exp2((1.f - match) * std::log2(px.x / referenceResolution.x) +
                              match * std::log2(px.y / referenceResolution.y));
    return std::isfinite(s) && s > 0.f ? s : 1.f;
}

ENGINE_REGISTER_ENUM(CanvasRenderMode, "ScreenSpaceOverlay", "ScreenSpaceCamera");
ENGINE_REGISTER_TYPE(Canvas);

}  // namespace engine
