/*
 * Buffers pointer and axis events and turns them into the state that reads see. In the Input phase
 * the frame script runs first, then Apply drains the queue in order, and a change of the press
 * goes through RaisePress to the registered actions.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/input/InputAction.h"

namespace engine {

InputSystem::InputSystem(Engine&) {}

InputSystem::~InputSystem() {
    // Actions may outlive the engine (plain members of test objects).
    for (InputAction* a : actions_) a->system_ = nullptr;
}

void InputSystem::Register(InputAction* a) {
    if (std::find(actions_.begin(), actions_.end(), a) == actions_.end()) actions_.push_back(a);
}

void InputSystem::Unregister(InputAction* a) { actions_.erase(std::remove(actions_.begin(), actions_.end(), a), actions_.end()); }

void InputSystem::QueuePointerMove(const Vector2& position) { queue_.push_back({Queued::Kind::Move, position, {}, 0.f}); }
void InputSystem::QueuePointerPress() { queue_.push_back({Queued::Kind::Press, {}, {}, 0.f}); }
void InputSystem::QueuePointerRelease() { queue_.push_back({Queued::Kind::Release, {}, {}, 0.f}); }
void InputSystem::QueueAxis(const std::string& name, float value) { queue_.push_back({Queued::Kind::Axis, {}, name, value}); }

float InputSystem::GetAxis(const std::string& name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.f : it->second;
}

void InputSystem::RunPhase(FramePhase phase, Engine& engine) {
    if (phase != FramePhase::Input) return;
    // Emptied before anything is applied, so the list covers this phase alone.
    transitions_.clear();
    if (script_) {
        FrameScript script = script_;  // the script may replace itself
        script(engine.time().frameCount);
    }
    Apply();
}

void InputSystem::Apply() {
    // Events queued by a callback go to the emptied queue_ and wait for the next Input phase, and
    // the loop's iterators stay valid.
    std::vector<Queued> queue;
    queue.swap(queue_);
    for (const Queued& q : queue) {
        switch (q.kind) {
            case Queued::Kind::Move:
                position_ = q.position;
                known_ = true;
                break;
            case Queued::Kind::Axis: axes_[q.axis] = q.value; break;
            case Queued::Kind::Press:
                // Repeats are dropped: press, press, release raises started once and canceled
                // once.
                if (!pressed_) RaisePress(true);
                break;
            case Queued::Kind::Release:
                if (pressed_) RaisePress(false);
                break;
        }
    }
}

void InputSystem::RaisePress(bool began) {
    // Set before the callbacks, so one that asks pointerPressed sees the new state.
    pressed_ = began;
    known_ = true;
    transitions_.push_back({began, position_});
    // A callback may enable or disable actions; deliver to the ones enabled when the press changed.
    const std::vector<InputAction*> snapshot = actions_;
    for (InputAction* a : snapshot) {
        // An earlier callback may have destroyed this action, so its address is looked up before
        // it is dereferenced.
        if (std::find(actions_.begin(), actions_.end(), a) == actions_.end()) continue;
        if (a->control() != InputAction::Control::PointerPress || !a->enabled()) continue;
        if (began)
            a->started.Raise();
        else
            a->canceled.Raise();
    }
}

}  // namespace engine
