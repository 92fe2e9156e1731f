#include "engine/ui/UISystem.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Button* UISystem::ButtonAt(Engine& engine, const Vector2& screenPoint) {
    Button* hit = nullptr;
    for (Button* b : engine.scene().FindObjectsOfType<Button>()) {
        if (!b->IsInteractable()) continue;
        const RectTransform* r = b->GetComponent<RectTransform>();
        const Canvas* canvas = r ? r->rootCanvas() : nullptr;
        if (!canvas || !canvas->isActiveAndEnabled()) continue;
        if (r->ContainsScreenPoint(screenPoint, canvas->camera())) hit = b;
    }
    return hit;
}

void UISystem::RunPhase(FramePhase phase, Engine& engine) {
    if (phase != FramePhase::UI) return;
    InputSystem* input = engine.FindModule<InputSystem>();
    if (!input) return;
    for (const InputSystem::PressTransition& t : input->pressTransitions()) {
        if (t.began) {
            pressed_ = ButtonAt(engine, t.position);
            continue;
        }
        Button* b = pressed_.get();
        pressed_.Reset();
        if (b && ButtonAt(engine, t.position) == b) b->Click();
    }
    Joystick::RunUIPhase(engine, *input);
}

}  // namespace engine
