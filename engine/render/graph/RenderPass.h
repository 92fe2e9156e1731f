#pragma once
// A pass a renderer feature enqueues for a camera; the renderer records it into the camera's render
// graph at its schedule point.
#include "engine/render/graph/RenderPassEvent.h"

namespace engine {

class RenderGraph;
struct FrameData;

class RenderPass {
public:
    virtual ~RenderPass() = default;

    RenderPassEvent renderPassEvent = RenderPassEvent::AfterRenderingOpaques;

    // May throw RenderGraphError; the renderer then drops the pass for this frame.
    virtual void RecordRenderGraph(RenderGraph& renderGraph, FrameData& frameData) = 0;
};

}  // namespace engine
