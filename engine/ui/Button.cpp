#include "engine/ui/Button.h"

namespace engine {

void Button::Click() {
    if (!IsInteractable()) return;
    onClick.Raise();
}

ENGINE_REGISTER_TYPE(Button);

}  // namespace engine
