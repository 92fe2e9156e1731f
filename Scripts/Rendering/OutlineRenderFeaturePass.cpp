/*
 * Records a raster pass that draws the outline material into a new texture based on the camera's
 * descriptor. Recording fills PassData and declares the textures used; the drawing itself sits in
 * a function handed to the graph. That function receives the PassData and a captured graph
 * pointer, from which it looks up the destination's size.
 */
#include "Scripts/Rendering/OutlineRenderFeaturePass.h"

#include "engine/render/Material.h"
#include "engine/render/graph/FrameData.h"
#include "engine/render/graph/RasterGraphContext.h"
#include "engine/render/graph/RenderGraph.h"

namespace Tarrowind::Rendering {

namespace {
// What the render function keeps of the recording: the graph, to read the destination's size.
struct Capture {
    // Not owned: the graph has to be alive whenever the render function runs.
    engine::RenderGraph* renderGraph;
};

void ExecutePass(OutlineRenderFeaturePass::PassData& data, engine::RasterGraphContext& context, const Capture& capture) {
    // The viewport comes from the destination's own descriptor, so it matches the texture being
    // drawn to.
    const engine::TextureDesc& desc = capture.renderGraph->GetTextureDesc(data.destination);
    context.SetViewport(0, 0, desc.width, desc.height);
    // A pass kept from an earlier creation may outlive its material.
    if (!data.material) return;
    context.DrawFullScreen(*data.material, 0);
}
}  // namespace

OutlineRenderFeaturePass::OutlineRenderFeaturePass(const OutlineRenderFeature::OutlineRenderFeatureSettings& settings,
                                                   engine::Material* material)
    : settings(settings), outlineMaterial(material) {}

void OutlineRenderFeaturePass::RecordRenderGraph(engine::RenderGraph& renderGraph, engine::FrameData& frameData) {
    PassData* passData = nullptr;
    // The call sets passData, which is null until then, so the fields can be filled only
    // afterwards.
    auto builder = renderGraph.AddRasterRenderPass<PassData>("Outline Pass", passData);
    const engine::ResourceData& resourceData = frameData.resourceData;
    const engine::CameraData& cameraData = frameData.cameraData;

    passData->source = resourceData.activeColorTexture;
    passData->material = outlineMaterial;

    // This is a copy: the camera's size carries over, and the overrides below leave the camera's
    // own descriptor unchanged.
    engine::TextureDesc desc = cameraData.cameraTargetDescriptor;
    desc.msaaSamples = 1;
    desc.depthBufferBits = 0;
    desc.name = "OutlineDestination";
    desc.clearBuffer = false;
    desc.filterMode = engine::FilterMode::Point;
    desc.wrapMode = engine::TextureWrapMode::Clamp;
    passData->destination = renderGraph.CreateTexture(desc);

    // Declared accesses are what a render graph uses to order passes and manage texture lifetimes,
    // so they must match what the pass does.
    builder.UseTexture(passData->source, engine::AccessFlags::Read);
    builder.UseTexture(passData->destination, engine::AccessFlags::Write);

    const Capture capture{&renderGraph};
    // Captured by value because the local is gone once recording returns.
    builder.SetRenderFunc([capture](PassData& data, engine::RasterGraphContext& context) {
        ExecutePass(data, context, capture);
    });
}

}  // namespace Tarrowind::Rendering
