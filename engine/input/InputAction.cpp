/*
 * Ties an action to one pointer control and to the input system it is registered with. SetBinding
 * picks the control, Enable registers the action with the current engine's InputSystem, and the
 * reads then poll that system through system_. Whichever side is destroyed first cuts the link:
 * the action unregisters itself, the system nulls system_.
 */
#include "engine/input/InputAction.h"

#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"

namespace engine {

InputAction::~InputAction() {
    if (system_) system_->Unregister(this);
}

InputAction::Control InputAction::ControlOf(std::string_view binding) {
    if (binding == PointerPositionBinding) return Control::PointerPosition;
    if (binding == PointerPressBinding) return Control::PointerPress;
    return Control::None;
}

bool InputAction::SetBinding(std::string_view binding) {
    const Control c = ControlOf(binding);
    if (c == Control::None) return false;
    binding_ = std::string(binding);
    control_ = c;
    return true;
}

void InputAction::Enable() {
    if (enabled_) return;
    enabled_ = true;
    // With no current engine the action still counts as enabled, but system_ stays null and both
    // reads give their idle values.
    if (Engine* e = Engine::Current()) {
        system_ = &e->Module<InputSystem>();
        system_->Register(this);
    }
}

void InputAction::Disable() {
    if (!enabled_) return;
    // Cleared before unregistering, so a press being delivered right now skips this action.
    enabled_ = false;
    if (system_) system_->Unregister(this);
    system_ = nullptr;
}

Vector2 InputAction::ReadVector2() const {
    if (!enabled_ || !system_ || control_ != Control::PointerPosition) return Vector2(0.f);
    return system_->pointerPosition();
}

bool InputAction::IsPressed() const {
    return enabled_ && system_ && control_ == Control::PointerPress && system_->pointerPressed();
}

void FieldCodec<InputAction>::Read(InputAction& v, const Json& j, LoadContext&) {
    if (!j.is_object() || !j.contains("binding") || !j["binding"].is_string())
        throw FieldError("expected {\"binding\": \"<Pointer>/position\"} or {\"binding\": \"<Pointer>/press\"}");
    const std::string b = j["binding"].get<std::string>();
    if (!v.SetBinding(b))
        throw FieldError("unknown binding \"" + b + "\" (known: <Pointer>/position, <Pointer>/press)");
}

Json FieldCodec<InputAction>::Write(const InputAction& v) { return Json{{"binding", v.binding()}}; }

}  // namespace engine
