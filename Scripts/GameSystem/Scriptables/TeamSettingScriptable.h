#pragma once
#include <string>
#include <string_view>

#include "Scripts/CharacterSystem/Controllers/Interfaces/CharacterControllerType.h"
#include "engine/core/ScriptableObject.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::GameSystem::Scriptables {

// Who drives a team, its name and the stats every figure of it takes. Rewritten in memory by the
// selection screen; never saved.
class TeamSettingScriptable : public engine::ScriptableObject {
public:
    static void Reflect(engine::TypeBuilder<TeamSettingScriptable>& t);

    // Why the setting in `field` of the component that `where` names (scene, object, component)
    // cannot give a match its team: none set, or no stats on it; empty when it can.
    static std::string CheckForMatch(const TeamSettingScriptable* setting, std::string_view where, std::string_view field);

    CharacterSystem::Controllers::Interfaces::CharacterControllerType ControllerType =
        CharacterSystem::Controllers::Interfaces::CharacterControllerType::Human;
    std::string TeamName = "Team A";
    CharacterSystem::Scriptables::CharacterStatsScriptable* TeamCharacterStat = nullptr;
};

}  // namespace Tarrowind::GameSystem::Scriptables
