/*
 * Passes a click on a character card to a callback and plays the card's selected and unselected
 * feedbacks. A click alone does not mark the card as chosen: the flag changes only in the two
 * Force methods, which their caller must use to move the choice from one card to another.
 */
#include "Scripts/UISystem/Views/CharacterSelectorUIView.h"

#include "Scripts/CharacterSystem/Scriptables/CharacterStatsScriptable.h"
#include "engine/core/Reflection.h"
#include "engine/ui/FeedbackPlayer.h"
#include "engine/ui/UIEventRegistry.h"

namespace Tarrowind::UISystem::Views {

void CharacterSelectorUIView::Reflect(engine::TypeBuilder<CharacterSelectorUIView>& t) {
    const engine::FieldOptions required{.required = true};
    t.Field("characterStats", &CharacterSelectorUIView::characterStats, required)
        .Field("selectedFeedback", &CharacterSelectorUIView::selectedFeedback, required)
        .Field("unSelectedFeedback", &CharacterSelectorUIView::unSelectedFeedback, required);
}

void CharacterSelectorUIView::Configure(SelectedCallback methodToSelected) { _methodToSelectedRef = std::move(methodToSelected); }

void CharacterSelectorUIView::SelectThisCharacter() {
    // Calling an empty std::function throws, so a click before Configure does nothing.
    if (_methodToSelectedRef) _methodToSelectedRef(characterStats);
}

void CharacterSelectorUIView::PlaySelectedEffect() {
    if (engine::FeedbackPlayer* f = selectedFeedback.get()) f->Play();
}

void CharacterSelectorUIView::PlayUnSelectedEffect() {
    // After ForceSelectedEffect the unselected feedback is held back here, until
    // ForceUnSelectedEffect clears the flag.
    if (_selected) return;
    if (engine::FeedbackPlayer* f = unSelectedFeedback.get()) f->Play();
}

void CharacterSelectorUIView::ForceSelectedEffect() {
    _selected = true;
    if (engine::FeedbackPlayer* f = selectedFeedback.get()) f->Play();
}

// Plays the feedback even on a card that was not chosen.
void CharacterSelectorUIView::ForceUnSelectedEffect() {
    _selected = false;
    if (engine::FeedbackPlayer* f = unSelectedFeedback.get()) f->Play();
}

ENGINE_REGISTER_TYPE(CharacterSelectorUIView);
UI_EVENT_METHOD(CharacterSelectorUIView, SelectThisCharacter);
UI_EVENT_METHOD(CharacterSelectorUIView, PlaySelectedEffect);
UI_EVENT_METHOD(CharacterSelectorUIView, PlayUnSelectedEffect);

}  // namespace Tarrowind::UISystem::Views
