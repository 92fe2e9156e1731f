#include "engine/render/SpriteRenderer.h"

#include "engine/core/Reflection.h"

namespace engine {

void SpriteRenderer::Reflect(TypeBuilder<SpriteRenderer>& t) {
    t.Field("color", &SpriteRenderer::color_)
        .Field("flipX", &SpriteRenderer::flipX_)
        .Field("flipY", &SpriteRenderer::flipY_)
        .Field("sortingOrder", &SpriteRenderer::sortingOrder_);
}

ENGINE_REGISTER_TYPE(SpriteRenderer);

}  // namespace engine
