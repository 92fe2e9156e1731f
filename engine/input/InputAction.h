#pragma once
// An input action bound to one pointer control. Components hold actions as fields; the binding
// comes from the scene: {"binding": "<Pointer>/position"} or {"binding": "<Pointer>/press"}.
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

class InputSystem;

class InputAction {
public:
    enum class Control { None, PointerPosition, PointerPress };

    static constexpr std::string_view PointerPositionBinding = "<Pointer>/position";
    static constexpr std::string_view PointerPressBinding = "<Pointer>/press";

    InputAction() = default;
    ~InputAction();
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    // False (and the binding unchanged) for a binding the input layer does not know.
    bool SetBinding(std::string_view binding);
    const std::string& binding() const { return binding_; }
    Control control() const { return control_; }
    static Control ControlOf(std::string_view binding);

    // An enabled action follows the pointer of the current engine; a disabled one reads as idle
    // and raises nothing.
    void Enable();
    void Disable();
    bool enabled() const { return enabled_; }

    // Pointer position in pixels (origin bottom-left, y up); zero when disabled or not a
    // position binding.
    Vector2 ReadVector2() const;
    // Whether the pointer is held; false when disabled or not a press binding.
    bool IsPressed() const;

    Event<> started;   // press began
    Event<> canceled;  // press ended

private:
    friend class InputSystem;

    std::string binding_;
    Control control_ = Control::None;
    bool enabled_ = false;
    InputSystem* system_ = nullptr;
};

template <>
struct FieldCodec<InputAction> {
    static bool IsSet(const InputAction& v) { return !v.binding().empty(); }
    static const char* TypeName() { return "InputAction"; }
    static void Read(InputAction& v, const Json& j, LoadContext& ctx);
    static Json Write(const InputAction& v);
};

}  // namespace engine
