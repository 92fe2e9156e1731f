#pragma once
// A clickable widget. Listeners run synchronously, in the order added, over the list as it was
// when the click began. The pointer layer (UISystem) tells it whether the pointer is over it and
// whether a press began on it; from that and `interactable` it has a state, and each state a
// colour that tints the Image on the button's object (Image::DrawColor).
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/ui/ButtonState.h"

namespace engine {

class Button : public Component {
public:
    Event<> onClick;
    bool interactable = true;

    Color normalColor = Color::White();
    Color hoveredColor{0.96f, 0.96f, 0.96f, 1.f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
    Color notInteractableColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Runs the listeners when the button is interactable and active and enabled.
    void Click();
    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
    // Drops every listener added so far, whoever added it; the list's empty handler stays.
    void RemoveAllListeners();

    // Not interactable wins; then pressed (a press began on it and the pointer is still over it),
    // then hovered.
    ButtonState state() const;
    Color stateColor() const;
    bool pointerOver() const { return pointerOver_; }
    bool pressedByPointer() const { return pressedByPointer_; }

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Button>& t);

private:
    friend class UISystem;
    bool pointerOver_ = false;
    bool pressedByPointer_ = false;
};

}  // namespace engine
