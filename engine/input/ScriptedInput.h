#pragma once
// Input from code, for tests and the headless runner. Everything queued is applied in the Input
// phase of the next frame, in order.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Math.h"

namespace engine {

class Engine;
class InputSystem;

class ScriptedInput {
public:
    // The current engine's input.
    ScriptedInput();
    explicit ScriptedInput(Engine& engine);

    void MovePointer(const Vector2& position);
    void PressPointer();
    void ReleasePointer();
    // Move then press.
    void PressPointerAt(const Vector2& position);
    void SetAxis(const std::string& name, float value);

    // Runs at the start of every frame's Input phase, with the frame count (1 for the first
    // frame); what it queues is applied in that frame. An empty function removes it.
    using Script = std::function<void(ScriptedInput&, std::int64_t frame)>;
    void SetScript(Script script);

private:
    Engine* engine_;
    InputSystem& system();
};

}  // namespace engine
