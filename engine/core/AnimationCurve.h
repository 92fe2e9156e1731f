#pragma once
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0.f;
    float value = 0.f;
    float inTangent = 0.f;
    float outTangent = 0.f;
};

// Cubic Hermite curve over its keys; clamped to the first and last key outside their range.
class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);
    // Straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float value);

    // NaN gives the first key's value.
    float Evaluate(float time) const;
    const std::vector<Keyframe>& Keys() const { return keys_; }
    void AddKey(const Keyframe& k);

private:
    std::vector<Keyframe> keys_;
};

}  // namespace engine
