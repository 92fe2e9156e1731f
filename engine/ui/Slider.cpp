#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

float Slider::Clamped(float v) const {
    if (std::isnan(v)) return minValue_;
    // A maximum below the minimum counts as the minimum.
    return std::clamp(v, minValue_, std::max(minValue_, maxValue_));
}

float Slider::normalizedValue() const {
    const float span = maxValue_ - minValue_;
    return span > 0.f ? (value_ - minValue_) / span : 0.f;
}

void Slider::SetMinValue(float v) {
    minValue_ = v;
    value_ = Clamped(value_);
}
void Slider::SetMaxValue(float v) {
    maxValue_ = v;
    value_ = Clamped(value_);
}
void Slider::SetValue(float v) { value_ = Clamped(v); }

void Slider::Awake() {
    value_ = Clamped(value_);  // scene data may hold a value outside the range
    if (!gameObject()->GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

ENGINE_REGISTER_TYPE(Slider);

}  // namespace engine
