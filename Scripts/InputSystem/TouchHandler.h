#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/input/InputAction.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::InputSystem {

// Turns the pointer's presses into a click at every press and, at the release, a swipe whose
// length is its power (0 to 1). Only the press and release points count.
class TouchHandler : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<TouchHandler>& t);

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Vector2 currentPosition() const { return position.ReadVector2(); }
    void HandlePressStarted();
    void HandlePressEnded();
    void DetectSwipe();

    Scriptables::TouchSignalScriptable* touchSignal = nullptr;
    engine::InputAction position;
    engine::InputAction press;
    float swipeThreshold = 20.f;
    float maxSwipeDistance = 300.f;

    engine::Vector2 _initialPosition{0.f, 0.f};
};

}  // namespace Tarrowind::InputSystem
