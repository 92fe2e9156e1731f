#pragma once
// Code the render pipeline calls for every camera of every frame right after the camera's opaque
// geometry is drawn (the renderer features plug in here), set up once when the pipeline takes it.
#include "engine/core/Math.h"

namespace engine {

class Camera;
namespace gl {
class Texture;
}

enum class RenderColorFormat { RGBA8, RGBA16F };

// What a camera draws into.
struct CameraTargetDescription {
    int width = 1;
    int height = 1;
    RenderColorFormat colorFormat = RenderColorFormat::RGBA8;
    int samples = 1;
    bool depth = true;
    bool operator==(const CameraTargetDescription&) const = default;
};

struct CameraRenderContext {
    Camera& camera;
    CameraTargetDescription target;
    // The camera's colour as drawn so far, resolved to one sample; null without a GL backend.
    gl::Texture* activeColor = nullptr;
    // The camera's view and projection (GL clip space), for features that draw in the world.
    Matrix4x4 view{1.f};
    Matrix4x4 projection{1.f};
};

class RenderInjection {
public:
    virtual ~RenderInjection() = default;
    // When the pipeline takes it (RenderPipeline::AddInjection).
    virtual void Create() {}
    // After the camera's opaques, before its transparent geometry. With a GL backend the camera's
    // target is bound on entry and bound again after the call, whatever was bound during it.
    virtual void AfterOpaques(CameraRenderContext& context) = 0;
};

}  // namespace engine
