/*
 * Paints two small textures in code on the first request and keeps each in a function-local
 * static, so later calls return the same pointer and the caller must not free it.
 */
#include "engine/render/BuiltinTextures.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/render/Texture2D.h"

namespace engine {

const Texture2D* BuiltinTextures::Disc() {
    static std::shared_ptr<Texture2D> t = [] {
        auto tex = std::make_shared<Texture2D>(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const float dx = (x + 0.5f) / 32.f - 1.f, dy = (y + 0.5f) / 32.f - 1.f;
                // Opaque out to 5/6 of the radius, then a linear fade to the rim: distance 0.9
                // gives 0.1 * 6 = 0.6.
                const float a = std::clamp((1.f - std::sqrt(dx * dx + dy * dy)) * 6.f, 0.f, 1.f);
                tex->SetPixel(x, y, Color(1, 1, 1, a));
            }
        tex->Apply();
        return tex;
    }();
    return t.get();
}

const Texture2D* BuiltinTextures::Magenta() {
    static std::shared_ptr<Texture2D> t = [] {
        auto tex = std::make_shared<Texture2D>(2, 2);
        tex->SetPixels(Color(1, 0, 1, 1));
        tex->Apply();
        return tex;
    }();
    return t.get();
}

}  // namespace engine
