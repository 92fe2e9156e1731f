#pragma once
#include "Scripts/CharacterSystem/Roles/CharacterRoleBase.h"
#include "Scripts/FieldSystem/Enums/BasementPosition.h"

namespace Tarrowind::CharacterSystem::Roles {

// Stands on a base until the next hit sends him on.
class OnBaseRole final : public CharacterRoleBase {
public:
    using BasementPosition = FieldSystem::Enums::BasementPosition;

    explicit OnBaseRole(BasementPosition currentBase) : _currentBase(currentBase) {}

    void Enter(Entities::CharacterEntity* owner) override;
    void OnUpdate() override {}
    void Exit() override;

private:
    [[maybe_unused]] BasementPosition _currentBase;
};

}  // namespace Tarrowind::CharacterSystem::Roles
