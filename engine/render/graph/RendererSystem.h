#pragma once
// The renderer features of the run: the renderer made from the renderer asset, the render graph
// and its texture pool. The render pipeline calls it for every camera after the camera's opaque
// geometry; with a GL backend the graph executes on GL (the camera's colour imported), headless
// on the recording backend. Tests and benchmarks may instead drive RenderCamera themselves.
#include <map>
#include <memory>

#include "engine/core/EngineModule.h"
#include "engine/render/RenderInjection.h"
#include "engine/render/graph/HeadlessGraphBackend.h"
#include "engine/render/graph/RenderGraph.h"
#include "engine/render/graph/RenderPassEvent.h"
#include "engine/render/graph/Renderer.h"
#include "engine/render/graph/TexturePool.h"

namespace engine {

class Camera;
class RendererData;
namespace gl {
class Device;
class GlGraphBackend;
}  // namespace gl

class RendererSystem : public EngineModule {
public:
    // Registers with the engine's render pipeline.
    explicit RendererSystem(Engine& engine);
    ~RendererSystem() override;

    // The renderer asset; by default the first renderer asset of the registry. Setting one makes a
    // new renderer (its features are created again).
    void SetRendererData(RendererData* data);
    // Made (with its features created) on first use; null without a renderer asset.
    Renderer* renderer();

    // Drives the graph by hand on `backend` (not owned): the pipeline's calls are then ignored and
    // the caller calls RenderCamera. Null goes back to following the pipeline.
    void SetBackend(RenderGraphBackend* backend);
    // The GL graph backend the pipeline's GL frames use (not owned); null: one of its own, made on
    // the current device.
    void SetGlBackend(gl::GlGraphBackend* backend);
    HeadlessGraphBackend& headless() { return headless_; }

    // One camera at one schedule point: features enqueue, passes record, the graph executes. The
    // first camera of a frame ends the frame before (idle pooled textures go) and refreshes the
    // renderer when its asset changed. Returns the number of passes recorded.
    int RenderCamera(Camera& camera, const TextureDesc& target, BackendTexture colour, RenderPassEvent point);
    // Passes recorded in the current frame, over every camera.
    int passesThisFrame() const { return passesThisFrame_; }

    TexturePool& pool() { return *pool_; }
    const RenderGraph& graph() const { return *graph_; }
    static TextureDesc TargetOf(const CameraTargetDescription& target);

private:
    struct Injection;
    void AfterOpaques(CameraRenderContext& context);
    void Use(RenderGraphBackend* backend);
    void SyncFrame();
    BackendTexture HeadlessColour(const Camera& camera, const TextureDesc& target);

    Engine& engine_;
    std::shared_ptr<Injection> injection_;
    RendererData* data_ = nullptr;
    bool dataChosen_ = false;
    std::unique_ptr<Renderer> renderer_;
    HeadlessGraphBackend headless_;
    RenderGraphBackend* backend_ = &headless_;
    RenderGraphBackend* manual_ = nullptr;
    gl::GlGraphBackend* glGiven_ = nullptr;
    std::unique_ptr<RenderGraphBackend> glOwn_;  // made by the GL backend
    gl::Device* glDevice_ = nullptr;
    std::unique_ptr<TexturePool> pool_;
    std::unique_ptr<RenderGraph> graph_;
    std::int64_t frame_ = -1;
    int passesThisFrame_ = 0;
    // Headless camera colours, by camera instance; dropped after a frame that did not render them.
    struct CameraColour {
        TextureDesc desc;
        BackendTexture texture = 0;
        bool seen = false;
    };
    std::map<std::uint64_t, CameraColour> cameraColours_;
};

}  // namespace engine
