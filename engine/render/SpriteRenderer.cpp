/*
 * Binds the sprite, colour, flips and sorting order to the names reflection uses for them, and
 * registers the component type through the engine's registration macro.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Reflection.h"
#include "engine/render/SpriteLibrary.h"

namespace engine {

void SpriteRenderer::Reflect(TypeBuilder<SpriteRenderer>& t) {
    t.Field("sprite", &SpriteRenderer::sprite_)
        .Field("color", &SpriteRenderer::color_)
        .Field("flipX", &SpriteRenderer::flipX_)
        .Field("flipY", &SpriteRenderer::flipY_)
        .Field("sortingOrder", &SpriteRenderer::sortingOrder_);
}

ENGINE_REGISTER_TYPE(SpriteRenderer);

}  // namespace engine
