#pragma once
#include "Scripts/CharacterSystem/Roles/CharacterRoleBase.h"
#include "Scripts/FieldSystem/Enums/BasementPosition.h"
#include "engine/core/Math.h"

namespace Tarrowind::CharacterSystem::Roles {

// Runs to one base, announces the arrival once, and takes that base (or, at home, stands where
// the arrival's listener sent him).
class RunnerRole final : public CharacterRoleBase {
public:
    using BasementPosition = FieldSystem::Enums::BasementPosition;

    RunnerRole() = default;

    void SetTarget(BasementPosition targetBase, engine::Vector3 targetPosition);

    void Enter(Entities::CharacterEntity* owner) override;
    void OnUpdate() override;
    void Exit() override;

private:
    void ArrivedAtBase();

    BasementPosition _targetBaseEnum = BasementPosition::Home;
    engine::Vector3 _targetBasePosition{0.f, 0.f, 0.f};
    bool _isArriving = false;
};

}  // namespace Tarrowind::CharacterSystem::Roles
