#pragma once
// Draws the render pipeline's frames with the GL device: every camera into a target of its own
// (multisampled when the camera asks), copied into its viewport of the frame; the frame is then
// shown in the window or read back (screenshots, tests).
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/render/RenderBackend.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/render/gl/GlRenderTarget.h"

namespace engine::gl {

class GlRenderBackend : public RenderBackend {
public:
    // `toWindow`: the frame is copied to the window's framebuffer at the end of every frame.
    GlRenderBackend(Device& device, bool toWindow);
    ~GlRenderBackend() override;

    void BeginFrame(int width, int height) override;
    void BeginCamera(const Camera& camera, const CameraTargetDescription& target, const Matrix4x4& viewProjection,
                     const SkyColors* sky) override;
    void Draw(const DrawList& list, const Matrix4x4& viewProjection) override;
    Texture* ActiveColor() override;
    void RestoreCamera() override;
    void EndCamera(const Camera& camera) override;
    void BeginOverlay() override;
    void EndFrame() override;

    // The last frame, RGBA8 rows from the bottom; empty before the first frame.
    std::vector<std::uint8_t> ReadFrame(int& width, int& height);
    Device& device() { return device_; }

private:
    struct CameraTarget {
        std::unique_ptr<RenderTarget> target;
        std::uint64_t frame = 0;
    };
    Device& device_;
    bool toWindow_;
    std::unique_ptr<RenderTarget> frame_;
    std::map<std::uint64_t, CameraTarget> cameras_;
    RenderTarget* current_ = nullptr;
    bool direct_ = false;
    std::uint64_t frameCount_ = 0;
};

}  // namespace engine::gl
