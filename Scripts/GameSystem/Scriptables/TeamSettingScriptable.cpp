/*
 * Exposes a team's controller type, name and stats as asset fields, and words the error for a
 * setting that cannot be used in a match.
 */
#include "Scripts/GameSystem/Scriptables/TeamSettingScriptable.h"

#include "Scripts/CharacterSystem/Scriptables/CharacterStatsScriptable.h"
#include <fmt/format.h>

#include "engine/core/Reflection.h"

namespace Tarrowind::GameSystem::Scriptables {

void TeamSettingScriptable::Reflect(engine::TypeBuilder<TeamSettingScriptable>& t) {
    t.CreateAssetMenu("TeamSetting", "Quorrel/Game/TeamSetting", 0);
    t.Field("ControllerType", &TeamSettingScriptable::ControllerType);
    t.Field("TeamName", &TeamSettingScriptable::TeamName);
    t.Field("TeamCharacterStat", &TeamSettingScriptable::TeamCharacterStat);
}

std::string TeamSettingScriptable::CheckForMatch(const TeamSettingScriptable* setting, std::string_view where,
                                                std::string_view field) {
    // Must come first, because the next test and its message read from the setting. Only the first
    // problem is reported.
    if (!setting) return fmt::format("{}, field '{}': missing required reference", where, field);
    if (!setting->TeamCharacterStat)
        return fmt::format("{}, field '{}': team setting '{}' has no TeamCharacterStat", where, field, setting->name());
    // An empty string means the setting passed; TeamName and ControllerType are not checked.
    return {};
}

ENGINE_REGISTER_TYPE(TeamSettingScriptable);

}  // namespace Tarrowind::GameSystem::Scriptables
