#pragma once
// Declares one raster pass of a render graph. The pass joins the graph when the builder closes,
// at the end of its scope, also when a declaration threw (the pass is then dropped and the error
// goes on to the caller).
#include <exception>
#include <functional>
#include <utility>

#include "engine/render/graph/TextureHandle.h"

namespace engine {

class RenderGraph;
class RasterGraphContext;
enum class AccessFlags;

template <class PassData>
class RasterPassBuilder {
public:
    RasterPassBuilder(RenderGraph& graph, int pass, PassData* data)
        : graph_(&graph), pass_(pass), data_(data), exceptions_(std::uncaught_exceptions()) {}
    RasterPassBuilder(RasterPassBuilder&& o) noexcept
        : graph_(std::exchange(o.graph_, nullptr)), pass_(o.pass_), data_(o.data_), exceptions_(o.exceptions_) {}
    RasterPassBuilder(const RasterPassBuilder&) = delete;
    RasterPassBuilder& operator=(const RasterPassBuilder&) = delete;
    RasterPassBuilder& operator=(RasterPassBuilder&&) = delete;
    ~RasterPassBuilder() { Dispose(); }

    void UseTexture(TextureHandle texture, AccessFlags flags);
    // Draws of the pass go into `texture`; it counts as written.
    void SetRenderAttachment(TextureHandle texture);
    void SetRenderFunc(std::function<void(PassData&, RasterGraphContext&)> render);
    // Closes the pass (also done at the end of the builder's scope).
    void Dispose();

private:
    RenderGraph* graph_;
    int pass_;
    PassData* data_;
    int exceptions_;
};

}  // namespace engine

// The members are defined at the end of RenderGraph.h, which every user includes.
