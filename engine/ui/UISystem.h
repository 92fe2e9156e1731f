#pragma once
// The pointer over the UI, in the UI phase of the frame. A pointer target is a UI object holding
// an interactable Button or an enabled PointerEvents; the topmost (latest in the scene) target
// under the pointer takes a press and is the one the pointer is over.
//
// Each frame, press transitions in order: a press that begins over a target and ends over the
// same one clicks it (the Button's listeners, then PointerEvents' click). Then the target under
// the pointer's last position is compared with last frame's: leaving raises the old one's exit,
// then coming over raises the new one's enter. Buttons learn whether the pointer is over them and
// whether a press began on them, for their looks. No target is hovered before the pointer has
// moved or pressed once. On-screen joysticks read their drags here too, after the buttons.
#include "engine/core/EngineModule.h"
#include "engine/core/Object.h"
#include "engine/core/Math.h"

#include <vector>

namespace engine {

class Button;
class GameObject;
class InputSystem;

class UISystem : public EngineModule {
public:
    explicit UISystem(Engine&) {}
    void RunPhase(FramePhase phase, Engine& engine) override;
    std::uint32_t Phases() const override { return PhaseBit(FramePhase::UI); }
    void OnSceneUnloading(Scene&) override;

    // The interactable button under a screen point, or null.
    static Button* ButtonAt(Engine& engine, const Vector2& screenPoint);
    // The topmost pointer target under a screen point, or null.
    static GameObject* TargetAt(Engine& engine, const Vector2& screenPoint);

    GameObject* hovered() const { return hovered_.get(); }

private:
    void UpdateHover(Engine& engine, GameObject* now);
    void UpdateButtonLooks(Engine& engine);

    Ref<GameObject> pressed_;
    Ref<GameObject> hovered_;
    // The engine's input module once it has one: a module runs for the one engine that owns it,
    // and modules live as long as their engine.
    InputSystem* input_ = nullptr;
    // Every button whose looks a walk set over or pressed; all others hold both false, so with
    // nothing hovered or pressed only these need the walk's write.
    std::vector<Ref<Button>> lit_;
};

}  // namespace engine
