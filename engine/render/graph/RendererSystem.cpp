/*
 * Links the render pipeline to the renderer features: an injection forwards the call after
 * opaques, AfterOpaques picks a backend and a colour texture, and RenderCamera has the features
 * enqueue, the passes record and the graph execute. Pool and graph are bound to one backend, so a
 * change of backend goes through Use, which rebuilds both. SyncFrame does the once-per-frame work
 * and must run before a frame's camera colours are touched.
 */
#include "engine/render/graph/RendererSystem.h"

#include "engine/app/Backends.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/render/gl/GlGraphBackend.h"
#include "engine/render/graph/FrameData.h"
#include "engine/render/graph/RenderPass.h"
#include "engine/render/graph/RendererData.h"

namespace engine {

// The pipeline holds this; it forwards to the system while the system lives.
struct RendererSystem::Injection : RenderInjection {
    RendererSystem* system;
    explicit Injection(RendererSystem* s) : system(s) {}
    void AfterOpaques(CameraRenderContext& context) override {
        if (system) system->AfterOpaques(context);
    }
};

RendererSystem::RendererSystem(Engine& engine)
    : engine_(engine), pool_(std::make_unique<TexturePool>(headless_)), graph_(std::make_unique<RenderGraph>(*pool_)) {
    injection_ = std::make_shared<Injection>(this);
    engine.Module<RenderPipeline>().AddInjection(injection_);
}

RendererSystem::~RendererSystem() {
    // The pipeline shares ownership of the injection, which may outlive this system; the null
    // pointer turns later calls into no-ops.
    injection_->system = nullptr;
    // Graph before pool, pool before backend: the pool's destructor still calls DestroyTexture on
    // its backend.
    graph_.reset();
    pool_.reset();
    glOwn_.reset();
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
        // While the registry has no renderer asset this stays false, so the next call searches
        // again.
        dataChosen_ = data_ != nullptr;
    }
    if (!renderer_ && IsPresent(data_)) renderer_ = std::make_unique<Renderer>(*data_);
    return renderer_.get();
}

void RendererSystem::Use(RenderGraphBackend* backend) {
    if (backend == backend_) return;
    // The old pool must go while its backend is still alive, and the graph before the pool it
    // refers to.
    graph_.reset();
    pool_.reset();
    backend_ = backend;
    pool_ = std::make_unique<TexturePool>(*backend_);
    graph_ = std::make_unique<RenderGraph>(*pool_);
    // SyncFrame may already have run for this frame and would then return early, so the new
    // backend's frame is begun here.
    backend_->BeginFrame();
}

void RendererSystem::SetBackend(RenderGraphBackend* backend) {
    manual_ = backend;
    Use(backend ? backend : &headless_);
}

void RendererSystem::SetGlBackend(gl::GlGraphBackend* backend) {
    // Moves off a GL backend in use before the pointer changes, so pooled textures are destroyed
    // on the backend that made them.
    if (backend_ == glGiven_ || backend_ == glOwn_.get()) Use(&headless_);
    glGiven_ = backend;
}

void RendererSystem::SyncFrame() {
    const std::int64_t now = engine_.time().frameCount;
    if (now == frame_) return;
    // No frame has run while frame_ is still -1, so there is nothing to end the first time.
    if (frame_ >= 0) pool_->EndFrame();
    frame_ = now;
    passesThisFrame_ = 0;
    backend_->BeginFrame();
    if (backend_ != &headless_) headless_.BeginFrame();
    for (auto it = cameraColours_.begin(); it != cameraColours_.end();) {
        // A colour rendered in frame 5 is unmarked at the start of 6; if 6 does not render it, the
        // start of 7 destroys it.
        if (it->second.seen) {
            it->second.seen = false;
            ++it;
        } else {
            headless_.DestroyTexture(it->second.texture);
            it = cameraColours_.erase(it);
        }
    }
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
    // Passes enqueued for other schedule points do not count; with none for this one the graph is
    // left alone.
    if (!any) return 0;
    graph_->BeginRecording();
    // Handles belong to one recording, so the import has to follow BeginRecording and precede the
    // passes that use it.
    frame.resourceData.activeColorTexture = graph_->ImportTexture(target, colour);
    const int recorded = r->RecordPasses(point, *graph_, frame);
    graph_->Execute();
    passesThisFrame_ += recorded;
    return recorded;
}

TextureDesc RendererSystem::TargetOf(const CameraTargetDescription& target) {
    TextureDesc d;
    d.name = "CameraColor";
    // A 0 by 0 target becomes 1 by 1, and 0 samples become 1.
    d.width = std::max(target.width, 1);
    d.height = std::max(target.height, 1);
    d.colorFormat = target.colorFormat == RenderColorFormat::RGBA16F ? GraphicsFormat::RGBA16F : GraphicsFormat::RGBA8;
    d.msaaSamples = std::max(target.samples, 1);
    d.depthBufferBits = target.depth ? 24 : 0;
    return d;
}

BackendTexture RendererSystem::HeadlessColour(const Camera& camera, const TextureDesc& target) {
    CameraColour& c = cameraColours_[camera.GetInstanceID()];
    // The camera keeps its texture until the description changes, for example from 640x360 to
    // 1280x720.
    if (!c.texture || !c.desc.SameResource(target)) {
        if (c.texture) headless_.DestroyTexture(c.texture);
        c.desc = target;
        c.texture = headless_.CreateTexture(target);
    }
    c.seen = true;
    return c.texture;
}

void RendererSystem::AfterOpaques(CameraRenderContext& context) {
    if (manual_) return;
    const TextureDesc target = TargetOf(context.target);
    BackendTexture colour = 0;
    const Backends& backends = Backends::Get();
    gl::Device* device = context.activeColor && backends.currentDevice ? backends.currentDevice() : nullptr;
    if (device) {
        RenderGraphBackend* gl = glGiven_;
        if (!gl) {
            if (!glOwn_ || glDevice_ != device) {
                // The pool must let go of the old device's backend before the assignment below
                // destroys it.
                if (backend_ == glOwn_.get()) Use(&headless_);
                glOwn_ = backends.makeGlGraph(*device);
                glDevice_ = device;
            }
            gl = glOwn_.get();
        }
        Use(gl);
        colour = backends.importColour(*gl, *context.activeColor);
    } else {
        Use(&headless_);
        // Runs ahead of HeadlessColour, because the sweep at a frame's start would clear the mark
        // that call sets.
        SyncFrame();
        colour = HeadlessColour(context.camera, target);
    }
    RenderCamera(context.camera, target, colour, RenderPassEvent::AfterRenderingOpaques);
}

}  // namespace engine
