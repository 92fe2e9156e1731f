#pragma once
// Draws a sprite on its object's plane. Turning the component off hides it.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Sprite;
template <class T>
class TypeBuilder;

class SpriteRenderer final : public Component {
public:
    static void Reflect(TypeBuilder<SpriteRenderer>& t);

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
    Color color() const { return color_; }
    void SetColor(const Color& c) { color_ = c; }
    bool flipX() const { return flipX_; }
    void SetFlipX(bool v) { flipX_ = v; }
    bool flipY() const { return flipY_; }
    void SetFlipY(bool v) { flipY_ = v; }
    // Drawn after lower orders.
    int sortingOrder() const { return sortingOrder_; }

private:
    std::shared_ptr<Sprite> sprite_;
    Color color_ = Color::White();
    bool flipX_ = false;
    bool flipY_ = false;
    int sortingOrder_ = 0;
};

}  // namespace engine
