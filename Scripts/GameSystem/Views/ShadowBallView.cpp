/*
 * Each frame this places the shadow under the ball in x and z while keeping its own y, then sizes
 * it from the height gap between the two. Awake stores the starting scale, and Update multiplies
 * that stored value rather than the current scale, so sizes do not compound from frame to frame.
 * The ball's state gates the rest: unless it is Hit, the sprite is switched off and the transform
 * keeps its last pose.
 */
#include "Scripts/GameSystem/Views/ShadowBallView.h"

#include "Scripts/GameSystem/Views/BallView.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"

namespace Tarrowind {

using engine::Vector3;

void ShadowBallView::Reflect(engine::TypeBuilder<ShadowBallView>& t) {
    t.Field("ballView", &ShadowBallView::ballView, {.header = "Referencias"})
        .Field("spriteRenderer", &ShadowBallView::spriteRenderer, {.required = true})
        .Field("minScale", &ShadowBallView::minScale,
               {.header = "Configuración de Escala",
                .tooltip = "La escala mínima que tendrá la sombra (cuando la pelota esté en el suelo o cerca)."})
        .Field("maxScale", &ShadowBallView::maxScale,
               {.tooltip = "La escala máxima que alcanzará la sombra en su punto más alto."})
        .Field("maxHeight", &ShadowBallView::maxHeight,
               {.tooltip = "La altura a partir de la cual la sombra tendrá su tamaño máximo."})
        .Field("closeProximityHeight", &ShadowBallView::closeProximityHeight,
               {.tooltip = "La altura por debajo de la cual la sombra volverá a su tamaño mínimo. Ideal para cuando un "
                           "jugador va a atraparla."});
}

void ShadowBallView::Awake() { _initialScale = transform()->localScale(); }

void ShadowBallView::Update() {
    const GameSystem::Views::BallView* ball = ballView.get();
    if (!ball) return;
    engine::SpriteRenderer* sprite = spriteRenderer.get();
    // A ball body without its controller counts as not struck.
    const GameSystem::Interfaces::IBall* controller = ball->Controller();
    if (!controller || controller->CurrentState() != GameSystem::Enums::BallState::Hit) {
        // Only the sprite is disabled, not this component, so Update keeps running and can show
        // the shadow again at the next hit.
        if (sprite) sprite->SetEnabled(false);
        return;
    }
    if (sprite && !sprite->enabled()) sprite->SetEnabled(true);
    const Vector3 ballPosition = ball->transform()->position();
    const Vector3 own = transform()->position();
    transform()->SetPosition(Vector3(ballPosition.x, own.y, ballPosition.z));

    const float h = ballPosition.y - own.y;
    if (h <= closeProximityHeight) {
        transform()->SetLocalScale(_initialScale * minScale);
        return;
    }
    // With the default values, a gap of 8.25 gives t = 6.75 / 13.5 = 0.5 and a factor of 1 + 0.5 *
    // 1.5 = 1.75; from 15 upwards the clamp holds it at 2.5. Equal heights would divide by zero,
    // so t is 0 there and the factor stays at minScale.
    const float t = closeProximityHeight == maxHeight
                        ? 0.f
                        : engine::Math::Clamp((h - closeProximityHeight) / (maxHeight - closeProximityHeight), 0.f, 1.f);
    transform()->SetLocalScale(_initialScale * (minScale + t * (maxScale - minScale)));
}

ENGINE_REGISTER_TYPE(ShadowBallView);

}  // namespace Tarrowind
