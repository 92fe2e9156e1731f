#pragma once
#include "Scripts/CharacterSystem/Roles/CharacterRoleBase.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace Tarrowind::CharacterSystem::Roles {

// Walks to the plate, has the ball handed over, tosses it and swings; the swing clip's event
// strikes the ball with the batting power times the aim's multiplier.
class BatterRole final : public CharacterRoleBase {
public:
    explicit BatterRole(engine::Vector3 spawnPosition);
    ~BatterRole() override;

    void Enter(Entities::CharacterEntity* owner) override;
    void OnUpdate() override;
    void Exit() override;

    bool IsInBatPosition() const { return isInBatPosition_; }
    void PerformToss();
    void PerformHit(engine::Vector2 hitDirection);
    // Heard on the figure's OnHitTriggered while the role is current.
    void NotifyHit();

private:
    void ReadyToBat();
    void Unsubscribe();

    engine::Vector3 _targetPosition;
    engine::Vector2 _hitDirection{0.f, 0.f};
    bool isInBatPosition_ = false;
    // The figure whose relay holds NotifyHit; a Ref, since a retired role may outlive it.
    engine::Ref<Entities::CharacterEntity> subscribedTo_;
};

}  // namespace Tarrowind::CharacterSystem::Roles
