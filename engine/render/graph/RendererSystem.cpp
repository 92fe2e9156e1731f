#include "engine/render/graph/RendererSystem.h"

#include "engine/core/AssetRegistry.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/graph/FrameData.h"
#include "engine/render/graph/RenderPass.h"
#include "engine/render/graph/RendererData.h"

namespace engine {

RendererSystem::RendererSystem(Engine& engine)
    : engine_(engine), pool_(std::make_unique<TexturePool>(headless_)), graph_(std::make_unique<RenderGraph>(*pool_)) {}

RendererSystem::~RendererSystem() {
    graph_.reset();
    for (auto& [id, c] : cameraColours_) headless_.DestroyTexture(c.texture);
    pool_.reset();
}

void RendererSystem::SetRendererData(RendererData* data) {
    data_ = data;
    dataChosen_ = true;
    renderer_.reset();
}

Renderer* RendererSystem::renderer() {
    if (!dataChosen_) {
        const auto all = engine_.assets().AllOfType<RendererData>();
        data_ = all.empty() ? nullptr : all.front();
        dataChosen_ = data_ != nullptr;
    }
    if (!renderer_ && IsPresent(data_)) renderer_ = std::make_unique<Renderer>(*data_);
    return renderer_.get();
}

void RendererSystem::SetBackend(RenderGraphBackend* backend) {
    RenderGraphBackend* next = backend ? backend : &headless_;
    if (next == backend_) return;
    graph_.reset();
    pool_.reset();
    backend_ = next;
    frame_ = -1;
    pool_ = std::make_unique<TexturePool>(*backend_);
    graph_ = std::make_unique<RenderGraph>(*pool_);
}

void RendererSystem::SyncFrame() {
    const std::int64_t now = engine_.time().frameCount;
    if (now == frame_) return;
    if (frame_ >= 0) pool_->EndFrame();
    frame_ = now;
    backend_->BeginFrame();
    if (backend_ != &headless_) headless_.BeginFrame();
    if (Renderer* r = renderer()) r->RefreshIfChanged();
}

int RendererSystem::RenderCamera(Camera& camera, const TextureDesc& target, BackendTexture colour, RenderPassEvent point) {
    SyncFrame();
    Renderer* r = renderer();
    if (!r) return 0;
    FrameData frame;
    frame.cameraData.camera = &camera;
    frame.cameraData.cameraTargetDescriptor = target;
    r->SetupCamera(frame);
    bool any = false;
    for (const RenderPass* p : r->activeRenderPassQueue()) any = any || p->renderPassEvent == point;
    if (!any) return 0;
    graph_->BeginRecording();
    frame.resourceData.activeColorTexture = graph_->ImportTexture(target, colour);
    const int recorded = r->RecordPasses(point, *graph_, frame);
    graph_->Execute();
    return recorded;
}

TextureDesc RendererSystem::HeadlessTarget(const Camera& camera) {
    TextureDesc d;
    d.name = "CameraColor";
    d.width = std::max(camera.pixelWidth(), 1);
    d.height = std::max(camera.pixelHeight(), 1);
    d.colorFormat = GraphicsFormat::RGBA8;
    d.msaaSamples = 1;
    d.depthBufferBits = 24;
    return d;
}

void RendererSystem::RunPhase(FramePhase phase, Engine& engine) {
    if (phase != FramePhase::Render || drivenByPipeline_ || backend_ != &headless_) return;
    SyncFrame();
    if (renderer()) {
        for (auto& [id, c] : cameraColours_) c.seen = false;
        for (Camera* camera : engine.scene().FindObjectsOfType<Camera>()) {
            if (!camera->isActiveAndEnabled()) continue;
            const TextureDesc target = HeadlessTarget(*camera);
            CameraColour& c = cameraColours_[camera->GetInstanceID()];
            if (!c.texture || !c.desc.SameResource(target)) {
                if (c.texture) headless_.DestroyTexture(c.texture);
                c.desc = target;
                c.texture = headless_.CreateTexture(target);
            }
            c.seen = true;
            RenderCamera(*camera, target, c.texture, RenderPassEvent::AfterRenderingOpaques);
        }
        std::erase_if(cameraColours_, [&](auto& e) {
            if (e.second.seen) return false;
            headless_.DestroyTexture(e.second.texture);
            return true;
        });
    }
}

}  // namespace engine
