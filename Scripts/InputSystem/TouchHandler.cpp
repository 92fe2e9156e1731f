/*
 * Turns a press action and a position action into click and swipe events on a signal asset. The
 * start of a press stores the pointer position and raises the click; its end measures the distance
 * from that stored point and raises a swipe if it is long enough. Handlers are attached in Awake
 * and detached in OnDestroy.
 */
#include "Scripts/InputSystem/TouchHandler.h"

#include "Scripts/InputSystem/Scriptables/TouchSignalScriptable.h"
#include "engine/core/Reflection.h"

namespace Tarrowind::InputSystem {

void TouchHandler::Reflect(engine::TypeBuilder<TouchHandler>& t) {
    t.Field("touchSignal", &TouchHandler::touchSignal, {.required = true});
    t.Field("position", &TouchHandler::position, {.required = true});
    t.Field("press", &TouchHandler::press, {.required = true});
    t.Field("swipeThreshold", &TouchHandler::swipeThreshold,
            {.header = "Swipe Configuration",
             .tooltip = "La distancia mínima en píxeles para que un movimiento se considere un swipe."});
    t.Field("maxSwipeDistance", &TouchHandler::maxSwipeDistance,
            {.tooltip = "La distancia en píxeles que equivale a un swipe de máxima potencia (1.0). "
                        "¡Este es el valor clave para ajustar!"});
}

void TouchHandler::Awake() {
    position.Enable();
    press.Enable();
    press.started.Add(this, &TouchHandler::HandlePressStarted);
    press.canceled.Add(this, &TouchHandler::HandlePressEnded);
}

void TouchHandler::OnDestroy() {
    position.Disable();
    press.Disable();
    // Removal names the same receiver and methods as Awake did, so the actions keep no handler to
    // a destroyed component.
    press.started.Remove(this, &TouchHandler::HandlePressStarted);
    press.canceled.Remove(this, &TouchHandler::HandlePressEnded);
}

void TouchHandler::HandlePressStarted() {
    _initialPosition = currentPosition();
    touchSignal->RaiseClick(currentPosition());
}

void TouchHandler::HandlePressEnded() { DetectSwipe(); }

void TouchHandler::DetectSwipe() {
    const engine::Vector2 v = currentPosition() - _initialPosition;
    const float d = engine::Math::Magnitude(v);
    // A distance equal to the threshold counts as a swipe. With the defaults, a 10-pixel drag
    // stops here, 150 pixels to the right raises (0.5, 0), and 600 pixels is capped at length 1.
    if (d < swipeThreshold) return;
    // A full-power length of 0 would divide by zero: every swipe is then at full power.
    const float power = maxSwipeDistance == 0.f ? 1.f : engine::Math::Clamp01(d / maxSwipeDistance);
    // A threshold of 0 lets a motionless press through, and the guard then yields a zero vector
    // instead of dividing by zero.
    const engine::Vector2 direction = d > 0.00001f ? v / d : engine::Vector2(0.f, 0.f);
    touchSignal->RaiseSwipe(direction * power);
}

ENGINE_REGISTER_TYPE(TouchHandler);

}  // namespace Tarrowind::InputSystem
