#pragma once

#include "Scripts/CharacterSystem/Controllers/Interfaces/ICharacterController.h"
#include "Scripts/CharacterSystem/Roles/FielderRole.h"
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

    // Whether the frame step does anything for this fielder role (or none) and decision flag: only
    // for a fielder holding the ball before the decision.
    static bool StepActs(const Roles::FielderRole* fielder, bool decided) {
        return fielder && fielder->CurrentState() == Roles::FielderState::HasBall && !decided;
    }
    // Hands the figure what StepActs looks at, when this is the figure's controller: the figure
    // then calls the frame step only when it acts, and need not read the controller otherwise.
    void ShowFigure() const;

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
