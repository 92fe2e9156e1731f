/*
 * Drives the selection screen from the choice of a card to the scene request. Start wires the
 * start button and gives both cards the same callback; a choice arrives in SelectedCharacter,
 * which stores the stats, enables the button and updates the highlights. A click on the button
 * runs CheckIfPlayerWasSelected, which validates through CheckChoice, fills both team settings and
 * asks for the scene. The team settings are not written until every check has passed.
 */
#include "Scripts/UISystem/Managers/CharacterSelectionUIManager.h"

#include <fmt/format.h>

#include "Scripts/CharacterSystem/Controllers/Interfaces/CharacterControllerType.h"
#include "Scripts/CharacterSystem/Scriptables/CharacterStatsScriptable.h"
#include "Scripts/GameSystem/Scriptables/TeamSettingScriptable.h"
#include "Scripts/UISystem/Views/CharacterSelectorUIView.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"

namespace Tarrowind {

void CharacterSelectionUIManager::Reflect(engine::TypeBuilder<CharacterSelectionUIManager>& t) {
    const engine::FieldOptions required{.required = true};
    t.Field("sceneToLoad", &CharacterSelectionUIManager::sceneToLoad, required)
        .Field("teamA", &CharacterSelectionUIManager::teamA, required)
        .Field("teamB", &CharacterSelectionUIManager::teamB, required)
        .Field("characterOneView", &CharacterSelectionUIManager::characterOneView, required)
        .Field("characterTwoView", &CharacterSelectionUIManager::characterTwoView, required)
        .Field("startButton", &CharacterSelectionUIManager::startButton, required)
        .Field("onInit", &CharacterSelectionUIManager::onInit);
}

void CharacterSelectionUIManager::Start() {
    engine::Button* start = startButton.get();
    // Without a start button nothing else is set up: onInit is not invoked and the cards get no
    // callback.
    if (!start) return;
    start->interactable = false;
    start->onClick.Add(this, &CharacterSelectionUIManager::CheckIfPlayerWasSelected);
    // Remembers the button that was actually subscribed to, so OnDestroy detaches from that one
    // even if startButton has changed since.
    subscribedButton_ = startButton;
    // Listeners of onInit run before the cards have their callback and before _characterViews is
    // filled.
    onInit.Invoke();
    // The cards may outlive this manager by a frame; a late choice then reaches nobody.
    const engine::Ref<CharacterSelectionUIManager> self(this);
    auto callback = [self](CharacterStatsScriptable* stats) {
        if (CharacterSelectionUIManager* m = self.get()) m->SelectedCharacter(stats);
    };
    if (CharacterSelectorUIView* one = characterOneView.get()) one->Configure(callback);
    if (CharacterSelectorUIView* two = characterTwoView.get()) two->Configure(callback);
    _characterViews = {characterOneView, characterTwoView};
}

void CharacterSelectionUIManager::OnDestroy() {
    if (engine::Button* b = subscribedButton_.get()) b->onClick.Remove(this, &CharacterSelectionUIManager::CheckIfPlayerWasSelected);
    subscribedButton_.Reset();
}

void CharacterSelectionUIManager::SelectedCharacter(CharacterStatsScriptable* stats) {
    if (engine::Button* b = startButton.get()) b->interactable = true;
    _selectedCharacterStats = stats;
    chosen_ = true;
    for (const engine::Ref<CharacterSelectorUIView>& ref : _characterViews) {
        CharacterSelectorUIView* view = ref.get();
        if (!view) continue;
        // Cards are matched by stats pointer, not by which card was clicked, so two cards sharing
        // the same stats would both be highlighted.
        if (view->CharacterStats() == stats)
            view->ForceSelectedEffect();
        else
            view->ForceUnSelectedEffect();
    }
}

// Returns the first problem found, in a fixed order: both team settings, then each card's
// reference and stats, then the chosen stats. Each card is checked, not just the chosen one, and
// the message names the scene, object and field to look at.
std::string CharacterSelectionUIManager::CheckChoice() const {
    // An object outside a scene gets an empty scene name instead of a null dereference.
    const std::string scene = gameObject()->scene() ? gameObject()->scene()->name() : std::string();
    const std::string here = fmt::format("{}: object '{}', component 'CharacterSelectionUIManager'", scene, gameObject()->Path());
    for (const std::string& error :
         {TeamSettingScriptable::CheckForMatch(teamA, here, "teamA"), TeamSettingScriptable::CheckForMatch(teamB, here, "teamB")})
        if (!error.empty()) return error;
    const struct {
        const char* field;
        const engine::Ref<CharacterSelectorUIView>& view;
    } cards[] = {{"characterOneView", characterOneView}, {"characterTwoView", characterTwoView}};
    for (const auto& c : cards) {
        const CharacterSelectorUIView* view = c.view.get();
        if (!view) return fmt::format("{}, field '{}': missing required reference", here, c.field);
        if (!view->CharacterStats())
            return fmt::format("{}, field '{}': card '{}' has no characterStats", here, c.field, view->gameObject()->Path());
    }
    if (!_selectedCharacterStats) return fmt::format("{}: the chosen card has no characterStats", here);
    return {};
}

void CharacterSelectionUIManager::CheckIfPlayerWasSelected() {
    // Guards the handler itself, in case the button was made interactable by something other than
    // SelectedCharacter.
    if (!chosen_) return;
    // The match needs stats on both teams: better to stay on this screen than to start a
    // match that cannot open.
    if (const std::string error = CheckChoice(); !error.empty()) {
        engine::Debug::LogError(error);
        return;
    }
    using CharacterSystem::Controllers::Interfaces::CharacterControllerType;
    CharacterStatsScriptable* chosen = _selectedCharacterStats;
    // The computer gets the stats the player did not take. If team A holds X and team B holds Y,
    // choosing X gives Y, and choosing Y gives X. This also works when an earlier match left the
    // two swapped, as it compares with the current contents. It has to be computed before team A
    // is overwritten below; otherwise X would be lost when Y is chosen.
    CharacterStatsScriptable* other = chosen == teamA->TeamCharacterStat ? teamB->TeamCharacterStat : teamA->TeamCharacterStat;
    teamA->TeamCharacterStat = chosen;
    teamA->ControllerType = CharacterControllerType::Human;
    teamA->TeamName = "[Tú] " + chosen->characterName;
    teamB->TeamCharacterStat = other;
    teamB->ControllerType = CharacterControllerType::CPU;
    teamB->TeamName = "[CPU] " + other->characterName;
    // Comes last, so both teams are complete before the load is requested.
    GoToScene();
}

void CharacterSelectionUIManager::GoToScene() { engine::Engine::Get().RequestSceneLoad(sceneToLoad); }

ENGINE_REGISTER_TYPE(CharacterSelectionUIManager);

}  // namespace Tarrowind
