/*
 * Takes a frame from clear to output: BeginFrame prepares the frame target, each camera is then
 * opened, drawn and closed, an overlay may follow, and EndFrame copies the result to the window if
 * asked. The camera calls are linked by a pointer to the target in use, set by BeginCamera and
 * cleared by EndCamera, which refers either to the frame itself or to a cached target for that
 * camera.
 */
#include "engine/render/gl/GlRenderBackend.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_inverse.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/Screen.h"
#include "engine/render/Camera.h"

namespace engine::gl {

namespace {
TextureFormat ToGl(RenderColorFormat f) { return f == RenderColorFormat::RGBA16F ? TextureFormat::RGBA16F : TextureFormat::RGBA8; }
}  // namespace

GlRenderBackend::GlRenderBackend(Device& device, bool toWindow) : device_(device), toWindow_(toWindow) {}
GlRenderBackend::~GlRenderBackend() = default;

void GlRenderBackend::BeginFrame(int width, int height) {
    ++frameCount_;
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (!frame_ || frame_->width() != width || frame_->height() != height)
        frame_ = std::make_unique<RenderTarget>(RenderTargetDescription{width, height, TextureFormat::RGBA8, 1, true});
    frame_->Bind();
    device_.ForgetState();
    device_.Clear(Color(0, 0, 0, 1), false);
}

void GlRenderBackend::BeginCamera(const Camera& camera, const CameraTargetDescription& target,
                                  const Matrix4x4& viewProjection, const SkyColors* sky) {
    const RenderTargetDescription d{target.width, target.height, ToGl(target.colorFormat), target.samples, target.depth};
    // A camera over the whole frame with one sample draws straight into it: no target of its
    // own, no copy.
    if (frame_ && frame_->Matches(d) && camera.viewportPosition() == Vector2(0.f)) {
        // The frame is RGBA8 with one sample and depth, so an RGBA16F or 4-sample camera takes the
        // other branch even when it covers the whole frame.
        current_ = frame_.get();
        direct_ = true;
    } else {
        CameraTarget& ct = cameras_[camera.GetInstanceID()];
        if (!ct.target || !ct.target->Matches(d)) ct.target = std::make_unique<RenderTarget>(d);
        ct.frame = frameCount_;
        current_ = ct.target.get();
        direct_ = false;
    }
    current_->Bind();
    if (sky) {
        // The horizon colour remains as the background if the sky shader is broken. The sky itself
        // is drawn without depth test or write, so depth stays cleared and later geometry can
        // cover it.
        device_.Clear(sky->horizon, true);
        ShaderProgram& p = device_.Shader("Sky");
        if (p.Use()) {
            p.SetMatrix("uInverseViewProjection", glm::inverse(viewProjection));
            p.SetColor("uZenith", sky->zenith);
            p.SetColor("uHorizon", sky->horizon);
            p.SetColor("uGround", sky->ground);
            device_.SetBlend(BlendMode::Opaque);
            device_.SetDepth(false, false);
            device_.DrawFullscreen();
        }
    } else {
        device_.Clear(camera.backgroundColor(), true);
    }
}

void GlRenderBackend::Draw(const DrawList& list, const Matrix4x4& viewProjection) {
    if (list.empty()) return;
    ShaderProgram& p = device_.Shader("Basic");
    if (!p.Use()) return;
    p.SetMatrix("uViewProjection", viewProjection);
    device_.Submit(list, p);
}

Texture* GlRenderBackend::ActiveColor() {
    if (!current_) return nullptr;
    // Without the resolve, a multisampled camera would hand out a texture that lacks its latest
    // draws. Resolve leaves the camera's framebuffer bound, so drawing can go on.
    current_->Resolve();
    return &current_->colorTexture();
}

void GlRenderBackend::RestoreCamera() {
    if (current_) current_->Bind();
    // Code that ran in between may have changed GL state, and a stale cache would make the device
    // skip binds that are needed.
    device_.ForgetState();
}

void GlRenderBackend::EndCamera(const Camera& camera) {
    if (!current_ || !frame_) return;
    if (direct_) {
        current_ = nullptr;
        return;
    }
    // The copy below reads framebuffer(), the single-sample one, so the samples must be resolved
    // into it first.
    current_->Resolve();
    // The viewport position is a fraction of the frame: a width of 1921 at x 0.5 gives 960.5,
    // which lround takes to 961. The copy keeps the camera target's own size and does not scale.
    const int x = static_cast<int>(std::lround(frame_->width() * camera.viewportPosition().x));
    const int y = static_cast<int>(std::lround(frame_->height() * camera.viewportPosition().y));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, current_->framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame_->framebuffer());
    glBlitFramebuffer(0, 0, current_->width(), current_->height(), x, y, x + current_->width(), y + current_->height(),
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    current_ = nullptr;
}

void GlRenderBackend::BeginOverlay() {
    if (frame_) frame_->Bind();
    device_.ForgetState();
}

void GlRenderBackend::EndFrame() {
    // A target last used in frame 10 survives frames 11 and 12 and goes at the end of frame 13,
    // since 10 + 2 < 13. A camera may thus skip two frames without its target being rebuilt.
    for (auto it = cameras_.begin(); it != cameras_.end();)
        it = it->second.frame + 2 < frameCount_ ? cameras_.erase(it) : std::next(it);
    if (toWindow_ && frame_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_->framebuffer());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, frame_->width(), frame_->height(), 0, 0, frame_->width(), frame_->height(),
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    device_.EndFrame();
}

std::vector<std::uint8_t> GlRenderBackend::ReadFrame(int& width, int& height) {
    width = height = 0;
    if (!frame_) return {};
    width = frame_->width();
    height = frame_->height();
    return frame_->ReadPixels();
}

}  // namespace engine::gl
