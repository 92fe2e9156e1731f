/*
 * Gets one figure ready to bat when the scene starts: the injector prepares it for the team, then
 * it receives the team's controller type and a batter role at the home point. All of it happens
 * once, in Start.
 */
#include "Scripts/Utils/BattingPractice.h"

#include <memory>

#include "Scripts/CharacterSystem/Entities/CharacterEntity.h"
#include "Scripts/CharacterSystem/Entities/CharactersInjector.h"
#include "Scripts/CharacterSystem/Roles/BatterRole.h"
#include "Scripts/GameSystem/Scriptables/TeamSettingScriptable.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

namespace Tarrowind::Utils {

void BattingPractice::Reflect(engine::TypeBuilder<BattingPractice>& t) {
    t.Field("batter", &BattingPractice::batter, {.required = true})
        .Field("injector", &BattingPractice::injector, {.required = true})
        .Field("team", &BattingPractice::team, {.required = true})
        .Field("homePoint", &BattingPractice::homePoint, {.required = true});
}

void BattingPractice::Start() {
    auto* figure = batter.get();
    // Checked before the first call, so a missing reference leaves the figure untouched instead of
    // half prepared.
    if (!figure || !injector || !team || !homePoint) return;  // the loader refuses such a scene
    injector->PrepareCharacters({batter}, team);
    figure->SetController(team->ControllerType);
    // The role is handed over as a unique_ptr; this component keeps no hold on it.
    figure->SetRole(std::make_unique<CharacterSystem::Roles::BatterRole>(homePoint->position()));
}

ENGINE_REGISTER_TYPE(BattingPractice);

}  // namespace Tarrowind::Utils
