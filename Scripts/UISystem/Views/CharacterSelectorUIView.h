#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "Scripts/GameForward.h"

namespace engine {
class FeedbackPlayer;
}  // namespace engine

namespace Tarrowind::UISystem::Views {

// One character card of the selection screen. The scene binds the card's own UI events to
// SelectThisCharacter, PlaySelectedEffect and PlayUnSelectedEffect.
class CharacterSelectorUIView : public engine::Component {
public:
    using CharacterStatsScriptable = CharacterSystem::Scriptables::CharacterStatsScriptable;
    using SelectedCallback = std::function<void(CharacterStatsScriptable* stats)>;

    static void Reflect(engine::TypeBuilder<CharacterSelectorUIView>& t);

    void Configure(SelectedCallback methodToSelected);
    void SelectThisCharacter();
    void PlaySelectedEffect();
    // Only while this card is not the chosen one.
    void PlayUnSelectedEffect();
    void ForceSelectedEffect();
    void ForceUnSelectedEffect();
    CharacterStatsScriptable* CharacterStats() const { return characterStats; }
    // Whether this card is the chosen one.
    bool IsSelected() const { return _selected; }

private:
    CharacterStatsScriptable* characterStats = nullptr;
    engine::Ref<engine::FeedbackPlayer> selectedFeedback;
    engine::Ref<engine::FeedbackPlayer> unSelectedFeedback;

    SelectedCallback _methodToSelectedRef;
    bool _selected = false;
};

}  // namespace Tarrowind::UISystem::Views
