#pragma once
#include "Scripts/FieldSystem/Enums/BasementPosition.h"
#include "engine/core/Object.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::GameSystem::Scriptables {

// A runner of the current play and the base he is running to. The runner is a weak reference:
// once his figure is destroyed it equals an empty one. Making one from a figure pointer needs
// the figure's full type (CharacterEntity.h).
struct RunnerState {
    engine::Ref<CharacterSystem::Entities::CharacterEntity> runner;
    FieldSystem::Enums::BasementPosition targetBase = FieldSystem::Enums::BasementPosition::Home;
};

}  // namespace Tarrowind::GameSystem::Scriptables
