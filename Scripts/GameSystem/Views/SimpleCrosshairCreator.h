#pragma once
// Builds the crosshair (texture, sprite, centred UI image) under its own object and hands it to
// the aiming controller on that object. Its first-frame work runs before the aiming controller's
// (execution order), so the controller places the crosshair at its own first frame.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::GameSystem {

class SimpleCrosshairCreator : public engine::Component {
public:
    static constexpr int ExecutionOrder = -100;
    static constexpr int TextureSize = 128;

    void Start() override;
    void CreateCrosshair();
    // The 128 x 128 crosshair image, applied.
    std::shared_ptr<engine::Texture2D> CreateCrosshairTexture() const;

    static void Reflect(engine::TypeBuilder<SimpleCrosshairCreator>& t);

private:
    float crosshairSize = 80.f;
    engine::Color crosshairColor{1.f, 1.f, 1.f, 1.f};
    int crosshairThickness = 3;
    bool setupOnStart = true;
};

}  // namespace Tarrowind::GameSystem
