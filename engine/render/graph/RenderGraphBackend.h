#pragma once
// What executing a render graph needs from a presentation backend: textures, raster passes into a
// target and full-screen material draws. The OpenGL backend draws; the headless one records.
#include <cstdint>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/render/graph/TextureDesc.h"

namespace engine {

class Material;

// A backend's texture; 0 is none.
using BackendTexture = std::uint64_t;

class RenderGraphBackend {
public:
    virtual ~RenderGraphBackend() = default;

    // Once a frame, before its first camera.
    virtual void BeginFrame() {}

    virtual BackendTexture CreateTexture(const TextureDesc& desc) = 0;
    virtual void DestroyTexture(BackendTexture texture) = 0;
    virtual void ClearTexture(BackendTexture texture, const Color& colour) = 0;

    // Draws until EndRasterPass go into `target` (0: the pass has no target and draws nothing).
    virtual void BeginRasterPass(std::string_view name, BackendTexture target, const TextureDesc& targetDesc) = 0;
    virtual void SetViewport(int x, int y, int width, int height) = 0;
    // One triangle covering the target, its corners from the vertex id; no vertex data, no depth test.
    virtual void DrawFullScreen(const Material& material, int shaderPass) = 0;
    virtual void EndRasterPass() = 0;
};

}  // namespace engine
