/*
 * Converts between world points and screen pixels for a perspective camera and finds the scene's
 * main one. WorldToScreenPoint takes its lens and rotation figures from ProjectionFor, which
 * caches them in the camera; ScreenPointToRay works its own out on each call. Both read the screen
 * size when called, so a resize takes effect without any notification.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/Screen.h"

namespace engine {

void Camera::Reflect(TypeBuilder<Camera>& t) {
    t.Field("isMain", &Camera::isMain_)
        .Field("fieldOfView", &Camera::fieldOfView_, {.range = std::pair{1.f, 179.f}})
        .Field("nearClipPlane", &Camera::nearClipPlane_)
        .Field("farClipPlane", &Camera::farClipPlane_)
        .Field("viewportPosition", &Camera::viewportPosition_)
        .Field("viewportSize", &Camera::viewportSize_)
        .Field("msaaSamples", &Camera::msaaSamples_, {.range = std::pair{1.f, 16.f}})
        .Field("backgroundColor", &Camera::backgroundColor_);
}

Camera* Camera::Main() {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    Camera* main = nullptr;
    e->scene().ForEachObjectOfType<Camera>([&main](Camera* c) {
        // True moves on to the next camera; false ends the walk at the first match.
        if (!c->isMain_ || !c->isActiveAndEnabled()) return true;
        main = c;
        return false;
    });
    return main;
}

void Camera::SetViewport(const Vector2& position, const Vector2& size) {
    viewportPosition_ = position;
    viewportSize_ = size;
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(Screen::width() * viewportSize_.x)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(Screen::height() * viewportSize_.y)); }

float Camera::aspect() const {
    const int h = pixelHeight();
    // A viewport with no height yields 1, which avoids a division by zero.
    return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.f;
}

// Returns the camera's one cache entry, so a later call with another rotation overwrites what the
// reference shows. The lens and rotation parts are checked apart: a camera that only turns keeps
// its tangent and pixel sizes. The viewport position is not part of the check because
// WorldToScreenPoint reads it directly; any new input to the cached figures must be added to it.
const Camera::Projection& Camera::ProjectionFor(const Quaternion& rotation) const {
    Projection& p = projection_;
    const int w = Screen::width(), h = Screen::height();
    if (!p.lensKnown || !Math::SameBits(p.fieldOfView, fieldOfView_) || p.screenWidth != w ||
        p.screenHeight != h || !Math::SameBits(p.viewportSize, viewportSize_)) {
        p.fieldOfView = fieldOfView_;
        p.screenWidth = w;
        p.screenHeight = h;
        p.viewportSize = viewportSize_;
        p.tanHalf = std::tan(fieldOfView_ * Math::Deg2Rad * 0.5f);
        p.aspect = aspect();
        p.pixelWidth = pixelWidth();
        p.pixelHeight = pixelHeight();
        p.lensKnown = true;
    }
    if (!p.rotationKnown || !Math::SameBits(p.rotation, rotation)) {
        p.rotation = rotation;
        p.inverseRotation = glm::inverse(rotation);
        p.rotationKnown = true;
    }
    return p;
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Transform* t = transform();
    const Projection& p = ProjectionFor(t->rotation());
    const Vector3 local = p.inverseRotation * (world - t->position());
    const float tanHalf = p.tanHalf;
    // A point on the camera's own plane has no projection; keep it finite.
    float z = local.z;
    if (std::fabs(z) < 1e-6f) z = z < 0.f ? -1e-6f : 1e-6f;
    const float ndcX = local.x / (z * tanHalf * p.aspect);
    const float ndcY = local.y / (z * tanHalf);
    // Maps -1..1 onto the viewport's pixels: with a full-screen viewport 800 wide, ndcX 0.5 gives
    // 1.5 * 0.5 * 800 = 600. Behind the camera the negative z mirrors x and y, so check the sign
    // of the returned z before using them.
    const float x = p.screenWidth * viewportPosition_.x + (ndcX + 1.f) * 0.5f * p.pixelWidth;
    const float y = p.screenHeight * viewportPosition_.y + (ndcY + 1.f) * 0.5f * p.pixelHeight;
    return {x, y, local.z};
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    const Transform* t = transform();
    // At least one pixel each way, so an empty viewport cannot divide by zero.
    const float w = std::max(pixelWidth(), 1), h = std::max(pixelHeight(), 1);
    const float ndcX = (screen.x - Screen::width() * viewportPosition_.x) / w * 2.f - 1.f;
    const float ndcY = (screen.y - Screen::height() * viewportPosition_.y) / h * 2.f - 1.f;
    const float tanHalf = std::tan(fieldOfView_ * Math::Deg2Rad * 0.5f);
    const Vector3 local(ndcX * tanHalf * aspect(), ndcY * tanHalf, 1.f);
    Ray r;
    // local has z = 1, so scaling it by the near distance lands exactly on the near plane: (0.5,
    // 0, 1) at 0.3 gives (0.15, 0, 0.3). Normalizing before this would pull off-centre origins
    // short of the plane.
    r.origin = t->position() + t->rotation() * (local * nearClipPlane_);
    r.direction = Math::Normalized(t->rotation() * local);
    return r;
}

ENGINE_REGISTER_TYPE(Camera);

}  // namespace engine
