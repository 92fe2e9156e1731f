/*
 * Gives the roles null-tolerant access to their figure's path agent and a shared check for a
 * missing controller.
 */
#include "Scripts/CharacterSystem/Roles/CharacterRoleBase.h"

#include <fmt/format.h>

#include "Scripts/CharacterSystem/Entities/CharacterEntity.h"
#include "Scripts/CharacterSystem/Entities/ClassName.h"
#include "Scripts/CharacterSystem/Scriptables/CharacterStatsScriptable.h"
#include "engine/core/Debug.h"
#include "engine/navigation/PathAgent.h"

namespace Tarrowind::CharacterSystem::Roles {

void CharacterRoleBase::Enter(Entities::CharacterEntity* owner) {
    Entity = owner;
    ParentTransform = owner ? owner->transform() : nullptr;
    reportedNoController_ = false;
    // A derived role that wants another pace must set it after calling this Enter, or this line
    // overwrites it.
    if (owner && owner->Stats()) SetAgentSpeed(owner->Stats()->runningToBaseSpeed);
}

engine::PathAgent* CharacterRoleBase::Agent() const { return Entity ? Entity->PathAgent() : nullptr; }

void CharacterRoleBase::SetAgentStopped(bool stopped) const {
    if (engine::PathAgent* agent = Agent()) agent->SetIsStopped(stopped);
}

void CharacterRoleBase::SetAgentSpeed(float metresPerSecond) const {
    if (engine::PathAgent* agent = Agent()) agent->SetSpeed(metresPerSecond);
}

bool CharacterRoleBase::AgentWithin(float distance) const {
    engine::PathAgent* agent = Agent();
    // A figure without an agent never counts as arrived, and a distance read while a path is
    // pending is not used.
    return agent && !agent->pathPending() && agent->remainingDistance() < distance;
}

bool CharacterRoleBase::CheckController(const char* use, bool oncePerEntry) {
    if (Entity && Entity->Controller()) return true;
    // A per-frame use logs on the first call without a controller, then stays quiet until Enter
    // clears the flag; a one-off use logs on every call and leaves the flag alone.
    if (!oncePerEntry || !reportedNoController_) {
        if (oncePerEntry) reportedNoController_ = true;
        engine::Debug::LogError(fmt::format("{0}: {1} sin controlador; {2} se omite.", Entity ? Entity->name() : "?",
                                            Entities::ClassName(*this), use));
    }
    return false;
}

}  // namespace Tarrowind::CharacterSystem::Roles
