/*
 * Static forwarders from game code to the current engine's InputSystem. The reads use FindModule
 * and fall back to zero or false when the engine or the module is absent; SetAxis goes through
 * Module and does nothing without an engine.
 */
#include "engine/input/Input.h"

#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"

namespace engine {

float Input::GetAxis(const std::string& name) {
    Engine* e = Engine::Current();
    InputSystem* s = e ? e->FindModule<InputSystem>() : nullptr;
    return s ? s->GetAxis(name) : 0.f;
}

void Input::SetAxis(const std::string& name, float value) {
    if (Engine* e = Engine::Current()) e->Module<InputSystem>().SetAxis(name, value);
}

Vector2 Input::pointerPosition() {
    Engine* e = Engine::Current();
    InputSystem* s = e ? e->FindModule<InputSystem>() : nullptr;
    return s ? s->pointerPosition() : Vector2(0.f);
}

bool Input::pointerPressed() {
    Engine* e = Engine::Current();
    InputSystem* s = e ? e->FindModule<InputSystem>() : nullptr;
    return s && s->pointerPressed();
}

}  // namespace engine
