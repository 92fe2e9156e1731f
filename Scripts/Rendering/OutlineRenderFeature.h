#pragma once
// The renderer feature that adds the full-screen outline pass to every camera the renderer draws.
#include <memory>

#include "engine/render/graph/RendererFeature.h"

namespace engine {
class Material;
}

namespace Tarrowind::Rendering {

class OutlineRenderFeaturePass;

class OutlineRenderFeature : public engine::RendererFeature {
public:
    static void Reflect(engine::TypeBuilder<OutlineRenderFeature>& t);

    struct OutlineRenderFeatureSettings {
        engine::Material* material = nullptr;
    };

    OutlineRenderFeature();
    ~OutlineRenderFeature() override;

    void Create() override;
    void AddRenderPasses(engine::Renderer& renderer, engine::FrameData& frameData) override;

    // Editor access.
    OutlineRenderFeatureSettings& Settings() { return settings; }
    const OutlineRenderFeaturePass* ScriptablePass() const { return m_ScriptablePass.get(); }

private:
    OutlineRenderFeatureSettings settings;
    std::unique_ptr<OutlineRenderFeaturePass> m_ScriptablePass;
};

}  // namespace Tarrowind::Rendering
