#pragma once
// A sprite shadow under the struck ball, on the shadow's own ground plane, growing with the ball's
// height. Hidden whenever the ball is not in flight from a strike.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "Scripts/GameForward.h"

namespace Tarrowind {

class ShadowBallView : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<ShadowBallView>& t);

    void Awake() override;
    void Update() override;

    engine::Vector3 initialScale() const { return _initialScale; }

private:
    // Referencias
    engine::Ref<GameSystem::Views::BallView> ballView;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    // Configuración de Escala
    float minScale = 1.f;
    float maxScale = 2.5f;
    float maxHeight = 15.f;
    float closeProximityHeight = 1.5f;

    engine::Vector3 _initialScale{1.f};
};

}  // namespace Tarrowind
