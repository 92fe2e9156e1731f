/*
 * Exposes the active flag to reflection and lets SetActive bump the version only when the flag
 * really changes.
 */
#include "engine/render/graph/RendererFeature.h"

#include "engine/core/Reflection.h"

namespace engine {

void RendererFeature::Reflect(TypeBuilder<RendererFeature>& t) { t.Field("isActive", &RendererFeature::isActive_); }

void RendererFeature::SetActive(bool active) {
    if (active == isActive_) return;
    isActive_ = active;
    SetDirty();
}

ENGINE_REGISTER_TYPE(RendererFeature);

}  // namespace engine
