#pragma once
// The input layer of a running engine: pointer state, named axes and the actions that follow
// them. Sources (the window, scripted input) queue pointer events; the queue is applied in the
// Input phase of the next frame, in the order queued, so a position queued before a press is
// read by that press's callbacks. Nothing here depends on the time scale.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/Math.h"

namespace engine {

class InputAction;

class InputSystem : public EngineModule {
public:
    explicit InputSystem(Engine& engine);
    ~InputSystem() override;

    void RunPhase(FramePhase phase, Engine& engine) override;
    std::uint32_t Phases() const override { return PhaseBit(FramePhase::Input); }

    void QueuePointerMove(const Vector2& position);
    void QueuePointerPress();
    void QueuePointerRelease();
    void QueueAxis(const std::string& name, float value);
    // Called at the start of every Input phase with the frame count; what it queues is applied in
    // that same phase.
    using FrameScript = std::function<void(std::int64_t frame)>;
    void SetFrameScript(FrameScript script) { script_ = std::move(script); }

    Vector2 pointerPosition() const { return position_; }
    bool pointerPressed() const { return pressed_; }
    // False until a position or a press has been applied: before that the position means nothing.
    bool pointerKnown() const { return known_; }

    // Press transitions applied in this frame's Input phase, for the UI's pointer hits.
    struct PressTransition {
        bool began;
        Vector2 position;
    };
    const std::vector<PressTransition>& pressTransitions() const { return transitions_; }

    // Named axes ("Horizontal", "Vertical"); 0 for one never written. Widgets write at once.
    float GetAxis(const std::string& name) const;
    void SetAxis(const std::string& name, float value) { axes_[name] = value; }

private:
    friend class InputAction;
    void Register(InputAction* a);
    void Unregister(InputAction* a);
    void Apply();
    void RaisePress(bool began);

    struct Queued {
        enum class Kind { Move, Press, Release, Axis } kind;
        Vector2 position{0.f};
        std::string axis;
        float value = 0.f;
    };
    std::vector<Queued> queue_;
    FrameScript script_;
    std::vector<InputAction*> actions_;
    std::vector<PressTransition> transitions_;
    std::map<std::string, float, std::less<>> axes_;
    Vector2 position_{0.f};
    bool pressed_ = false;
    bool known_ = false;
};

}  // namespace engine
