#include "Scripts/CharacterSystem/Controllers/AIController.h"

namespace Tarrowind::CharacterSystem::Controllers {

AIController::AIController(Entities::CharacterEntity* character) : character_(character) {}

void AIController::OnEnterRole(ICharacterRole*) {}

void AIController::OnUpdateRole() {}

void AIController::OnExitRole(ICharacterRole*) {}

}  // namespace Tarrowind::CharacterSystem::Controllers
