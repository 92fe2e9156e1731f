#pragma once
#include "Scripts/CharacterSystem/Roles/CharacterRoleBase.h"
#include "engine/core/Math.h"

namespace Tarrowind::CharacterSystem::Roles {

// Off the field: placed on the bench point at once.
class OnBenchRole final : public CharacterRoleBase {
public:
    explicit OnBenchRole(engine::Vector3 benchPosition) : _benchPosition(benchPosition) {}

    void Enter(Entities::CharacterEntity* owner) override;
    void OnUpdate() override {}
    void Exit() override;

private:
    engine::Vector3 _benchPosition;
};

}  // namespace Tarrowind::CharacterSystem::Roles
