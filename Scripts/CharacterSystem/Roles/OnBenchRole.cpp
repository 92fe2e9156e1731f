/*
 * Sets the figure down at the bench point outright, then releases its agent and orders a move to
 * that same point, so place and order agree.
 */
#include "Scripts/CharacterSystem/Roles/OnBenchRole.h"

#include "Scripts/CharacterSystem/Entities/CharacterEntity.h"
#include "engine/core/Transform.h"

namespace Tarrowind::CharacterSystem::Roles {

void OnBenchRole::Enter(Entities::CharacterEntity* owner) {
    CharacterRoleBase::Enter(owner);
    ParentTransform->SetPosition(_benchPosition);
    SetAgentStopped(false);
    Entity->MoveTo(_benchPosition);
}

void OnBenchRole::Exit() { SetAgentStopped(false); }

}  // namespace Tarrowind::CharacterSystem::Roles
