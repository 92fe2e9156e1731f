#pragma once
// A perspective camera looking along its transform's forward (+z). Its pixel size is its viewport
// share of the screen (engine::Screen; headless runs keep the screen's default size).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Ray.h"

namespace engine {

template <class T>
class TypeBuilder;

class Camera final : public Component {
public:
    static void Reflect(TypeBuilder<Camera>& t);

    // The first enabled camera marked `isMain` on an active object of the active scene, in scene
    // order; null when there is none.
    static Camera* Main();

    bool isMain() const { return isMain_; }
    void SetIsMain(bool v) { isMain_ = v; }
    // Vertical, in degrees.
    float fieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
    float nearClipPlane() const { return nearClipPlane_; }
    void SetNearClipPlane(float d) { nearClipPlane_ = d; }
    float farClipPlane() const { return farClipPlane_; }
    void SetFarClipPlane(float d) { farClipPlane_ = d; }
    // Share of the screen, from its lower-left corner (0..1).
    Vector2 viewportPosition() const { return viewportPosition_; }
    Vector2 viewportSize() const { return viewportSize_; }
    void SetViewport(const Vector2& position, const Vector2& size);

    // Samples per pixel of the camera's target; above 1 it draws multisampled.
    int msaaSamples() const { return msaaSamples_; }
    void SetMsaaSamples(int samples) { msaaSamples_ = samples < 1 ? 1 : samples; }
    // What the camera's picture starts from when the scene has no sky.
    Color backgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(const Color& c) { backgroundColor_ = c; }

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // Pixels from the screen's lower-left corner; z is the distance along the camera's forward
    // axis (negative behind the camera).
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    // From the near plane through the pixel (z of the argument is ignored).
    Ray ScreenPointToRay(const Vector3& screen) const;

private:
    // What WorldToScreenPoint works out from the lens and the pose, kept while its inputs stay
    // bitwise the same: the aiming read-outs project the ball several times a frame.
    struct Projection {
        float fieldOfView = 0.f;
        int screenWidth = 0, screenHeight = 0;
        Vector2 viewportSize{0.f};
        Quaternion rotation{0.f, 0.f, 0.f, 0.f};
        bool lensKnown = false, rotationKnown = false;
        float tanHalf = 0.f, aspect = 1.f;
        int pixelWidth = 0, pixelHeight = 0;
        Quaternion inverseRotation{1, 0, 0, 0};
    };
    const Projection& ProjectionFor(const Quaternion& rotation) const;
    mutable Projection projection_;

    bool isMain_ = false;
    float fieldOfView_ = 60.f;
    float nearClipPlane_ = 0.3f;
    float farClipPlane_ = 1000.f;
    Vector2 viewportPosition_{0.f, 0.f};
    Vector2 viewportSize_{1.f, 1.f};
    int msaaSamples_ = 1;
    Color backgroundColor_{0.19f, 0.3f, 0.47f, 1.f};
};

}  // namespace engine
