#pragma once
#include "Scripts/CharacterSystem/Roles/Interfaces/ICharacterRole.h"
#include "engine/core/Math.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::CharacterSystem::Roles {

// Base of the five roles: keeps the figure that entered it and gives the agent its base speed.
// A role starts on a cache line, so that its figure's update reads it on one.
class alignas(64) CharacterRoleBase : public Interfaces::ICharacterRole {
public:
    void Enter(Entities::CharacterEntity* owner) override;
    void OnUpdate() override = 0;
    void Exit() override {}

protected:
    CharacterRoleBase() = default;

    // The figure's agent; the roles skip agent steps when a figure has none.
    engine::PathAgent* Agent() const;
    void SetAgentStopped(bool stopped) const;
    void SetAgentSpeed(float metresPerSecond) const;
    // No pending path and a remaining distance strictly below `distance`.
    bool AgentWithin(float distance) const;
    // False, with an error naming the skipped step, when the figure has no controller; a per-frame
    // use reports it once per entry.
    bool CheckController(const char* use, bool oncePerEntry = false);

    Entities::CharacterEntity* Entity = nullptr;
    engine::Transform* ParentTransform = nullptr;

private:
    bool reportedNoController_ = false;
};

}  // namespace Tarrowind::CharacterSystem::Roles
