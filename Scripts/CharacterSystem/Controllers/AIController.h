#pragma once

#include "Scripts/CharacterSystem/Controllers/Interfaces/ICharacterController.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::CharacterSystem::Controllers {

// The computer's controller. As batter it tosses and strikes on its own random timing; as fielder
// it decides once, after a short delay, whether to throw to the lead runner's base or keep the
// ball. Its routines run on the figure and never outlive the role or the controller.
class AIController final : public Interfaces::ICharacterController {
public:
    explicit AIController(Entities::CharacterEntity* entity);
    ~AIController() override;

    void OnEnterRole(ICharacterRole* role) override;
    void OnUpdateRole() override;
    void OnExitRole(ICharacterRole* role) override;

    Entities::CharacterEntity* Character() const { return _entity; }

private:
    engine::Routine Coroutine_Batting();
    engine::Routine Coroutine_DecideThrow();
    void StopOnFigure(engine::RoutineHandle& handle);

    // Read by the step every frame: next to the object's start, on the cache line of its type.
    Roles::FielderRole* _fielderRole = nullptr;
    bool _hasDecisionBeenMade = false;
    Entities::CharacterEntity* _entity;
    Roles::BatterRole* _batterRole = nullptr;
    engine::RoutineHandle _battingCoroutine;
    engine::RoutineHandle _fielderCoroutine;
    // The figure, weakly, for stopping routines from the destructor.
    engine::Ref<Entities::CharacterEntity> figure_;
};

}  // namespace Tarrowind::CharacterSystem::Controllers
