/*
 * Sends a figure to one base and announces the arrival once per entry. SetTarget only stores the
 * destination, so it has to come before Enter, which issues the move; without it the figure would
 * be sent to the default target, home at the world origin. OnUpdate then polls the distance until
 * the arrival step runs, which at other bases ends by handing the figure an OnBaseRole.
 */
#include "Scripts/CharacterSystem/Roles/RunnerRole.h"

#include <memory>

#include <fmt/format.h>

#include "Scripts/CharacterSystem/Entities/CharacterEntity.h"
#include "Scripts/CharacterSystem/Roles/OnBaseRole.h"
#include "Scripts/CharacterSystem/Scriptables/CharacterStatsScriptable.h"
#include "Scripts/GameSystem/Scriptables/RunnerArrivalSignalScriptable.h"
#include "engine/core/Debug.h"
#include "engine/core/Reflection.h"

namespace Tarrowind::CharacterSystem::Roles {

namespace {
constexpr float kArrivalDistance = 0.5f;
}

void RunnerRole::SetTarget(BasementPosition targetBase, engine::Vector3 targetPosition) {
    _targetBaseEnum = targetBase;
    _targetBasePosition = targetPosition;
}

void RunnerRole::Enter(Entities::CharacterEntity* owner) {
    CharacterRoleBase::Enter(owner);
    _isArriving = false;
    SetAgentStopped(false);
    if (Entity->Stats()) SetAgentSpeed(Entity->Stats()->runningToBaseSpeed);
    Entity->MoveTo(_targetBasePosition);
}

void RunnerRole::OnUpdate() {
    if (!Entity || _isArriving || !AgentWithin(kArrivalDistance)) return;
    // Set before the raise, so that neither a later update nor one reached from inside the
    // listener can announce the arrival twice.
    _isArriving = true;
    ArrivedAtBase();
}

void RunnerRole::ArrivedAtBase() {
    // The listener may bench this runner inside the raise (a run at home); this role is then
    // retired but still alive, and finishes on its figure and its own fields.
    if (GameSystem::Scriptables::RunnerArrivalSignalScriptable* arrival = Entity->RunnerArrivalSignal())
        arrival->Raise(Entity, _targetBaseEnum);
    SetAgentStopped(true);
    const std::string base = engine::EnumName(_targetBaseEnum);
    engine::Debug::Log(fmt::format("El corredor {0} tiene que ir a la base {1}", Entity->name(), base));
    // At home the listener may already have given the figure another role, which a SetRole here
    // would replace.
    if (_targetBaseEnum == BasementPosition::Home) return;
    engine::Debug::Log(fmt::format("Se ejecuto un nuevo OnBaseRole hacia {0}", base));
    Entity->SetRole(std::make_unique<OnBaseRole>(_targetBaseEnum));
}

void RunnerRole::Exit() { SetAgentStopped(true); }

}  // namespace Tarrowind::CharacterSystem::Roles
