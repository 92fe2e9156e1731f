/*
 * Raises the click event when the button is interactable and turns the pointer flags into a state
 * and a tint. UISystem, a friend, has access to those flags; state() computes its answer on each
 * call, so nothing has to be refreshed when a flag or `interactable` changes.
 */
#include "engine/ui/Button.h"

#include "engine/core/Engine.h"
#include "engine/ui/UISystem.h"

namespace engine {

void Button::Reflect(TypeBuilder<Button>& t) {
    t.Field("interactable", &Button::interactable)
        .Field("normalColor", &Button::normalColor)
        .Field("hoveredColor", &Button::hoveredColor)
        .Field("pressedColor", &Button::pressedColor)
        .Field("notInteractableColor", &Button::notInteractableColor);
}

void Button::Click() {
    if (!IsInteractable()) return;
    onClick.Raise();
}

void Button::RemoveAllListeners() {
    // Iterates over a snapshot, since Remove changes the event's own list during the loop.
    const Delegate<> listeners = onClick.Snapshot();
    for (const Handler<>& h : listeners.Handlers())
        if (!h.IsEmpty()) onClick.Remove(h);
}

ButtonState Button::state() const {
    if (!IsInteractable()) return ButtonState::NotInteractable;
    // A press whose pointer has slid off falls through to Normal, and shows Pressed again if the
    // pointer returns while the press flag is set.
    if (pressedByPointer_ && pointerOver_) return ButtonState::Pressed;
    if (pointerOver_) return ButtonState::Hovered;
    return ButtonState::Normal;
}

Color Button::stateColor() const {
    switch (state()) {
        case ButtonState::Normal: return normalColor;
        case ButtonState::Hovered: return hoveredColor;
        case ButtonState::Pressed: return pressedColor;
        case ButtonState::NotInteractable: return notInteractableColor;
    }
    return normalColor;
}

// Pointer hits need the UI layer in the frame.
void Button::OnEnable() { Engine::Get().Module<UISystem>(); }

// A button shown again starts from rest, not from the pointer state it had when hidden.
void Button::OnDisable() {
    pointerOver_ = false;
    pressedByPointer_ = false;
}

ENGINE_REGISTER_TYPE(Button);

}  // namespace engine
