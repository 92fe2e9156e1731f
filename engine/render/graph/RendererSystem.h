#pragma once
// The renderer features of the run: the renderer made from the renderer asset, the render graph
// and its texture pool. For every camera frame the render pipeline calls RenderCamera at each
// schedule point with the camera's target; without a pipeline that draws (headless) the system
// does it itself in the render phase, against the recording backend.
#include <map>
#include <memory>

#include "engine/core/EngineModule.h"
#include "engine/render/graph/HeadlessGraphBackend.h"
#include "engine/render/graph/RenderGraph.h"
#include "engine/render/graph/RenderPassEvent.h"
#include "engine/render/graph/Renderer.h"
#include "engine/render/graph/TexturePool.h"

namespace engine {

class Camera;
class RendererData;

class RendererSystem : public EngineModule {
public:
    explicit RendererSystem(Engine& engine);
    ~RendererSystem() override;

    // The renderer asset; by default the first renderer asset of the registry. Setting one makes a
    // new renderer (its features are created again).
    void SetRendererData(RendererData* data);
    // Made (with its features created) on first use; null without a renderer asset.
    Renderer* renderer();

    // The backend the graph executes on; null goes back to the recording one. Pooled textures of the
    // old backend are destroyed.
    void SetBackend(RenderGraphBackend* backend);
    HeadlessGraphBackend& headless() { return headless_; }
    // A pipeline that draws calls RenderCamera itself; the render phase then does nothing here.
    void SetDrivenByPipeline(bool driven) { drivenByPipeline_ = driven; }

    // One camera at one schedule point: features enqueue, passes record, the graph executes.
    // The first camera of a frame ends the frame before (idle pooled textures go) and refreshes the
    // renderer when its asset changed. Returns the number of passes recorded.
    int RenderCamera(Camera& camera, const TextureDesc& target, BackendTexture colour, RenderPassEvent point);

    void RunPhase(FramePhase phase, Engine& engine) override;

    TexturePool& pool() { return *pool_; }
    const RenderGraph& graph() const { return *graph_; }
    // The target description of a camera drawn by the recording backend.
    static TextureDesc HeadlessTarget(const Camera& camera);

private:
    void SyncFrame();

    Engine& engine_;
    RendererData* data_ = nullptr;
    bool dataChosen_ = false;
    std::unique_ptr<Renderer> renderer_;
    HeadlessGraphBackend headless_;
    RenderGraphBackend* backend_ = &headless_;
    std::unique_ptr<TexturePool> pool_;
    std::unique_ptr<RenderGraph> graph_;
    bool drivenByPipeline_ = false;
    std::int64_t frame_ = -1;
    // Headless camera colours, by camera instance; dropped when a frame did not render the camera.
    struct CameraColour {
        TextureDesc desc;
        BackendTexture texture = 0;
        bool seen = false;
    };
    std::map<std::uint64_t, CameraColour> cameraColours_;
};

}  // namespace engine
