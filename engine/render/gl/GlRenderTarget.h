#pragma once
// A framebuffer to draw into: a colour texture that later passes can read, an optional depth
// buffer, and with samples > 1 a multisampled colour buffer that Resolve() copies into the
// texture. Needs the current context.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/gl/GlTexture.h"

namespace engine::gl {

struct RenderTargetDescription {
    int width = 1;
    int height = 1;
    TextureFormat colorFormat = TextureFormat::RGBA8;
    int samples = 1;
    bool depth = true;
};

class RenderTarget {
public:
    explicit RenderTarget(const RenderTargetDescription& description);
    // Draws into an existing texture (no depth, one sample); the texture must outlive the target.
    explicit RenderTarget(Texture& color);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Binds for drawing and sets the viewport to the whole target.
    void Bind();
    // Copies the multisampled buffer into the colour texture (nothing with one sample).
    void Resolve();
    // A new size keeps format and samples; contents become undefined.
    void Resize(int width, int height);
    // Same size, format and samples.
    bool Matches(const RenderTargetDescription& d) const;

    // Rows from the bottom, RGBA8, read from the resolved colour texture.
    std::vector<std::uint8_t> ReadPixels();

    const RenderTargetDescription& description() const { return desc_; }
    int width() const { return desc_.width; }
    int height() const { return desc_.height; }
    int samples() const { return desc_.samples; }
    // The single-sample colour: valid after Resolve() when multisampled.
    Texture& colorTexture() { return *colorRef_; }
    unsigned framebuffer() const { return fbo_; }

    // The window's own framebuffer (0), for the final copy.
    static void BindDefault(int width, int height);

private:
    void Build();
    void Release();

    RenderTargetDescription desc_;
    int requestedSamples_ = 1;
    std::unique_ptr<Texture> color_;
    Texture* colorRef_ = nullptr;
    unsigned fbo_ = 0;
    unsigned msaaFbo_ = 0;
    unsigned msaaColor_ = 0;
    unsigned depth_ = 0;
};

}  // namespace engine::gl
