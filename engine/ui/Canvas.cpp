#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/Screen.h"

namespace engine {

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.Field("renderMode", &Canvas::renderMode)
        .Field("worldCamera", &Canvas::worldCamera)
        .Field("scaleFactor", &Canvas::scaleFactor);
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

ENGINE_REGISTER_ENUM(CanvasRenderMode, "ScreenSpaceOverlay", "ScreenSpaceCamera");
ENGINE_REGISTER_TYPE(Canvas);

}  // namespace engine
