#include "Scripts/CharacterSystem/Controllers/HumanController.h"

namespace Tarrowind::CharacterSystem::Controllers {

HumanController::HumanController(Entities::CharacterEntity* character) : character_(character) {}

void HumanController::OnEnterRole(ICharacterRole*) {}

void HumanController::OnUpdateRole() {}

void HumanController::OnExitRole(ICharacterRole*) {}

}  // namespace Tarrowind::CharacterSystem::Controllers
