#pragma once
// A data asset that a renderer asset lists: made ready by Create when the renderer is created (and
// again when its asset changes), and asked each frame, for every camera, to enqueue its passes.
#include <cstdint>

#include "engine/core/ScriptableObject.h"

namespace engine {

template <class T>
class TypeBuilder;
class Renderer;
struct FrameData;

class RendererFeature : public ScriptableObject {
public:
    static void Reflect(TypeBuilder<RendererFeature>& t);

    virtual void Create() = 0;
    virtual void AddRenderPasses(Renderer& renderer, FrameData& frameData) = 0;

    bool isActive() const { return isActive_; }
    void SetActive(bool active);

    // Tells the renderers using this feature that its settings changed, so they create it again.
    void SetDirty() { ++version_; }
    std::uint64_t version() const { return version_; }

private:
    bool isActive_ = true;
    std::uint64_t version_ = 0;
};

}  // namespace engine
