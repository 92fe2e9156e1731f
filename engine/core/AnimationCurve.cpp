/*
 * Keeps keyframes sorted by time and evaluates a cubic Hermite segment between the two keys around
 * the asked time. The constructor and AddKey both keep the order that Evaluate's binary search
 * relies on.
 */
#include "engine/core/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

// Equal times give slope 0 instead of a division by zero. From (0, 0) to (2, 4) the slope is 2,
// and Evaluate(1) gives 0.5 + 2 - 0.5 = 2.
AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    const float slope = t1 == t0 ? 0.f : (v1 - v0) / (t1 - t0);
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) { return Linear(t0, value, t1, value); }

void AnimationCurve::AddKey(const Keyframe& k) {
    // A key with a time already present goes after the existing ones.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), k.time,
                               [](float t, const Keyframe& key) { return t < key.time; });
    keys_.insert(it, k);
}

float AnimationCurve::Evaluate(float t) const {
    if (keys_.empty()) return 0.f;
    // NaN fails every comparison below and would walk past the last key.
    if (std::isnan(t)) return keys_.front().value;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // The time lies strictly between the first and last key here, so both neighbours exist.
    auto hi = std::upper_bound(keys_.begin(), keys_.end(), t, [](float x, const Keyframe& k) { return x < k.time; });
    const Keyframe& b = *hi;
    const Keyframe& a = *(hi - 1);
    const float dt = b.time - a.time;
    if (dt <= 0.f) return b.value;
    const float s = (t - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace engine
