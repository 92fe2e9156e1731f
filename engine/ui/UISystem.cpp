/*
 * Turns the frame's press transitions and pointer position into clicks, hover events and button
 * looks. RunPhase handles the transitions first, then the hover at the pointer's latest position,
 * then the looks, which read the pressed and hovered objects the earlier steps left behind. Both
 * are held through Ref, and listeners run in the middle of these steps, so the code looks them up
 * again after calls that may change the scene.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// An object with no root canvas, or with a disabled one, is never under the point.
bool UnderPoint(const RectTransform& r, const Vector2& screenPoint) {
    const Canvas* canvas = r.rootCanvas();
    if (!canvas || !canvas->isActiveAndEnabled()) return false;
    return r.ContainsScreenPoint(screenPoint, canvas->camera());
}

// Either component is enough: an object whose Button is not interactable still counts through an
// enabled PointerEvents.
bool IsTarget(const GameObject& go) {
    if (const Button* b = go.GetComponent<Button>(); b && b->IsInteractable()) return true;
    const PointerEvents* p = go.GetComponent<PointerEvents>();
    return p && p->isActiveAndEnabled();
}

}  // namespace

Button* UISystem::ButtonAt(Engine& engine, const Vector2& screenPoint) {
    Button* hit = nullptr;
    for (Button* b : engine.scene().FindObjectsOfType<Button>()) {
        if (!b->IsInteractable()) continue;
        const RectTransform* r = b->GetComponent<RectTransform>();
        // No early exit: a later match replaces an earlier one, so the last in the scene's order
        // wins.
        if (r && UnderPoint(*r, screenPoint)) hit = b;
    }
    return hit;
}

GameObject* UISystem::TargetAt(Engine& engine, const Vector2& screenPoint) {
    GameObject* hit = nullptr;
    for (RectTransform* r : engine.scene().FindObjectsOfType<RectTransform>()) {
        GameObject* go = r->gameObject();
        if (IsTarget(*go) && UnderPoint(*r, screenPoint)) hit = go;
    }
    return hit;
}

// Forgetting both means no exit is raised for the old scene's object, and a press begun there
// cannot click in the next scene.
void UISystem::OnSceneUnloading(Scene&) {
    pressed_.Reset();
    hovered_.Reset();
}

void UISystem::RunPhase(FramePhase phase, Engine& engine) {
    if (phase != FramePhase::UI) return;
    // Looked up again each UI phase until the module exists, then kept.
    if (!input_) input_ = engine.FindModule<InputSystem>();
    InputSystem* input = input_;
    if (!input) return;
    for (const InputSystem::PressTransition& t : input->pressTransitions()) {
        GameObject* at = TargetAt(engine, t.position);
        if (t.began) {
            UpdateHover(engine, at);  // a touch comes over its target as it lands
            pressed_ = at;
            continue;
        }
        GameObject* go = pressed_.get();
        // Cleared before any listener runs, and also when the release lands elsewhere, so one
        // press gives at most one click.
        pressed_.Reset();
        if (!go || at != go) continue;
        // The button's listeners may unload the scene; the click event is then not raised.
        Ref<PointerEvents> events(go->GetComponent<PointerEvents>());
        if (Button* b = go->GetComponent<Button>()) b->Click();
        if (PointerEvents* p = events.get(); p && p->isActiveAndEnabled()) p->onPointerClick.Invoke();
    }
    if (input->pointerKnown()) UpdateHover(engine, TargetAt(engine, input->pointerPosition()));
    UpdateButtonLooks(engine);
    Joystick::RunUIPhase(engine, *input);
}

void UISystem::UpdateHover(Engine&, GameObject* now) {
    GameObject* before = hovered_.get();
    if (before == now) return;
    // Set before the events are raised, so a listener that asks for hovered() gets the new object,
    // and the check before the enter can notice a further change.
    hovered_ = now;
    if (before)
        if (PointerEvents* p = before->GetComponent<PointerEvents>(); p && p->isActiveAndEnabled()) p->onPointerExit.Invoke();
    // The exit may have changed what is hovered (a listener that loads a scene, hides the target).
    if (now && hovered_.get() == now)
        if (PointerEvents* p = now->GetComponent<PointerEvents>(); p && p->isActiveAndEnabled()) p->onPointerEnter.Invoke();
}

void UISystem::UpdateButtonLooks(Engine& engine) {
    GameObject* over = hovered_.get();
    GameObject* pressed = pressed_.get();
    if (!over && !pressed) {
        // The walk would write false to every button it visits; only the lit ones hold anything else.
        std::erase_if(lit_, [&engine](const Ref<Button>& r) {
            Button* b = r.get();
            if (!b) return true;
            const GameObject* go = b->gameObject();
            // Such a button keeps its flags and its place in the list, so they are cleared once it
            // is active in the current scene again.
            if (!go->IsAlive() || !go->activeInHierarchy() || go->scene() != &engine.scene()) return false;
            b->pointerOver_ = false;
            b->pressedByPointer_ = false;
            return true;
        });
        return;
    }
    engine.scene().ForEachObjectOfType<Button>([this, over, pressed](Button* b) {
        b->pointerOver_ = b->gameObject() == over;
        b->pressedByPointer_ = b->gameObject() == pressed;
        // A button stays lit over many frames; the search keeps it from being listed twice.
        if ((b->pointerOver_ || b->pressedByPointer_) && std::find(lit_.begin(), lit_.end(), b) == lit_.end()) lit_.emplace_back(b);
    });
    // A press dragged off its button leaves pressedByPointer_ set, so the button stays listed
    // until the release.
    std::erase_if(lit_, [](const Ref<Button>& r) {
        const Button* b = r.get();
        return !b || (!b->pointerOver_ && !b->pressedByPointer_);
    });
}

}  // namespace engine
