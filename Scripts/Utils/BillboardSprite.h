#pragma once
#include "engine/core/Component.h"
#include "engine/core/KeptLookRotation.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::Utils {

// Turns a flat sprite to face the main camera late in each frame, keeping its up near world up.
class BillboardSprite : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<BillboardSprite>& t);

    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    // Found once at creation and kept for the object's life.
    engine::Ref<engine::Camera> _mainCamera;
    // Kept by the direction to the camera (the rotation is still written every frame).
    engine::KeptLookRotation turn_;
};

}  // namespace Tarrowind::Utils
