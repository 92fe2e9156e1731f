#pragma once
// "Outline Pass": after the opaque geometry, draws the outline material's first shader pass over a
// texture of its own, "OutlineDestination", sized as the camera's target.
#include "Scripts/Rendering/OutlineRenderFeature.h"
#include "engine/core/Object.h"
#include "engine/render/graph/RenderPass.h"
#include "engine/render/graph/TextureHandle.h"

namespace Tarrowind::Rendering {

class OutlineRenderFeaturePass : public engine::RenderPass {
public:
    struct PassData {
        engine::TextureHandle source;
        engine::TextureHandle destination;
        engine::Ref<engine::Material> material;
    };

    OutlineRenderFeaturePass(const OutlineRenderFeature::OutlineRenderFeatureSettings& settings, engine::Material* material);

    void RecordRenderGraph(engine::RenderGraph& renderGraph, engine::FrameData& frameData) override;

    const engine::Ref<engine::Material>& OutlineMaterial() const { return outlineMaterial; }

private:
    OutlineRenderFeature::OutlineRenderFeatureSettings settings;
    engine::Ref<engine::Material> outlineMaterial;
};

}  // namespace Tarrowind::Rendering
