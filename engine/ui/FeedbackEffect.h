#pragma once
// One timed effect of a feedback player, as a scene file writes it:
//   {"effect": "ScalePunch", "target": {"object": "Path"}, "delay": 0, "duration": 0.3, "punch": [0.2, 0.2, 0]}
//   {"effect": "ColorFlash", "target": ..., "color": [1, 1, 1, 1]}
//   {"effect": "Fade", "target": ..., "alpha": 1}
// The effect runs from `delay` to `delay + duration` seconds of game time after Play.
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/ui/FeedbackEffectKind.h"

namespace engine {

class GameObject;

struct FeedbackEffect {
    FeedbackEffectKind kind = FeedbackEffectKind::ScalePunch;
    Ref<GameObject> target;
    float delay = 0.f;
    float duration = 0.25f;
    Vector3 punch{0.2f, 0.2f, 0.f};
    Color color = Color::White();
    float alpha = 1.f;

    float end() const { return delay + duration; }
};

template <>
struct FieldCodec<FeedbackEffect> {
    static const char* TypeName() { return "FeedbackEffect"; }
    static void Read(FeedbackEffect& v, const Json& j, LoadContext& ctx);
    static Json Write(const FeedbackEffect& v);
};

}  // namespace engine
