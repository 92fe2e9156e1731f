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
    const engine::Vector3 toCamera = camera->transform()->position() - transform()->position();
    const engine::Vector3 forward = engine::Math::Normalized(toCamera);
    // A camera at the sprite's own place, or straight above or below it, gives no usable facing:
    // keep the current rotation rather than turn about an arbitrary axis or produce NaN.
    if (forward == engine::Vector3(0.f)) return;
    if (engine::Math::Magnitude(engine::Vector3(forward.x, 0.f, forward.z)) <= engine::Math::NormalizeEpsilon) return;
    transform()->SetRotation(engine::Math::LookRotation(forward, engine::Math::Up, transform()->rotation()));
}

void BillboardSprite::OnDisable() { transform()->SetRotation(engine::Quaternion(1, 0, 0, 0)); }

ENGINE_REGISTER_TYPE(BillboardSprite);

}  // namespace Tarrowind::Utils
