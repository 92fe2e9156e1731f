#pragma once
#include "Scripts/GameForward.h"

namespace Tarrowind::CharacterSystem::Controllers::Interfaces {

// Who decides for a figure: the human or the computer. The figure owns its controller.
class ICharacterController {
public:
    using ICharacterRole = Roles::Interfaces::ICharacterRole;

    virtual ~ICharacterController() = default;

    // A role has become current (stored, not yet entered). Acts only for the roles it knows.
    virtual void OnEnterRole(ICharacterRole* role) = 0;
    // Once a frame from the figure, before the role's update (a batter's role ticks it again).
    virtual void OnUpdateRole() = 0;
    // After the role's Exit; null when the figure had no role.
    virtual void OnExitRole(ICharacterRole* role) = 0;

protected:
    ICharacterController() = default;
    ICharacterController(const ICharacterController&) = delete;
    ICharacterController& operator=(const ICharacterController&) = delete;
};

}  // namespace Tarrowind::CharacterSystem::Controllers::Interfaces
