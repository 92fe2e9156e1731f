/*
 * Turns anchors, pivot, size and offset into a rectangle, and maps points between screen pixels,
 * root canvas units and the rectangle's local space. Sizes and placements are not cached: each
 * query walks up the parent rectangles, so it sees their current values. The setters store a value
 * and then push the resulting position into the Transform.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/core/Screen.h"

namespace engine {

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin_)
        .Field("anchorMax", &RectTransform::anchorMax_)
        .Field("pivot", &RectTransform::pivot_)
        .Field("sizeDelta", &RectTransform::sizeDelta_)
        .Field("anchoredPosition", &RectTransform::anchoredPosition_);
}

void RectTransform::SetAnchorMin(const Vector2& v) {
    anchorMin_ = v;
    SyncTransform();
}
void RectTransform::SetAnchorMax(const Vector2& v) {
    anchorMax_ = v;
    SyncTransform();
}
void RectTransform::SetPivot(const Vector2& v) {
    pivot_ = v;
    SyncTransform();
}
void RectTransform::SetSizeDelta(const Vector2& v) {
    sizeDelta_ = v;
    SyncTransform();
}
void RectTransform::SetAnchoredPosition(const Vector2& v) {
    anchoredPosition_ = v;
    SyncTransform();
}

// A canvas nested under another rectangle is not a root and is laid out like any other rectangle.
bool RectTransform::IsRoot() const {
    return gameObject() && gameObject()->GetComponent<Canvas>() != nullptr && ParentRect() == nullptr;
}

// Looks at the direct parent only, so a parent object without a rectangle breaks the chain.
RectTransform* RectTransform::ParentRect() const {
    Transform* p = transform() ? transform()->parent() : nullptr;
    return p ? p->gameObject()->GetComponent<RectTransform>() : nullptr;
}

// Climbs to the topmost rectangle and asks only that one for a Canvas; nested canvases on the way
// are passed over.
Canvas* RectTransform::rootCanvas() const {
    const RectTransform* r = this;
    while (RectTransform* p = r->ParentRect()) r = p;
    return r->gameObject()->GetComponent<Canvas>();
}

Vector2 RectTransform::size() const {
    if (IsRoot()) {
        const Canvas* c = gameObject()->GetComponent<Canvas>();
        // The root ignores its own anchors and size: 1920 pixels at a scale of 2 give 960 units.
        return c->pixelSize() / c->EffectiveScale();
    }
    const RectTransform* p = ParentRect();
    const Vector2 parentSize = p ? p->size() : Vector2(0.f);
    // A parent 400 wide with anchors 0.25 and 0.75 and a size delta of 20 gives 220. Where the
    // anchors are equal, the size delta is the whole size.
    return parentSize * (anchorMax_ - anchorMin_) + sizeDelta_;
}

Rect RectTransform::rect() const {
    const Vector2 s = size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vector2 RectTransform::AnchorReference() const {
    const RectTransform* p = ParentRect();
    if (!p) return Vector2(0.f);
    const Rect pr = p->rect();
    // The pivot picks the point between the anchors: 0.2 and 0.6 with pivot 0.5 give 0.4. In a
    // parent 100 wide with a centred pivot that is -50 + 40 = -10.
    const Vector2 anchor = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
    return pr.min() + pr.size() * anchor;
}

Vector3 RectTransform::localPosition() const {
    const float z = transform() ? transform()->localPosition().z : 0.f;
    if (IsRoot()) return transform() ? transform()->localPosition() : Vector3(0.f);
    const Vector2 p = AnchorReference() + anchoredPosition_;
    return {p.x, p.y, z};
}

void RectTransform::SetLocalPosition(const Vector3& p) {
    // The inverse of localPosition, so reading the position back gives `p`. A root has no anchor
    // reference and takes its position from the Transform alone.
    if (!IsRoot()) anchoredPosition_ = Vector2(p.x, p.y) - AnchorReference();
    if (transform()) transform()->SetLocalPosition(p);
}

void RectTransform::SyncTransform() {
    // A root, or an object without a parent rectangle, keeps the position its Transform has.
    if (!transform() || IsRoot() || !ParentRect()) return;
    transform()->SetLocalPosition(localPosition());
}

// Recurses to the root, which is the origin at scale 1, and adds one level on the way back. Under
// a parent at x 100 with scale 2, a child at local x 10 with scale 0.5 lands at x 120 with scale
// 1. Fails when the chain ends without a root canvas.
bool RectTransform::CanvasPlacement(Vector2& position, Vector2& scale) const {
    if (IsRoot()) {
        position = Vector2(0.f);
        scale = Vector2(1.f);
        return true;
    }
    const RectTransform* p = ParentRect();
    if (!p) return false;
    Vector2 pp, ps;
    if (!p->CanvasPlacement(pp, ps)) return false;
    const Vector3 lp = localPosition();
    const Vector3 ls = transform()->localScale();
    position = pp + ps * Vector2(lp.x, lp.y);
    scale = ps * Vector2(ls.x, ls.y);
    return true;
}

bool RectTransform::ScreenPointToLocalPointInRectangle(const RectTransform* rect, const Vector2& screenPoint,
                                                       const Camera* camera, Vector2& localPoint) {
    localPoint = Vector2(0.f);
    if (!rect || !rect->IsAlive() || !std::isfinite(screenPoint.x) || !std::isfinite(screenPoint.y)) return false;
    const Canvas* canvas = rect->rootCanvas();
    if (!canvas) return false;
    // The pixels the canvas covers: the camera's viewport, or the whole screen.
    Vector2 origin(0.f), frame;
    if (camera) {
        if (!camera->IsAlive()) return false;
        // The viewport position is a share of the screen, so it is multiplied by the screen size
        // to get pixels.
        origin = Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) * camera->viewportPosition();
        frame = Vector2(static_cast<float>(camera->pixelWidth()), static_cast<float>(camera->pixelHeight()));
    } else {
        frame = Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    }
    if (!(frame.x > 0.f) || !(frame.y > 0.f)) return false;
    Vector2 position, scale;
    if (!rect->CanvasPlacement(position, scale)) return false;
    // Both scales are divisors below; a rectangle scaled to nothing has no local point to give.
    if (std::fabs(scale.x) < 1e-12f || std::fabs(scale.y) < 1e-12f) return false;
    // The root's pivot sits at its share of the frame; canvas units are pixels over the scale.
    const Vector2 rootPivot = canvas->rectTransform() ? canvas->rectTransform()->pivot() : Vector2(0.5f);
    // In a frame 800 wide with root pivot 0.5 and canvas scale 2, screen x 600 becomes (600 - 400)
    // / 2 = 100 units.
    const Vector2 canvasPoint = (screenPoint - origin - frame * rootPivot) / canvas->EffectiveScale();
    // Undoes the placement: canvas x 100 in a rectangle at 40 with scale 2 is local x 30.
    const Vector2 local = (canvasPoint - position) / scale;
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;
    localPoint = local;
    return true;
}

bool RectTransform::PixelCorners(Vector2& lowerLeft, Vector2& upperRight) const {
    const Canvas* canvas = rootCanvas();
    if (!canvas) return false;
    Vector2 position, scale;
    if (!CanvasPlacement(position, scale)) return false;
    const Vector2 frame = canvas->pixelSize();
    const Vector2 rootPivot = canvas->rectTransform() ? canvas->rectTransform()->pivot() : Vector2(0.5f);
    const float k = canvas->EffectiveScale();
    const Rect r = rect();
    // The same mapping run backwards, from local corner to canvas units to pixels, but without the
    // viewport's origin, since the result is relative to the canvas's own area.
    const Vector2 a = frame * rootPivot + (position + scale * r.min()) * k;
    const Vector2 b = frame * rootPivot + (position + scale * r.max()) * k;
    // A negative scale swaps the corners, so they are sorted per axis.
    lowerLeft = glm::min(a, b);
    upperRight = glm::max(a, b);
    return std::isfinite(lowerLeft.x) && std::isfinite(lowerLeft.y) && std::isfinite(upperRight.x) && std::isfinite(upperRight.y);
}

bool RectTransform::ContainsScreenPoint(const Vector2& screenPoint, const Camera* camera) const {
    Vector2 local;
    // A point that cannot be mapped counts as outside; its local (0, 0) must not be tested, as it
    // would often lie inside.
    return ScreenPointToLocalPointInRectangle(this, screenPoint, camera, local) && rect().Contains(local);
}

ENGINE_REGISTER_TYPE(RectTransform);

}  // namespace engine
