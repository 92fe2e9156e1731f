/*
 * Turns a renderer's features into graph passes. SetupCamera empties the queue and lets the active
 * features fill it through EnqueuePass; RecordPasses then records the queued passes of one
 * schedule point in queue order, so it has to run after SetupCamera for the same camera.
 */
#include "engine/render/graph/Renderer.h"

#include "engine/render/graph/RenderGraph.h"
#include "engine/render/graph/RenderGraphError.h"
#include "engine/render/graph/RenderPass.h"
#include "engine/render/graph/RendererData.h"
#include "engine/render/graph/RendererFeature.h"

namespace engine {

Renderer::Renderer(RendererData& data) : data_(data) { CreateFeatures(); }

void Renderer::CreateFeatures() {
    version_ = data_.version();
    ++creations_;
    for (RendererFeature* f : data_.rendererFeatures())
        if (IsPresent(f)) f->Create();
}

bool Renderer::RefreshIfChanged() {
    if (data_.version() == version_) return false;
    CreateFeatures();
    return true;
}

void Renderer::SetupCamera(FrameData& frameData) {
    queue_.clear();
    for (RendererFeature* f : data_.rendererFeatures())
        if (IsPresent(f) && f->isActive()) f->AddRenderPasses(*this, frameData);
}

void Renderer::EnqueuePass(RenderPass* pass) {
    // The queue holds bare pointers, so a pass must stay alive until RecordPasses is done with it.
    if (pass) queue_.push_back(pass);
}

int Renderer::RecordPasses(RenderPassEvent point, RenderGraph& graph, FrameData& frameData) {
    int recorded = 0;
    for (RenderPass* pass : queue_) {
        if (pass->renderPassEvent != point) continue;
        try {
            pass->RecordRenderGraph(graph, frameData);
            ++recorded;
        } catch (const RenderGraphError& e) {
            // The error is left out of the count and the loop goes on to the next queued pass.
            graph.ReportError(std::string("Recording a render pass failed: ") + e.what());
        }
    }
    return recorded;
}

}  // namespace engine
