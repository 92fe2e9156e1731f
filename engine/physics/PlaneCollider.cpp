/*
 * Registers the endless plane with reflection, adding no fields of its own.
 */
#include "engine/physics/PlaneCollider.h"

#include "engine/core/Reflection.h"

namespace engine {

void PlaneCollider::Reflect(TypeBuilder<PlaneCollider>& t) { t.Inherit<Collider>(); }

ENGINE_REGISTER_TYPE(PlaneCollider);

}  // namespace engine
