#pragma once
// What draws a frame the pipeline has built. Only the GL backend draws; headless none is installed.
#include "engine/render/DrawList.h"
#include "engine/render/RenderInjection.h"

namespace engine {

class Camera;

struct SkyColors {
    Color zenith{0.25f, 0.5f, 0.9f, 1.f};
    Color horizon{0.72f, 0.85f, 0.97f, 1.f};
    Color ground{0.3f, 0.45f, 0.25f, 1.f};
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // The whole frame's size in pixels (the window's drawable, or the offscreen image).
    virtual void BeginFrame(int width, int height) = 0;
    // Binds the camera's target, cleared to its background (or the sky when `sky` is set).
    virtual void BeginCamera(const Camera& camera, const CameraTargetDescription& target, const Matrix4x4& viewProjection,
                             const SkyColors* sky) = 0;
    virtual void Draw(const DrawList& list, const Matrix4x4& viewProjection) = 0;
    // Resolves and returns the camera's colour so far.
    virtual gl::Texture* ActiveColor() = 0;
    // Binds the camera's target again after a feature drew.
    virtual void RestoreCamera() = 0;
    // Copies the camera's picture into its viewport of the frame.
    virtual void EndCamera(const Camera& camera) = 0;
    // Binds the frame itself for drawing over every camera (the screen-overlay UI).
    virtual void BeginOverlay() = 0;
    virtual void EndFrame() = 0;
};

}  // namespace engine
