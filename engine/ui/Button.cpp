#include "engine/ui/Button.h"

#include "engine/core/Engine.h"
#include "engine/ui/UISystem.h"

namespace engine {

void Button::Click() {
    if (!IsInteractable()) return;
    onClick.Raise();
}

void Button::RemoveAllListeners() {
    const Delegate<> listeners = onClick.Snapshot();
    for (const Handler<>& h : listeners.Handlers())
        if (!h.IsEmpty()) onClick.Remove(h);
}

// Pointer hits need the UI layer in the frame.
void Button::OnEnable() { Engine::Get().Module<UISystem>(); }

ENGINE_REGISTER_TYPE(Button);

}  // namespace engine
