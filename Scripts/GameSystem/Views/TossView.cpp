/*
 * Sends ball reset requests, carrying this object's position, through a shared signal. They come
 * from two paths: a collider entering the trigger, filtered down to a ball in the Tossed state,
 * and a direct call to ForceResetBall, which skips that filter.
 */
#include "Scripts/GameSystem/Views/TossView.h"

#include "Scripts/GameSystem/Scriptables/BallStateSignalScriptable.h"
#include "Scripts/GameSystem/Views/BallView.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"

namespace Tarrowind::GameSystem::Views {

void TossView::Reflect(engine::TypeBuilder<TossView>& t) {
    t.Field("ballStateSignal", &TossView::ballStateSignal, {.header = "Signals", .required = true});
}

void TossView::OnTriggerEnter(engine::Collider& other) {
    const BallView* ball = other.gameObject()->GetComponent<BallView>();
    if (!ball) return;
    // A ball body that was never handed its controller is neither tossed nor struck.
    const Interfaces::IBall* controller = ball->Controller();
    // Every state but Tossed is ignored, so a struck ball crossing the volume does not cause a
    // reset.
    if (!controller || controller->CurrentState() != Enums::BallState::Tossed) return;
    if (ballStateSignal) ballStateSignal->RaiseRequestBallReset(transform()->position());
}

void TossView::ForceResetBall() {
    if (ballStateSignal) ballStateSignal->RaiseRequestBallReset(transform()->position());
}

ENGINE_REGISTER_TYPE(TossView);

}  // namespace Tarrowind::GameSystem::Views
