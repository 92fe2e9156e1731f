/*
 * Builds framebuffers in two forms: one that owns its colour texture, with optional depth and
 * samples, and one that wraps a texture owned elsewhere. Multisampled drawing goes to a second
 * framebuffer, so Resolve must run before the colour is sampled, copied or read back. Construction
 * leaves framebuffer 0 bound, so a target has to be bound before drawing into it.
 */
#include "engine/render/gl/GlRenderTarget.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace engine::gl {

RenderTarget::RenderTarget(const RenderTargetDescription& d) : desc_(d) {
    desc_.width = std::max(desc_.width, 1);
    desc_.height = std::max(desc_.height, 1);
    // Matches compares against the request, not the clamped count. If 16 samples are asked for and
    // the driver allows 8, desc_.samples becomes 8, yet a later request for 16 still matches and
    // the target is not rebuilt each time.
    requestedSamples_ = std::max(desc_.samples, 1);
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    desc_.samples = std::clamp(desc_.samples, 1, std::max(1, static_cast<int>(maxSamples)));
    Build();
}

RenderTarget::RenderTarget(Texture& color) {
    desc_.width = color.width();
    desc_.height = color.height();
    desc_.colorFormat = color.description().format;
    desc_.samples = 1;
    desc_.depth = false;
    colorRef_ = &color;
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color.id(), 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

RenderTarget::~RenderTarget() { Release(); }

void RenderTarget::Release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (msaaFbo_) glDeleteFramebuffers(1, &msaaFbo_);
    if (msaaColor_) glDeleteRenderbuffers(1, &msaaColor_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    // The zeros matter: Bind and Resolve take a nonzero msaaFbo_ to mean multisampling. The colour
    // texture is not dropped here, so Build can resize the same object and references to it stay
    // valid.
    fbo_ = msaaFbo_ = msaaColor_ = depth_ = 0;
}

void RenderTarget::Build() {
    const GLenum internal = desc_.colorFormat == TextureFormat::RGBA16F ? GL_RGBA16F : GL_RGBA8;
    if (!color_) {
        color_ = std::make_unique<Texture>(TextureDescription{desc_.width, desc_.height, desc_.colorFormat,
                                                              TextureFilter::Linear, TextureWrap::Clamp});
    } else {
        color_->Resize(desc_.width, desc_.height);
    }
    colorRef_ = color_.get();
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_->id(), 0);
    if (desc_.samples > 1) {
        glGenRenderbuffers(1, &msaaColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColor_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, desc_.samples, internal, desc_.width, desc_.height);
        glGenFramebuffers(1, &msaaFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor_);
    }
    // Depth is attached to whichever framebuffer was bound last: the multisampled one if it
    // exists, otherwise fbo_. Its sample count has to equal that of the colour buffer, or the
    // framebuffer is incomplete.
    if (desc_.depth) {
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        if (desc_.samples > 1)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, desc_.samples, GL_DEPTH_COMPONENT24, desc_.width,
                                             desc_.height);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, desc_.width, desc_.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderTarget::Bind() {
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_ ? msaaFbo_ : fbo_);
    glViewport(0, 0, desc_.width, desc_.height);
}

void RenderTarget::Resolve() {
    if (!msaaFbo_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    // GL accepts a multisample resolve between rectangles of the same size, so this copy cannot
    // also scale.
    glBlitFramebuffer(0, 0, desc_.width, desc_.height, 0, 0, desc_.width, desc_.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    // Drawing may continue into the samples after a resolve. With one sample the early return
    // leaves the bindings as they were.
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
}

void RenderTarget::Resize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == desc_.width && height == desc_.height) return;
    if (!color_) return;  // wraps a texture it does not own
    // The old framebuffers and renderbuffers go first, because Build generates new names over the
    // fields and the old ones would leak.
    Release();
    desc_.width = width;
    desc_.height = height;
    Build();
}

bool RenderTarget::Matches(const RenderTargetDescription& d) const {
    return std::max(d.width, 1) == desc_.width && std::max(d.height, 1) == desc_.height &&
           d.colorFormat == desc_.colorFormat && std::max(d.samples, 1) == requestedSamples_ && d.depth == desc_.depth;
}

std::vector<std::uint8_t> RenderTarget::ReadPixels() {
    // Four bytes a pixel, so 1920 by 1080 takes 8294400. The cast comes first so that the product
    // is computed in size_t and not in int.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(desc_.width) * desc_.height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL converts to bytes here, so RGBA16F values outside 0 to 1 are clamped.
    glReadPixels(0, 0, desc_.width, desc_.height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return out;
}

void RenderTarget::BindDefault(int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, std::max(width, 1), std::max(height, 1));
}

}  // namespace engine::gl
