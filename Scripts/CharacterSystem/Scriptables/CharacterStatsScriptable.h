#pragma once
#include <memory>
#include <string>

#include "engine/core/ScriptableObject.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::CharacterSystem::Scriptables {

// One selectable character's numbers, shared by every figure of the team that plays him.
// The ranges are the inspector's slider bounds; nothing clamps at run time.
class CharacterStatsScriptable : public engine::ScriptableObject {
public:
    static void Reflect(engine::TypeBuilder<CharacterStatsScriptable>& t);

    std::string characterName = "New Player";
    float runningToBaseSpeed = 5.f;
    float runningFieldSpeed = 5.f;
    float runningToPositionsMin = 5.f;
    float runningToPositionsMax = 5.f;
    float battingPower = 5.f;
    float throwingStrength = 5.f;
    float catchRadius = 5.f;

    // Set in the asset only; nothing writes them at run time.
    const std::shared_ptr<engine::Sprite>& Sprite() const { return sprite; }
    engine::AnimatorController* AnimatorController() const { return animatorController; }

private:
    std::shared_ptr<engine::Sprite> sprite;
    engine::AnimatorController* animatorController = nullptr;
};

}  // namespace Tarrowind::CharacterSystem::Scriptables
