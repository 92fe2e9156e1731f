/*
 * Describes a character's data to the engine so that it can be edited as an asset. Each speed,
 * strength and radius carries a slider range, a positive mark and one shared pair of limits, 0 to
 * 1000. The slider is the narrower of the two spans, so a number can lie past it and still be
 * within the limits.
 */
#include "Scripts/CharacterSystem/Scriptables/CharacterStatsScriptable.h"

#include "engine/animation/AnimatorController.h"
#include "engine/core/Reflection.h"
#include "engine/render/SpriteLibrary.h"

namespace Tarrowind::CharacterSystem::Scriptables {

void CharacterStatsScriptable::Reflect(engine::TypeBuilder<CharacterStatsScriptable>& t) {
    using P = std::pair<float, float>;
    // Far past any figure's numbers, short of what leaves the ball or the figures unable to settle.
    const std::pair<double, double> sane{0.0, 1000.0};
    t.CreateAssetMenu("CharacterStats", "Quorrel/Character/CharacterStats", 0);
    t.Field("characterName", &CharacterStatsScriptable::characterName, {.header = "Basic Info"});
    t.Field("runningToBaseSpeed", &CharacterStatsScriptable::runningToBaseSpeed, {.header = "Gameplay Stats", .range = P{1.f, 100.f}, .positive = true, .limits = sane});
    t.Field("runningFieldSpeed", &CharacterStatsScriptable::runningFieldSpeed, {.range = P{1.f, 100.f}, .positive = true, .limits = sane});
    t.Field("runningToPositionsMin", &CharacterStatsScriptable::runningToPositionsMin, {.range = P{1.f, 100.f}, .positive = true, .limits = sane});
    t.Field("runningToPositionsMax", &CharacterStatsScriptable::runningToPositionsMax, {.range = P{1.f, 100.f}, .positive = true, .limits = sane});
    // The slider tops differ by field while the limits do not: a batting power of 50 is past this
    // slider's 30 but well inside 1000.
    t.Field("battingPower", &CharacterStatsScriptable::battingPower, {.range = P{1.f, 30.f}, .positive = true, .limits = sane});
    t.Field("throwingStrength", &CharacterStatsScriptable::throwingStrength, {.range = P{1.f, 200.f}, .positive = true, .limits = sane});
    t.Field("catchRadius", &CharacterStatsScriptable::catchRadius, {.range = P{1.f, 30.f}, .positive = true, .limits = sane});
    t.Field("sprite", &CharacterStatsScriptable::sprite, {.header = "Visuals"});
    // Marked required, unlike the sprite, so code that reads the sprite has to allow for null.
    t.Field("animatorController", &CharacterStatsScriptable::animatorController, {.required = true});
}

ENGINE_REGISTER_TYPE(CharacterStatsScriptable);

}  // namespace Tarrowind::CharacterSystem::Scriptables
