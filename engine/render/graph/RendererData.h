#pragma once
// The renderer asset: the renderer features a renderer runs, in order.
//   {"type": "RendererData", "id": "...", "rendererFeatures": [{"asset": "..."}]}
#include <cstdint>
#include <vector>

#include "engine/core/ScriptableObject.h"

namespace engine {

template <class T>
class TypeBuilder;
class RendererFeature;

class RendererData : public ScriptableObject {
public:
    static void Reflect(TypeBuilder<RendererData>& t);

    const std::vector<RendererFeature*>& rendererFeatures() const { return rendererFeatures_; }
    void SetRendererFeatures(std::vector<RendererFeature*> features);

    // Bumped when the asset or one of its features changes; renderers then create the features again.
    std::uint64_t version() const;
    void SetDirty() { ++version_; }

private:
    std::vector<RendererFeature*> rendererFeatures_;
    std::uint64_t version_ = 0;
};

}  // namespace engine
