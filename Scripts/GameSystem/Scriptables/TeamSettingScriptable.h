#pragma once
#include <string>

#include "Scripts/CharacterSystem/Controllers/Interfaces/CharacterControllerType.h"
#include "engine/core/ScriptableObject.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::GameSystem::Scriptables {

// Who drives a team, its name and the stats every figure of it takes. Rewritten in memory by the
// selection screen; never saved.
class TeamSettingScriptable : public engine::ScriptableObject {
public:
    static void Reflect(engine::TypeBuilder<TeamSettingScriptable>& t);

    CharacterSystem::Controllers::Interfaces::CharacterControllerType ControllerType =
        CharacterSystem::Controllers::Interfaces::CharacterControllerType::Human;
    std::string TeamName = "Team A";
    CharacterSystem::Scriptables::CharacterStatsScriptable* TeamCharacterStat = nullptr;
};

}  // namespace Tarrowind::GameSystem::Scriptables
