#pragma once
#include "Scripts/FieldSystem/Enums/BasementPosition.h"
#include "engine/core/Math.h"

namespace Tarrowind::FieldSystem::Scriptables {

// A base and the point a runner runs to for it (also the point fielders cover and throw to).
struct BaseLocation {
    Enums::BasementPosition positionEnum = Enums::BasementPosition::Home;
    engine::Vector3 worldPosition{0.f, 0.f, 0.f};
};

}  // namespace Tarrowind::FieldSystem::Scriptables
