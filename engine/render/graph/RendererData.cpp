/*
 * Keeps the ordered feature list and derives one version number from the asset's own edits plus
 * those of its features.
 */
#include "engine/render/graph/RendererData.h"

#include "engine/core/Reflection.h"
#include "engine/render/graph/RendererFeature.h"

namespace engine {

void RendererData::Reflect(TypeBuilder<RendererData>& t) {
    t.CreateAssetMenu("Renderer", "Quorrel/Rendering/Renderer");
    t.Field("rendererFeatures", &RendererData::rendererFeatures_, {.required = true});
}

void RendererData::SetRendererFeatures(std::vector<RendererFeature*> features) {
    rendererFeatures_ = std::move(features);
    SetDirty();
}

std::uint64_t RendererData::version() const {
    std::uint64_t v = version_;
    // An asset at 2 with features at 1 and 3 reports 6; null entries add nothing.
    for (const RendererFeature* f : rendererFeatures_)
        if (f) v += f->version();
    return v;
}

ENGINE_REGISTER_TYPE(RendererData);

}  // namespace engine
