#include "engine/ui/Joystick.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"

namespace engine {

void Joystick::Reflect(TypeBuilder<Joystick>& t) {
    t.Field("handle", &Joystick::handle).Field("handleRange", &Joystick::handleRange, {.range = std::pair{0.f, 1.f}});
}

// Pointer drags are read in the UI layer's phase.
void Joystick::OnEnable() { Engine::Get().Module<UISystem>(); }

// Hidden or disabled mid-drag: the stick lets go, so no reader keeps a stale deflection.
void Joystick::OnDisable() {
    if (!dragging_) return;
    if (Engine* e = Engine::Current()) Release(e->Module<InputSystem>());
}

bool Joystick::DeflectionAt(const Vector2& screenPoint, Vector2& deflection) const {
    deflection = Vector2(0.f);
    const RectTransform* r = GetComponent<RectTransform>();
    const Canvas* canvas = r ? r->rootCanvas() : nullptr;
    if (!canvas) return false;
    Vector2 local;
    if (!RectTransform::ScreenPointToLocalPointInRectangle(r, screenPoint, canvas->camera(), local)) return false;
    const Rect area = r->rect();
    const float radius = 0.5f * std::min(area.width, area.height);
    if (!(radius > 0.f)) return false;
    Vector2 v = (local - area.center()) / radius;
    const float m = Math::Magnitude(v);
    if (m > 1.f) v /= m;
    deflection = v;
    return true;
}

bool Joystick::ContainsScreenPoint(const Vector2& screenPoint) const {
    const RectTransform* r = GetComponent<RectTransform>();
    const Canvas* canvas = r ? r->rootCanvas() : nullptr;
    return canvas && canvas->isActiveAndEnabled() && r->ContainsScreenPoint(screenPoint, canvas->camera());
}

void Joystick::Write(InputSystem& input, const Vector2& v) {
    value_ = v;
    input.SetAxis(std::string(HorizontalAxis), v.x);
    input.SetAxis(std::string(VerticalAxis), v.y);
    if (RectTransform* knob = handle.get()) {
        const RectTransform* r = GetComponent<RectTransform>();
        const Rect area = r ? r->rect() : Rect();
        knob->SetAnchoredPosition(v * (0.5f * std::min(area.width, area.height) * handleRange));
    }
}

void Joystick::Release(InputSystem& input) {
    dragging_ = false;
    Write(input, Vector2(0.f));
}

void Joystick::RunUIPhase(Engine& engine, InputSystem& input) {
    // Nothing pressed or let go and no pointer down: no stick can change this frame.
    if (input.pressTransitions().empty() && !input.pointerPressed()) return;
    const std::vector<Joystick*> sticks = engine.scene().FindObjectsOfType<Joystick>();
    for (const InputSystem::PressTransition& t : input.pressTransitions()) {
        if (!t.began) {
            for (Joystick* j : sticks)
                if (j->IsAlive() && j->dragging_) j->Release(input);
            continue;
        }
        // The topmost (latest in the scene) stick under the press takes it.
        Joystick* hit = nullptr;
        for (Joystick* j : sticks)
            if (j->IsAlive() && j->isActiveAndEnabled() && j->ContainsScreenPoint(t.position)) hit = j;
        if (hit) hit->dragging_ = true;
    }
    if (!input.pointerPressed()) return;
    for (Joystick* j : sticks) {
        if (!j->IsAlive() || !j->dragging_ || !j->isActiveAndEnabled()) continue;
        Vector2 v;
        // A point that cannot be mapped keeps the last deflection.
        if (j->DeflectionAt(input.pointerPosition(), v)) j->Write(input, v);
    }
}

ENGINE_REGISTER_TYPE(Joystick);

}  // namespace engine
