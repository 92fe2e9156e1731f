#pragma once
// Runs a renderer asset: creates its features (again whenever the asset changes), collects the
// passes they enqueue for a camera and records those of a schedule point into the camera's graph.
#include <cstdint>
#include <vector>

#include "engine/render/graph/RenderPassEvent.h"

namespace engine {

class RenderGraph;
class RenderPass;
class RendererData;
struct FrameData;

class Renderer {
public:
    // Creates every listed feature.
    explicit Renderer(RendererData& data);

    RendererData& data() const { return data_; }
    // Creates the features again when the asset changed since; true when it did.
    bool RefreshIfChanged();
    int creations() const { return creations_; }

    // A new camera frame: forgets the passes enqueued before and asks every active feature for its
    // passes.
    void SetupCamera(FrameData& frameData);
    void EnqueuePass(RenderPass* pass);
    const std::vector<RenderPass*>& activeRenderPassQueue() const { return queue_; }

    // Records the enqueued passes of `point`, in the order enqueued. A pass whose recording throws
    // is dropped (its error logged once); the others still record. Returns how many recorded.
    int RecordPasses(RenderPassEvent point, RenderGraph& graph, FrameData& frameData);

private:
    void CreateFeatures();

    RendererData& data_;
    std::uint64_t version_ = 0;
    int creations_ = 0;
    std::vector<RenderPass*> queue_;
};

}  // namespace engine
