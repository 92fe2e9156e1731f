#pragma once
// One recording of raster passes and the textures they use, then its execution. Passes declare
// which textures they read and write and set a render function; executing runs the passes in the
// order recorded (none is dropped for want of readers), takes created textures from the pool at
// their first use and gives them back at the end.
//
// A pass draws into its colour attachment, or without one into the first texture it declares for
// writing.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/render/graph/RasterPassBuilder.h"
#include "engine/render/graph/RenderGraphBackend.h"
#include "engine/render/graph/TextureDesc.h"
#include "engine/render/graph/TextureHandle.h"

namespace engine {

class RasterGraphContext;
class TexturePool;

enum class AccessFlags { Read = 1, Write = 2, ReadWrite = 3 };

class RenderGraph {
public:
    explicit RenderGraph(TexturePool& pool);
    ~RenderGraph();
    RenderGraph(const RenderGraph&) = delete;
    RenderGraph& operator=(const RenderGraph&) = delete;

    // Starts a new recording; handles of the one before become stale.
    void BeginRecording();

    // A texture the graph does not own, such as a camera's colour.
    TextureHandle ImportTexture(const TextureDesc& desc, BackendTexture texture);
    // A texture of this recording, made (or taken from the pool) when a pass first uses it.
    TextureHandle CreateTexture(const TextureDesc& desc);
    // Throws RenderGraphError for a handle that is not of this recording.
    const TextureDesc& GetTextureDesc(TextureHandle handle) const;

    // The pass is added when the builder is closed (destroyed); `passData` is owned by the graph
    // and lives until the next recording.
    template <class PassData>
    RasterPassBuilder<PassData> AddRasterRenderPass(std::string name, PassData*& passData) {
        auto data = std::make_shared<PassData>();
        passData = data.get();
        const int index = OpenPass(std::move(name), data);
        return RasterPassBuilder<PassData>(*this, index, data.get());
    }

    // Runs the recorded passes. Errors in a pass are logged (each message once) and end that pass.
    void Execute();

    struct Access {
        int texture;
        AccessFlags flags;
    };
    struct Pass {
        std::string name;
        std::vector<Access> accesses;
        int colorAttachment = -1;
        std::function<void(RasterGraphContext&)> render;
        std::shared_ptr<void> data;
        bool closed = false;
        bool failed = false;
    };
    const std::vector<Pass>& passes() const { return passes_; }
    std::uint64_t recording() const { return recording_; }

    // Internal to the builder and the context.
    void DeclareAccess(int pass, TextureHandle texture, AccessFlags flags);
    void SetColorAttachment(int pass, TextureHandle texture);
    void SetRenderFunc(int pass, std::function<void(RasterGraphContext&)> render);
    void ClosePass(int pass, bool failed);
    bool Writes(int pass, TextureHandle texture) const;
    BackendTexture Resolve(TextureHandle texture);
    void ReportError(const std::string& message);

private:
    struct Texture {
        TextureDesc desc;
        bool imported = false;
        BackendTexture backend = 0;
        bool cleared = false;
    };
    int OpenPass(std::string name, std::shared_ptr<void> data);
    int Check(TextureHandle texture) const;
    void RunPass(Pass& pass, int index);

    TexturePool& pool_;
    std::vector<Texture> textures_;
    std::vector<Pass> passes_;
    std::uint64_t recording_ = 0;
    std::set<std::string> reported_;
};

}  // namespace engine

// ---- RasterPassBuilder members ---------------------------------------------------------------

template <class PassData>
void engine::RasterPassBuilder<PassData>::UseTexture(TextureHandle texture, AccessFlags flags) {
    graph_->DeclareAccess(pass_, texture, flags);
}

template <class PassData>
void engine::RasterPassBuilder<PassData>::SetRenderAttachment(TextureHandle texture) {
    graph_->SetColorAttachment(pass_, texture);
}

template <class PassData>
void engine::RasterPassBuilder<PassData>::SetRenderFunc(std::function<void(PassData&, RasterGraphContext&)> render) {
    PassData* data = data_;
    graph_->SetRenderFunc(pass_, [data, render = std::move(render)](RasterGraphContext& ctx) { render(*data, ctx); });
}

template <class PassData>
void engine::RasterPassBuilder<PassData>::Dispose() {
    if (!graph_) return;
    graph_->ClosePass(pass_, std::uncaught_exceptions() > exceptions_);
    graph_ = nullptr;
}
