#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/UIEvent.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::UISystem::Views {
class CharacterSelectorUIView;
}  // namespace Tarrowind::UISystem::Views

namespace Tarrowind {

// The character selection: choosing a card flags it and makes start usable; start gives team A
// (the human's) the chosen character and team B (the computer's) the other, then loads the match.
class CharacterSelectionUIManager : public engine::Component {
public:
    using CharacterStatsScriptable = CharacterSystem::Scriptables::CharacterStatsScriptable;
    using TeamSettingScriptable = GameSystem::Scriptables::TeamSettingScriptable;
    using CharacterSelectorUIView = UISystem::Views::CharacterSelectorUIView;

    static void Reflect(engine::TypeBuilder<CharacterSelectionUIManager>& t);

    void Start() override;
    void OnDestroy() override;

    // The chosen character, null until a card is chosen.
    CharacterStatsScriptable* SelectedCharacterStats() const { return _selectedCharacterStats; }

private:
    void SelectedCharacter(CharacterStatsScriptable* stats);
    void CheckIfPlayerWasSelected();
    void GoToScene();
    // Why the choice cannot be written into the team settings, or empty.
    std::string CheckChoice() const;

    std::string sceneToLoad;
    TeamSettingScriptable* teamA = nullptr;
    TeamSettingScriptable* teamB = nullptr;
    engine::Ref<CharacterSelectorUIView> characterOneView;
    engine::Ref<CharacterSelectorUIView> characterTwoView;
    engine::Ref<engine::Button> startButton;
    engine::UIEvent onInit;

    CharacterStatsScriptable* _selectedCharacterStats = nullptr;
    std::vector<engine::Ref<CharacterSelectorUIView>> _characterViews;
    // A card was chosen (also one without stats, which start then reports).
    bool chosen_ = false;
    engine::Ref<engine::Button> subscribedButton_;
};

}  // namespace Tarrowind
