#pragma once
// A rectangle of a texture with a pivot, as drawn by images and sprite renderers.
#include <memory>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Texture2D.h"
#include "engine/core/Rect.h"

namespace engine {

class Sprite : public Object {
public:
    // `rect` in texture pixels; `pivot` relative to the rect (0.5, 0.5 is its centre). Null, with
    // an error logged, when there is no texture or the rect is empty or leaves the texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, const Rect& rect, const Vector2& pivot,
                                          float pixelsPerUnit = 100.f);

    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    const Rect& rect() const { return rect_; }
    // Pivot in pixels from the rect's lower-left corner.
    Vector2 pivot() const { return {rect_.width * normalizedPivot_.x, rect_.height * normalizedPivot_.y}; }
    const Vector2& normalizedPivot() const { return normalizedPivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }

    Sprite(std::shared_ptr<Texture2D> texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit);

private:
    std::shared_ptr<Texture2D> texture_;
    Rect rect_;
    Vector2 normalizedPivot_;
    float pixelsPerUnit_;
};

}  // namespace engine
