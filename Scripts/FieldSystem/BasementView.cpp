/*
 * Supplies the world point that stands for a base, used both as the runners' target and for the
 * gizmo sphere.
 */
#include "Scripts/FieldSystem/BasementView.h"

#include "engine/core/Reflection.h"
#include "engine/render/Gizmos.h"

namespace Tarrowind::FieldSystem {

void BasementView::Reflect(engine::TypeBuilder<BasementView>& t) {
    t.Field("baseIndex", &BasementView::baseIndex, {.header = "Identidad de la base"});
    t.Field("throwAnchor", &BasementView::throwAnchor, {.header = "Destino de lanzamiento"});
    t.Field("gizmoColor", &BasementView::gizmoColor, {.header = "Opcional: Depuración"});
    t.Field("gizmoRadius", &BasementView::gizmoRadius);
}

engine::Vector3 BasementView::GetRunnerTargetPosition() const {
    // A set anchor wins over the base's own place; it is read on every call, so a moved anchor
    // counts at once.
    if (engine::Transform* anchor = throwAnchor.get()) return anchor->position();
    return transform()->position();
}

void BasementView::OnDrawGizmos(engine::Gizmos& gizmos) {
    gizmos.color = gizmoColor;
    // Uses the same getter as the runners' target, so the sphere shows whichever point is in
    // effect.
    gizmos.DrawSphere(GetRunnerTargetPosition(), gizmoRadius);
}

ENGINE_REGISTER_TYPE(BasementView);

}  // namespace Tarrowind::FieldSystem
