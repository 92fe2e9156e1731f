#pragma once
#include "Scripts/CharacterSystem/Controllers/Interfaces/ICharacterController.h"

namespace Tarrowind::CharacterSystem::Entities {
class CharacterEntity;
}

namespace Tarrowind::CharacterSystem::Controllers {

// Drives a figure for the computer (timed batting, throw decisions).
// For now it only holds its figure; its decisions come later.
class AIController final : public Interfaces::ICharacterController {
public:
    explicit AIController(Entities::CharacterEntity* character);

    void OnEnterRole(ICharacterRole* role) override;
    void OnUpdateRole() override;
    void OnExitRole(ICharacterRole* role) override;

    Entities::CharacterEntity* Character() const { return character_; }

private:
    Entities::CharacterEntity* character_;
};

}  // namespace Tarrowind::CharacterSystem::Controllers
