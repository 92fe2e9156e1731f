#pragma once
// Draws the frame, in the render phase: for every enabled camera in scene order its opaque
// geometry (the field's meshes), then the renderer features after opaques, then its transparent
// geometry back to front (sprites, trails, particles, see-through meshes), then the UI of the
// canvases drawn by that camera; last the screen-overlay canvases over every camera.
//
// The draw lists are built here with no graphics calls; a backend (the GL one) draws them. With
// no backend (headless) nothing is built, and the features are still called for every camera.
#include <functional>
#include <map>
#include <string>
#include <memory>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderInjection.h"

namespace engine {

class Camera;
class Engine;
class Texture2D;

class RenderPipeline : public EngineModule {
public:
    explicit RenderPipeline(Engine& engine);
    ~RenderPipeline() override;

    void RunPhase(FramePhase phase, Engine& engine) override;
    std::uint32_t Phases() const override { return PhaseBit(FramePhase::Render); }

    // Sets the feature up (its Create runs now) and calls it for every camera from the next frame.
    void AddInjection(std::shared_ptr<RenderInjection> feature);
    void RemoveInjection(const RenderInjection* feature);
    const std::vector<std::shared_ptr<RenderInjection>>& injections() const { return injections_; }

    // Not owned; null to stop drawing.
    void SetBackend(RenderBackend* backend) { backend_ = backend; }
    RenderBackend* backend() const { return backend_; }

    // The UI layer's drawing, registered by it: fills `list` with the canvases drawn by `camera`
    // (null: the screen-overlay ones) in pixels of a `width` x `height` area, origin bottom-left.
    using UIBuilder = std::function<void(Engine&, const Camera* camera, int width, int height, DrawList& list)>;
    static void SetUIBuilder(UIBuilder builder);

    // The camera's target for this frame: its pixel size, at least 1x1, and its samples.
    static CameraTargetDescription TargetFor(const Camera& camera);
    // GL clip space from the camera's own conventions (forward +z, y up).
    static Matrix4x4 ViewMatrix(const Camera& camera);
    static Matrix4x4 ProjectionMatrix(const Camera& camera);

    // Builds one camera's lists (for benchmarks and tests).
    void BuildOpaque(Engine& engine, const Camera& camera, DrawList& list);
    void BuildTransparent(Engine& engine, const Camera& camera, DrawList& list);
    void BuildUI(Engine& engine, const Camera* camera, int width, int height, DrawList& list);

    void OnSceneUnloading(Scene& scene) override;

    // Cameras drawn in the last frame.
    int camerasDrawn() const { return camerasDrawn_; }

private:
    void Render(Engine& engine);
    // ViewMatrix and ProjectionMatrix, kept for the last inputs (bitwise): the camera often holds
    // still, and its lens nearly always does.
    const Matrix4x4& ViewOf(const Camera& camera);
    const Matrix4x4& ProjectionOf(const Camera& camera);
    // A mesh's texture file, read once; a missing one reports once and draws magenta.
    const Texture2D* MeshTexture(Engine& engine, const std::string& file);

    std::vector<std::shared_ptr<RenderInjection>> injections_;
    RenderBackend* backend_ = nullptr;
    DrawList list_;
    int camerasDrawn_ = 0;
    // Buffers kept from frame to frame.
    std::vector<Camera*> cameras_;
    std::vector<std::shared_ptr<RenderInjection>> injectionsNow_;
    struct ViewMemo {
        bool known = false;
        Vector3 position{0.f};
        Quaternion rotation{0.f, 0.f, 0.f, 0.f};
        Matrix4x4 matrix{1.f};
    } viewMemo_;
    struct ProjectionMemo {
        bool known = false;
        float nearPlane = 0.f, farPlane = 0.f, fieldOfView = 0.f, aspect = 0.f;
        Matrix4x4 matrix{1.f};
    } projectionMemo_;
    std::map<std::string, std::shared_ptr<Texture2D>> meshTextures_;
    struct Item;
};

}  // namespace engine
