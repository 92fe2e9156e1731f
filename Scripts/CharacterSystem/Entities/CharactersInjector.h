#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::CharacterSystem::Entities {

class CharacterEntity;

// Hands a team's stats and the scene's one ball, aiming controller and touch handler to every
// figure of that team at the match opening.
class CharactersInjector : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<CharactersInjector>& t);

    // In list order; absent figures are passed over.
    void PrepareCharacters(const std::vector<engine::Ref<CharacterEntity>>& characters,
                           const GameSystem::Scriptables::TeamSettingScriptable* teamSettings) const;

private:
    engine::Ref<GameSystem::Controllers::BallController> ballController;
    engine::Ref<GameSystem::Controllers::AimingController> aimingController;
    engine::Ref<InputSystem::TouchHandler> touchHandler;
};

}  // namespace Tarrowind::CharacterSystem::Entities
