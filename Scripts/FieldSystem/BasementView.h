#pragma once
#include "Scripts/FieldSystem/Enums/BasementPosition.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "Scripts/GameForward.h"

namespace Tarrowind::FieldSystem {

// Marks one base in the match scene. Its point is the throw anchor's when that is set and still
// there, else the marker's own.
class BasementView : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<BasementView>& t);

    Enums::BasementPosition BaseIndex() const { return baseIndex; }
    // World point, read at each call.
    engine::Vector3 GetRunnerTargetPosition() const;
    void OnDrawGizmos(engine::Gizmos& gizmos) override;

private:
    Enums::BasementPosition baseIndex = Enums::BasementPosition::Home;
    engine::Ref<engine::Transform> throwAnchor;
    engine::Color gizmoColor{0.f, 0.8f, 1.f, 0.25f};
    float gizmoRadius = 0.25f;
};

}  // namespace Tarrowind::FieldSystem
