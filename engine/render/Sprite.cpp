/*
 * Makes sprites through a factory that checks the texture and rect before constructing; the
 * constructor itself stores what it is given unchecked.
 */
#include "engine/render/Sprite.h"

#include <fmt/format.h>

#include "engine/core/Debug.h"

namespace engine {

Sprite::Sprite(std::shared_ptr<Texture2D> texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit)
    : texture_(std::move(texture)), rect_(rect), normalizedPivot_(pivot), pixelsPerUnit_(pixelsPerUnit) {}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, const Rect& rect, const Vector2& pivot,
                                       float pixelsPerUnit) {
    if (!texture) {
        Debug::LogError("Sprite.Create: no texture");
        return nullptr;
    }
    // Edges may touch the texture's: at x 32 in a 64 pixel wide texture, width 32 passes and 33
    // fails. A NaN fails its comparison and is refused too.
    const bool inside = rect.width > 0.f && rect.height > 0.f && rect.x >= 0.f && rect.y >= 0.f &&
                        rect.x + rect.width <= static_cast<float>(texture->width()) &&
                        rect.y + rect.height <= static_cast<float>(texture->height());
    if (!inside) {
        Debug::LogError(fmt::format("Sprite.Create: rect ({}, {}, {}, {}) is not inside the {}x{} texture", rect.x,
                                    rect.y, rect.width, rect.height, texture->width(), texture->height()));
        return nullptr;
    }
    // Written as a negation so that NaN, like zero and negative values, falls back to 100.
    if (!(pixelsPerUnit > 0.f)) pixelsPerUnit = 100.f;
    return std::make_shared<Sprite>(std::move(texture), rect, pivot, pixelsPerUnit);
}

}  // namespace engine
