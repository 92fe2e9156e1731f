#pragma once
// A clickable widget. Listeners run synchronously, in the order added, over the list as it was
// when the click began.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Reflection.h"

namespace engine {

class Button : public Component {
public:
    Event<> onClick;
    bool interactable = true;

    // Runs the listeners when the button is interactable and active and enabled.
    void Click();
    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
    // Drops every listener added so far, whoever added it; the list's empty handler stays.
    void RemoveAllListeners();

    void OnEnable() override;

    static void Reflect(TypeBuilder<Button>& t) { t.Field("interactable", &Button::interactable); }
};

}  // namespace engine
