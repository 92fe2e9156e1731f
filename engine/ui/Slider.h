#pragma once
// A horizontal value bar between a minimum and a maximum; the value is always kept inside them.
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace engine {

class Slider : public Component {
public:
    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    float value() const { return value_; }
    // 0 at the minimum, 1 at the maximum (0 when both are equal).
    float normalizedValue() const;

    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetValue(float v);

    void Awake() override;

    static void Reflect(TypeBuilder<Slider>& t) {
        t.Field("minValue", &Slider::minValue_).Field("maxValue", &Slider::maxValue_).Field("value", &Slider::value_);
    }

private:
    float Clamped(float v) const;

    float minValue_ = 0.f;
    float maxValue_ = 1.f;
    float value_ = 0.f;
};

}  // namespace engine
