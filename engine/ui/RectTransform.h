#pragma once
// The layout rectangle of a UI object. It is a component beside the object's Transform (which
// stays the one transform of every object): the rectangle is the authority for UI placement, and
// every write through it also writes the Transform's local position, so both agree after it.
//
// Units are canvas units; the root rectangle (on the object holding the root Canvas) spans the
// canvas's pixels divided by its scale factor. A rectangle's local space has its pivot at the
// origin; its local position is its pivot's place in the parent's local space.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Rect.h"

namespace engine {

class Camera;
class Canvas;

class RectTransform : public Component {
public:
    const Vector2& anchorMin() const { return anchorMin_; }
    const Vector2& anchorMax() const { return anchorMax_; }
    const Vector2& pivot() const { return pivot_; }
    const Vector2& sizeDelta() const { return sizeDelta_; }
    const Vector2& anchoredPosition() const { return anchoredPosition_; }
    void SetAnchorMin(const Vector2& v);
    void SetAnchorMax(const Vector2& v);
    void SetPivot(const Vector2& v);
    void SetSizeDelta(const Vector2& v);
    void SetAnchoredPosition(const Vector2& v);

    // The pivot's place in the parent's local space (z is the Transform's own); setting it moves
    // the anchored position to match.
    Vector3 localPosition() const;
    void SetLocalPosition(const Vector3& p);

    // In local space: lower-left corner at -pivot * size.
    Rect rect() const;
    Vector2 size() const;

    // The root canvas this rectangle is laid out in, or null when its chain of parents does not
    // reach one through rectangles.
    Canvas* rootCanvas() const;
    bool IsRoot() const;

    // Screen pixels (origin bottom-left) into this rectangle's local space. `camera` is the one
    // drawing the canvas, null for a canvas drawn over the screen: the canvas then covers the
    // camera's viewport, or the whole screen. False, and (0, 0), when the
    // rectangle is not in a canvas, is collapsed, or the point or the camera cannot be used.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, const Vector2& screenPoint,
                                                   const Camera* camera, Vector2& localPoint);
    // The rectangle's corners in pixels of the area its root canvas covers (origin bottom-left of
    // that area), for drawing; false when it is not laid out in a canvas.
    bool PixelCorners(Vector2& lowerLeft, Vector2& upperRight) const;
    // Whether the screen point falls inside the rectangle (edges included).
    bool ContainsScreenPoint(const Vector2& screenPoint, const Camera* camera) const;

    void Awake() override { SyncTransform(); }

    static void Reflect(TypeBuilder<RectTransform>& t);

private:
    RectTransform* ParentRect() const;
    Vector2 AnchorReference() const;  // in the parent's local space
    // The pivot's place and the scale in root canvas space.
    bool CanvasPlacement(Vector2& position, Vector2& scale) const;
    void SyncTransform();

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100.f, 100.f};
    Vector2 anchoredPosition_{0.f, 0.f};
};

}  // namespace engine
