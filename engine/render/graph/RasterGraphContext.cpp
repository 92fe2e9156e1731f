/*
 * Forwards a render function's viewport, target and draw calls to the backend, checking targets
 * and draws first. RunPass builds one context per pass, and a RenderGraphError thrown here ends
 * that pass there unless the render function catches it.
 */
#include "engine/render/graph/RasterGraphContext.h"

#include <fmt/format.h>

#include "engine/render/Material.h"
#include "engine/render/graph/RenderGraph.h"
#include "engine/render/graph/RenderGraphBackend.h"
#include "engine/render/graph/RenderGraphError.h"

namespace engine {

void RasterGraphContext::SetViewport(int x, int y, int width, int height) { backend_.SetViewport(x, y, width, height); }

void RasterGraphContext::SetRenderTarget(TextureHandle texture) {
    const std::string& passName = graph_.passes()[pass_].name;
    if (!graph_.Writes(pass_, texture)) {
        // A render function that catches the error still cannot draw into the former target.
        hasTarget_ = false;
        throw RenderGraphError(fmt::format("writes texture \"{}\" that it did not declare for writing",
                                           graph_.GetTextureDesc(texture).name));
    }
    // The backend's pass is closed and begun again under the same name; RunPass later ends the new
    // one.
    backend_.EndRasterPass();
    backend_.BeginRasterPass(passName, graph_.Resolve(texture), graph_.GetTextureDesc(texture));
    hasTarget_ = true;
}

void RasterGraphContext::DrawFullScreen(const Material& material, int shaderPass) {
    if (!hasTarget_) throw RenderGraphError("draws without a texture declared for writing");
    if (shaderPass < 0 || shaderPass >= material.passCount())
        throw RenderGraphError(fmt::format("material \"{}\" has no shader pass {}", material.name(), shaderPass));
    backend_.DrawFullScreen(material, shaderPass);
}

}  // namespace engine
