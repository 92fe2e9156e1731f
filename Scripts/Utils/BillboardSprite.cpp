#include "Scripts/Utils/BillboardSprite.h"

#include <cstring>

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
    // At the camera's own place there is nothing to face. Straight above or below is fine: the
    // look rotation picks another up hint there.
    if (toCamera.x * toCamera.x + toCamera.y * toCamera.y + toCamera.z * toCamera.z == 0.f) return;
    const engine::Quaternion current = transform()->rotation();
    if (!turned_ || std::memcmp(&toCamera, &turnedFor_, sizeof toCamera) != 0 ||
        std::memcmp(&current, &turnedFrom_, sizeof current) != 0) {
        turn_ = engine::Math::LookRotation(engine::Math::Normalized(toCamera), engine::Math::Up, current);
        turnedFor_ = toCamera;
        turnedFrom_ = current;
        turned_ = true;
    }
    transform()->SetRotation(turn_);
}

void BillboardSprite::OnDisable() { transform()->SetRotation(engine::Quaternion(1, 0, 0, 0)); }

ENGINE_REGISTER_TYPE(BillboardSprite);

}  // namespace Tarrowind::Utils
