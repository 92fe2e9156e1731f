#pragma once
// An on-screen stick on a UI object with a RectTransform. A pointer press that begins inside the
// rectangle starts a drag; while it lasts, the pointer's offset from the rectangle's centre over
// the radius (half the smaller side), clamped to the unit circle, is written to the axes
// "Horizontal" and "Vertical" once per frame in the UI phase, so every reader in a frame sees the
// same value. The release writes exactly 0 to both; no smoothing.
//
// An idle stick writes nothing, so other sources of the same axes pass through: scripted input
// (ScriptedInput::SetAxis) and, in a window, the keyboard (arrow keys and WASD), which the window
// layer is to queue with InputSystem::QueueAxis under the same two names.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Engine;
class InputSystem;

class Joystick : public Component {
public:
    static constexpr std::string_view HorizontalAxis = "Horizontal";
    static constexpr std::string_view VerticalAxis = "Vertical";

    // Optional knob, moved by the deflection times the radius times `handleRange`.
    Ref<RectTransform> handle;
    float handleRange = 1.f;

    // The deflection last written, in the unit circle; zero when idle.
    Vector2 value() const { return value_; }
    bool dragging() const { return dragging_; }

    // The deflection for a screen point, or false when the point cannot be mapped into the
    // rectangle (no canvas, collapsed rectangle).
    bool DeflectionAt(const Vector2& screenPoint, Vector2& deflection) const;
    bool ContainsScreenPoint(const Vector2& screenPoint) const;

    // The UI phase: press transitions in order, then the dragging stick's axes.
    static void RunUIPhase(Engine& engine, InputSystem& input);

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Joystick>& t);

private:
    void Write(InputSystem& input, const Vector2& v);
    void Release(InputSystem& input);

    Vector2 value_{0.f};
    bool dragging_ = false;
};

}  // namespace engine
