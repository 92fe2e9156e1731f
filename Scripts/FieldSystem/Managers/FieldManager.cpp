/*
 * Copies the scene's base markers, defensive spots and bench point into the shared layout asset,
 * once, in Awake. The references are checked first, then bases, spots and bench point are handed
 * over in that order, and a failed check or a refused base list stops the rest. Only plain points
 * are copied, so moving a marker later does not change the layout.
 */
#include "Scripts/FieldSystem/Managers/FieldManager.h"

#include <fmt/format.h>

#include <string>

#include "Scripts/FieldSystem/BasementView.h"
#include "Scripts/FieldSystem/Scriptables/FieldLayoutScriptable.h"
#include "engine/core/Debug.h"
#include "engine/core/Reflection.h"

namespace Tarrowind::FieldSystem::Managers {

void FieldManager::Reflect(engine::TypeBuilder<FieldManager>& t) {
    t.Field("fieldLayout", &FieldManager::fieldLayout, {.header = "Data Asset to Populate"});
    t.Field("basements", &FieldManager::basements, {.header = "Basement Settings", .required = true});
    t.Field("benchPoint", &FieldManager::benchPoint, {.header = "Attacking Settings", .required = true});
    t.Field("defensivePositions", &FieldManager::defensivePositions, {.header = "Defensive Settings", .required = true});
}

// Stops at the first gap, so one run reports one missing reference. Empty lists pass.
bool FieldManager::CheckSceneReferences() const {
    // Checked before anything is registered, so a broken scene never leaves a half-filled layout.
    for (std::size_t i = 0; i < basements.size(); ++i) {
        if (!basements[i]) {
            engine::Debug::LogError(fmt::format("FieldManager '{}': basements[{}] no está asignado.", name(), i));
            return false;
        }
    }
    for (std::size_t i = 0; i < defensivePositions.size(); ++i) {
        if (!defensivePositions[i]) {
            engine::Debug::LogError(fmt::format("FieldManager '{}': defensivePositions[{}] no está asignado.", name(), i));
            return false;
        }
    }
    if (!benchPoint) {
        engine::Debug::LogError(fmt::format("FieldManager '{}': benchPoint no está asignado.", name()));
        return false;
    }
    return true;
}

void FieldManager::Awake() {
    if (!engine::IsPresent(fieldLayout)) {
        engine::Debug::LogError("FieldLayoutSO no está asignado en el FieldManager. La IA no funcionará.");
        return;
    }
    if (!CheckSceneReferences()) return;

    std::vector<Scriptables::BaseLocation> bases;
    bases.reserve(basements.size());
    // CheckSceneReferences has already ruled out empty markers, so each is read without a test.
    for (const auto& marker : basements) bases.push_back({marker->BaseIndex(), marker->GetRunnerTargetPosition()});
    std::string error;
    // A base listed twice ends Awake here, and the layout's spots and bench point stay as they
    // were.
    if (!fieldLayout->RegisterBases(bases, &error)) {
        engine::Debug::LogError(fmt::format("FieldManager '{}': {}", name(), error));
        return;
    }

    std::vector<engine::Vector3> spots;
    spots.reserve(defensivePositions.size());
    // Order matters: the place in this list is the index GetDefensivePosition takes.
    for (const auto& spot : defensivePositions) spots.push_back(spot->position());
    fieldLayout->RegisterDefensivePositions(spots);

    fieldLayout->RegisterBenchPoint(benchPoint->position());
}

ENGINE_REGISTER_TYPE(FieldManager);

}  // namespace Tarrowind::FieldSystem::Managers
