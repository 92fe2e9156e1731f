#pragma once
// The root of a UI tree: drawn over the screen, or by a camera on a plane that fills its view.
// Its object's RectTransform (added at Awake when missing) is the root rectangle, sized to the
// pixels it covers divided by the scale factor.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace engine {

class Camera;
class RectTransform;

enum class CanvasRenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };

class Canvas : public Component {
public:
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;  // used in camera mode
    float scaleFactor = 1.f;
    // When set (both above 0), the scale follows the pixels covered from this size instead of
    // `scaleFactor`: by width at 0, by height at 1, geometric blend between.
    Vector2 referenceResolution{0.f, 0.f};
    float matchWidthOrHeight = 0.5f;

    // The camera that draws this canvas: the world camera in camera mode while it lives, else null.
    Camera* camera() const;
    RectTransform* rectTransform() const;
    // Pixels covered: the camera's in camera mode with a camera, else the screen's.
    Vector2 pixelSize() const;
    // Canvas units to pixels: never 0, NaN or infinite (a minimised window keeps 1).
    float EffectiveScale() const;

    void Awake() override;

    static void Reflect(TypeBuilder<Canvas>& t);
};

}  // namespace engine
