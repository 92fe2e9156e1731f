#pragma once
// Pointer hits on buttons, in the UI phase of the frame: a press that begins over an interactable
// button and ends over the same button clicks it; the topmost (latest in the scene) button under
// the pointer takes the press. On-screen joysticks read their drags here too, after the buttons.
#include "engine/core/EngineModule.h"
#include "engine/core/Object.h"
#include "engine/core/Math.h"

namespace engine {

class Button;

class UISystem : public EngineModule {
public:
    explicit UISystem(Engine&) {}
    void RunPhase(FramePhase phase, Engine& engine) override;
    void OnSceneUnloading(Scene&) override { pressed_.Reset(); }

    // The interactable button under a screen point, or null.
    static Button* ButtonAt(Engine& engine, const Vector2& screenPoint);

private:
    Ref<Button> pressed_;
};

}  // namespace engine
