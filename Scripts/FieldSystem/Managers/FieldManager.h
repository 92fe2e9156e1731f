#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::FieldSystem::Managers {

// Carries the field's marked points into the field layout when the match scene is created, before
// any first-frame hook reads them. The points are taken once.
class FieldManager : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<FieldManager>& t);

    void Awake() override;

    engine::Transform* BenchPoint() const { return benchPoint.get(); }

private:
    // False, with an error logged, when a marker, spot or the bench point is missing.
    bool CheckSceneReferences() const;

    Scriptables::FieldLayoutScriptable* fieldLayout = nullptr;
    std::vector<engine::Ref<BasementView>> basements;
    engine::Ref<engine::Transform> benchPoint;
    std::vector<engine::Ref<engine::Transform>> defensivePositions;
};

}  // namespace Tarrowind::FieldSystem::Managers
