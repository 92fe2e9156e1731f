#include "Scripts/GameSystem/Scriptables/TeamSettingScriptable.h"

#include "Scripts/CharacterSystem/Scriptables/CharacterStatsScriptable.h"
#include "engine/core/Reflection.h"

namespace Tarrowind::GameSystem::Scriptables {

void TeamSettingScriptable::Reflect(engine::TypeBuilder<TeamSettingScriptable>& t) {
    t.CreateAssetMenu("TeamSetting", "Quorrel/Game/TeamSetting", 0);
    t.Field("ControllerType", &TeamSettingScriptable::ControllerType);
    t.Field("TeamName", &TeamSettingScriptable::TeamName);
    t.Field("TeamCharacterStat", &TeamSettingScriptable::TeamCharacterStat);
}

ENGINE_REGISTER_TYPE(TeamSettingScriptable);

}  // namespace Tarrowind::GameSystem::Scriptables
