#pragma once
#include "Scripts/GameForward.h"

namespace Tarrowind::CharacterSystem::Roles::Interfaces {

// What a figure does in the current phase of play. The figure owns its role and drives it.
class ICharacterRole {
public:
    virtual ~ICharacterRole() = default;

    // Takes the figure and sets up (subscriptions, speed, destination); may follow an Exit.
    virtual void Enter(Entities::CharacterEntity* character) = 0;
    virtual void OnUpdate() = 0;
    // Undoes what Enter subscribed.
    virtual void Exit() = 0;

protected:
    ICharacterRole() = default;
    ICharacterRole(const ICharacterRole&) = delete;
    ICharacterRole& operator=(const ICharacterRole&) = delete;
};

}  // namespace Tarrowind::CharacterSystem::Roles::Interfaces
