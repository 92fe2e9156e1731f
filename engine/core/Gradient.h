#pragma once
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct GradientColorKey {
    Color color;
    float time = 0.f;
};
struct GradientAlphaKey {
    float alpha = 1.f;
    float time = 0.f;
};

// Colour over [0, 1] from colour and alpha keys, blended linearly. A new gradient runs from white to
// white, fully opaque.
class Gradient {
public:
    Gradient();
    void SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
    Color Evaluate(float time) const;
    const std::vector<GradientColorKey>& ColorKeys() const { return colors_; }
    const std::vector<GradientAlphaKey>& AlphaKeys() const { return alphas_; }

private:
    std::vector<GradientColorKey> colors_;
    std::vector<GradientAlphaKey> alphas_;
};

}  // namespace engine
