/*
 * Queues input from code into an engine's InputSystem, one call per event. SetScript wraps the
 * caller's function so that each frame it receives a ScriptedInput for the same engine.
 */
#include "engine/input/ScriptedInput.h"

#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"

namespace engine {

ScriptedInput::ScriptedInput() : engine_(&Engine::Get()) {}
ScriptedInput::ScriptedInput(Engine& engine) : engine_(&engine) {}

InputSystem& ScriptedInput::system() { return engine_->Module<InputSystem>(); }

void ScriptedInput::MovePointer(const Vector2& position) { system().QueuePointerMove(position); }
void ScriptedInput::PressPointer() { system().QueuePointerPress(); }
void ScriptedInput::ReleasePointer() { system().QueuePointerRelease(); }
void ScriptedInput::PressPointerAt(const Vector2& position) {
    MovePointer(position);
    PressPointer();
}
void ScriptedInput::SetAxis(const std::string& name, float value) { system().QueueAxis(name, value); }

void ScriptedInput::SetScript(Script script) {
    if (!script) {
        system().SetFrameScript(nullptr);
        return;
    }
    // The lambda holds the engine pointer and not this, so the script goes on working after the
    // ScriptedInput that set it is gone.
    Engine* engine = engine_;
    system().SetFrameScript([engine, script = std::move(script)](std::int64_t frame) {
        ScriptedInput input(*engine);
        script(input, frame);
    });
}

}  // namespace engine
