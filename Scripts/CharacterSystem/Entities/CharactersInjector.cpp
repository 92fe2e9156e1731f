/*
 * Wires a team's figures for play: the three scene references filled through reflection are joined
 * with the team's stats and passed to each figure's Init in one call.
 */
#include "Scripts/CharacterSystem/Entities/CharactersInjector.h"

#include "Scripts/CharacterSystem/Entities/CharacterEntity.h"
#include "Scripts/GameSystem/Controllers/AimingController.h"
#include "Scripts/GameSystem/Controllers/BallController.h"
#include "Scripts/GameSystem/Scriptables/TeamSettingScriptable.h"
#include "Scripts/InputSystem/TouchHandler.h"
#include "engine/core/Reflection.h"

namespace Tarrowind::CharacterSystem::Entities {

void CharactersInjector::Reflect(engine::TypeBuilder<CharactersInjector>& t) {
    t.Field("ballController", &CharactersInjector::ballController, {.required = true});
    t.Field("aimingController", &CharactersInjector::aimingController, {.required = true});
    t.Field("touchHandler", &CharactersInjector::touchHandler, {.required = true});
}

// With null team settings it returns before the loop, and the figures keep whatever they held.
void CharactersInjector::PrepareCharacters(const std::vector<engine::Ref<CharacterEntity>>& characters,
                                           const GameSystem::Scriptables::TeamSettingScriptable* teamSettings) const {
    if (!teamSettings) return;
    // Taken once as the interface, since the figures know the ball only as an IBall; all of them
    // get this same pointer.
    GameSystem::Interfaces::IBall* ball = ballController.get();
    for (const engine::Ref<CharacterEntity>& character : characters) {
        if (CharacterEntity* figure = character.get())
            figure->Init(teamSettings->TeamCharacterStat, ball, aimingController.get(), touchHandler.get());
    }
}

ENGINE_REGISTER_TYPE(CharactersInjector);

}  // namespace Tarrowind::CharacterSystem::Entities
