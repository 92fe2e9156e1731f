/*
 * Links four throw buttons to a base selection signal and lets a second signal show or hide their
 * panel. Each button has a small handler that passes its base to Announce, which raises the throw
 * attempt. Subscriptions are made in OnEnable and dropped in OnDisable, so a disabled manager
 * neither toggles the panel on a signal nor forwards clicks.
 */
#include "Scripts/UISystem/Managers/DefenseUIManager.h"

#include "Scripts/FieldSystem/Scriptables/BasementSignalScriptable.h"
#include "Scripts/UISystem/Scriptables/ThrowUIStateSignalScriptable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Button.h"

namespace Tarrowind::UISystem::Managers {

using FieldSystem::Enums::BasementPosition;

void DefenseUIManager::Reflect(engine::TypeBuilder<DefenseUIManager>& t) {
    t.Field("throwUIStateSignal", &DefenseUIManager::throwUIStateSignal, {.header = "Signals", .required = true});
    t.Field("basementSelectSignal", &DefenseUIManager::basementSelectSignal, {.required = true});
    // The one reference here not marked as required: without a panel, ShowButtons and HideButtons
    // do nothing.
    t.Field("throwButtonsPanel", &DefenseUIManager::throwButtonsPanel, {.header = "UI Elements"});
    t.Field("throwToFirstButton", &DefenseUIManager::throwToFirstButton, {.required = true});
    t.Field("throwToSecondButton", &DefenseUIManager::throwToSecondButton, {.required = true});
    t.Field("throwToThirdButton", &DefenseUIManager::throwToThirdButton, {.required = true});
    t.Field("throwToHomeButton", &DefenseUIManager::throwToHomeButton, {.required = true});
}

void DefenseUIManager::OnEnable() {
    if (throwUIStateSignal) {
        throwUIStateSignal->AddOnShowThrowUI(this, &DefenseUIManager::ShowButtons);
        throwUIStateSignal->AddOnHideThrowUI(this, &DefenseUIManager::HideButtons);
        // Keeps the asset that was subscribed to, so OnDisable detaches from the same one even if
        // throwUIStateSignal is reassigned in between.
        subscribedTo_ = throwUIStateSignal;
    }
    // The buttons are wired independently of the signal above, so clicks are still forwarded when
    // throwUIStateSignal is null.
    if (engine::Button* b = throwToFirstButton.get()) b->onClick.Add(this, &DefenseUIManager::ThrowToFirst);
    if (engine::Button* b = throwToSecondButton.get()) b->onClick.Add(this, &DefenseUIManager::ThrowToSecond);
    if (engine::Button* b = throwToThirdButton.get()) b->onClick.Add(this, &DefenseUIManager::ThrowToThird);
    if (engine::Button* b = throwToHomeButton.get()) b->onClick.Add(this, &DefenseUIManager::ThrowToHome);
}

// The panel starts hidden, also after a show raised before the first frame.
void DefenseUIManager::Start() { HideButtons(); }

void DefenseUIManager::OnDisable() {
    if (subscribedTo_) {
        subscribedTo_->RemoveOnShowThrowUI(this, &DefenseUIManager::ShowButtons);
        subscribedTo_->RemoveOnHideThrowUI(this, &DefenseUIManager::HideButtons);
        // Cleared so that a further OnDisable without an OnEnable in between does not try to
        // remove the handlers again.
        subscribedTo_ = nullptr;
    }
    // Iterates over pointers to avoid copying the references. RemoveAllListeners takes no
    // receiver, so the clearing is not limited to this manager's handlers, and OnEnable adds back
    // only its own. A button that is already gone is skipped.
    for (const engine::Ref<engine::Button>* b :
         {&throwToFirstButton, &throwToSecondButton, &throwToThirdButton, &throwToHomeButton})
        if (engine::Button* button = b->get()) button->RemoveAllListeners();
}

void DefenseUIManager::ShowButtons() {
    if (engine::GameObject* panel = throwButtonsPanel.get()) panel->SetActive(true);
}

void DefenseUIManager::HideButtons() {
    if (engine::GameObject* panel = throwButtonsPanel.get()) panel->SetActive(false);
}

// Raises an attempt, not a completed throw; without a signal the click has no effect.
void DefenseUIManager::Announce(BasementPosition base) const {
    if (basementSelectSignal) basementSelectSignal->RaiseTryThrowBallToBasement(base);
}

// The click handlers take no argument, so each base needs its own method to supply the value.
void DefenseUIManager::ThrowToFirst() { Announce(BasementPosition::First); }
void DefenseUIManager::ThrowToSecond() { Announce(BasementPosition::Second); }
void DefenseUIManager::ThrowToThird() { Announce(BasementPosition::Third); }
void DefenseUIManager::ThrowToHome() { Announce(BasementPosition::Home); }

ENGINE_REGISTER_TYPE(DefenseUIManager);

}  // namespace Tarrowind::UISystem::Managers
