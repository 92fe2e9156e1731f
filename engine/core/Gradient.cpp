/*
 * Keeps colour and alpha keys as two time-sorted lists and samples each on its own, so their key
 * times need not match.
 */
#include "engine/core/Gradient.h"

#include <algorithm>

namespace engine {

Gradient::Gradient() { SetKeys({{Color::White(), 0.f}, {Color::White(), 1.f}}, {{1.f, 0.f}, {1.f, 1.f}}); }

void Gradient::SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
    // Blend needs ascending times. Stable sorting keeps keys of equal time in the given order, so
    // two inner keys at 0.5 make a hard step: the first applies at 0.5, the second just after.
    std::stable_sort(colors.begin(), colors.end(), [](auto& a, auto& b) { return a.time < b.time; });
    std::stable_sort(alphas.begin(), alphas.end(), [](auto& a, auto& b) { return a.time < b.time; });
    colors_ = std::move(colors);
    alphas_ = std::move(alphas);
}

template <class K, class V, class Get>
static V Blend(const std::vector<K>& keys, float t, V fallback, Get get) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const float span = keys[i].time - keys[i - 1].time;
            // Keys at 0.2 and 0.6 with t = 0.3 give s = 0.25, a quarter of the later key.
            const float s = span <= 0.f ? 1.f : (t - keys[i - 1].time) / span;
            return get(keys[i - 1]) * (1.f - s) + get(keys[i]) * s;
        }
    }
    // A NaN t fails every comparison above and ends here.
    return get(keys.back());
}

Color Gradient::Evaluate(float t) const {
    const Vector3 rgb = Blend(colors_, t, Vector3(1.f), [](const GradientColorKey& k) {
        return Vector3(k.color.r, k.color.g, k.color.b);
    });
    const float a = Blend(alphas_, t, 1.f, [](const GradientAlphaKey& k) { return k.alpha; });
    return {rgb.x, rgb.y, rgb.z, a};
}

}  // namespace engine
