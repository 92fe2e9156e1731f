#include "Scripts/Utils/BillboardSprite.h"

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace Tarrowind::Utils {

void BillboardSprite::Reflect(engine::TypeBuilder<BillboardSprite>&) {}

void BillboardSprite::Awake() { _mainCamera = engine::Camera::Main(); }

void BillboardSprite::LateUpdate() {
    const engine::Camera* camera = _mainCamera.get();
    if (!camera) return;
    engine::Transform* t = transform();
    const engine::Vector3 toCamera = camera->transform()->position() - t->position();
    // At the camera's own place there is nothing to face. Straight above or below is fine: the
    // look rotation picks another up hint there.
    if (toCamera.x * toCamera.x + toCamera.y * toCamera.y + toCamera.z * toCamera.z == 0.f) return;
    t->SetRotation(turn_.For(
        toCamera, [](const engine::Vector3& v) { return engine::Math::Normalized(v); }, [t] { return t->rotation(); }));
}

void BillboardSprite::OnDisable() { transform()->SetRotation(engine::Quaternion(1, 0, 0, 0)); }

ENGINE_REGISTER_TYPE(BillboardSprite);

}  // namespace Tarrowind::Utils
