/*
 * Keeps a figure standing still: the agent is stopped on entry and released again on exit.
 */
#include "Scripts/CharacterSystem/Roles/OnBaseRole.h"

namespace Tarrowind::CharacterSystem::Roles {

void OnBaseRole::Enter(Entities::CharacterEntity* owner) {
    CharacterRoleBase::Enter(owner);
    SetAgentStopped(true);
}

void OnBaseRole::Exit() { SetAgentStopped(false); }

}  // namespace Tarrowind::CharacterSystem::Roles
