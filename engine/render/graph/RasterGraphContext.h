#pragma once
// What a raster pass's render function may do while the graph executes it.
#include <string>

#include "engine/render/graph/TextureDesc.h"
#include "engine/render/graph/TextureHandle.h"

namespace engine {

class Material;
class RenderGraph;
class RenderGraphBackend;

class RasterGraphContext {
public:
    RasterGraphContext(RenderGraph& graph, RenderGraphBackend& backend, int pass, bool hasTarget)
        : graph_(graph), backend_(backend), pass_(pass), hasTarget_(hasTarget) {}

    RenderGraph& graph() { return graph_; }
    void SetViewport(int x, int y, int width, int height);
    // Redirects the pass's draws; the texture must be one the pass declared for writing.
    void SetRenderTarget(TextureHandle texture);
    // Draws the material's shader pass over the whole target. Skipped (with an error) for a pass
    // index the material's shader does not have, or when the pass has no target.
    void DrawFullScreen(const Material& material, int shaderPass);

private:
    RenderGraph& graph_;
    RenderGraphBackend& backend_;
    int pass_;
    bool hasTarget_;
};

}  // namespace engine
