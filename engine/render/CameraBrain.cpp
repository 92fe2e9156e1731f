#include "engine/render/CameraBrain.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/VirtualCamera.h"

namespace engine {

CameraBrain& CameraBrain::Get() { return Engine::Get().Module<CameraBrain>(); }

VirtualCamera* CameraBrain::ActiveVirtualCamera() const { return live_.get(); }

VirtualCamera* CameraBrain::Choose(Engine& engine) {
    VirtualCamera* best = nullptr;
    engine.scene().ForEachObjectOfType<VirtualCamera>([&best](VirtualCamera* v) {
        if (!v->isActiveAndEnabled()) return;
        if (!best || v->priority() > best->priority() ||
            (v->priority() == best->priority() && v->raisedStamp() > best->raisedStamp()))
            best = v;
    });
    return best;
}

void CameraBrain::RunPhase(FramePhase phase, Engine& engine) {
    if (phase != FramePhase::CameraBrain) return;
    engine.scene().ForEachObjectOfType<VirtualCamera>([](VirtualCamera* v) {
        if (v->isActiveAndEnabled()) v->UpdatePose();
    });
    VirtualCamera* live = Choose(engine);
    live_ = Ref<VirtualCamera>(live);
    Camera* main = Camera::Main();
    if (!live || !main) return;
    main->transform()->SetPositionAndRotation(live->transform()->position(), live->transform()->rotation());
    main->SetFieldOfView(live->fieldOfView());
}

}  // namespace engine
