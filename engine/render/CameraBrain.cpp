#include "engine/render/CameraBrain.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/VirtualCamera.h"

namespace engine {

CameraBrain& CameraBrain::Get() { return Engine::Get().Module<CameraBrain>(); }

VirtualCamera* CameraBrain::ActiveVirtualCamera() const { return live_.get(); }

namespace {
// The higher priority wins; a tie goes to the most recently raised.
bool Outranks(const VirtualCamera& v, const VirtualCamera* best) {
    return !best || v.priority() > best->priority() ||
           (v.priority() == best->priority() && v.raisedStamp() > best->raisedStamp());
}
}  // namespace

VirtualCamera* CameraBrain::Choose(Engine& engine) {
    VirtualCamera* best = nullptr;
    engine.scene().ForEachObjectOfType<VirtualCamera>([&best](VirtualCamera* v) {
        if (v->isActiveAndEnabled() && Outranks(*v, best)) best = v;
    });
    return best;
}

void CameraBrain::RunPhase(FramePhase phase, Engine& engine) {
    if (phase != FramePhase::CameraBrain) return;
    // One pass poses every enabled virtual camera and chooses among them: a pose writes only the
    // camera's own transform, never what the choice reads (enabled, priority, raise order).
    VirtualCamera* live = nullptr;
    engine.scene().ForEachObjectOfType<VirtualCamera>([&live](VirtualCamera* v) {
        if (!v->isActiveAndEnabled()) return;
        v->UpdatePose();
        if (Outranks(*v, live)) live = v;
    });
    // The same live camera keeps its reference: making it again would only swap its life token for
    // the same one.
    if (!live || live_.get() != live) live_ = Ref<VirtualCamera>(live);
    Camera* main = Camera::Main();
    if (!live || !main) return;
    main->transform()->SetPositionAndRotation(live->transform()->position(), live->transform()->rotation());
    main->SetFieldOfView(live->fieldOfView());
}

}  // namespace engine
