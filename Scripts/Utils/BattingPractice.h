#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::Utils {

// For practice and test scenes without a match: at the first frame, prepares one figure with its
// team's stats and controller and calls him to bat at the home point, as a batter's turn would.
class BattingPractice : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<BattingPractice>& t);
    void Start() override;

private:
    engine::Ref<CharacterSystem::Entities::CharacterEntity> batter;
    engine::Ref<CharacterSystem::Entities::CharactersInjector> injector;
    GameSystem::Scriptables::TeamSettingScriptable* team = nullptr;
    engine::Ref<engine::Transform> homePoint;
};

}  // namespace Tarrowind::Utils
