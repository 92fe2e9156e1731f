/*
 * Turns a click on a UI button into a throw request for one preset base. Awake joins the button's
 * click event and OnDestroy leaves it with the same receiver and method; in between, each click is
 * passed straight on to the signal channel.
 */
#include "Scripts/FieldSystem/BasementButtonUI.h"

#include "Scripts/FieldSystem/Scriptables/BasementSignalScriptable.h"
#include "engine/core/Reflection.h"

namespace Tarrowind::FieldSystem {

void BasementButtonUI::Reflect(engine::TypeBuilder<BasementButtonUI>& t) {
    t.Field("basementSignal", &BasementButtonUI::basementSignal, {.header = "Signals", .required = true});
    t.Field("basementToThrow", &BasementButtonUI::basementToThrow, {.header = "Settings"});
    t.Field("button", &BasementButtonUI::button, {.required = true});
}

void BasementButtonUI::Awake() {
    // With no button set the join is skipped, and OnDestroy makes the same test.
    if (engine::Button* b = button.get()) b->onClick.Add(this, &BasementButtonUI::ClickToThrowBase);
}

// The button may live on another object and outlast this one.
void BasementButtonUI::OnDestroy() {
    if (engine::Button* b = button.get()) b->onClick.Remove(this, &BasementButtonUI::ClickToThrowBase);
}

void BasementButtonUI::ClickToThrowBase() { basementSignal->RaiseTryThrowBallToBasement(basementToThrow); }

ENGINE_REGISTER_TYPE(BasementButtonUI);

}  // namespace Tarrowind::FieldSystem
