/*
 * Reads one feedback effect from scene JSON with strict checks, and writes its values out as JSON.
 * Reading checks the shape and the two required keys first, hands each key to the codec of its
 * field, then checks the finished values. The caller's effect is assigned only at the end, so a
 * failed read leaves it as it was.
 */
#include "engine/ui/FeedbackEffect.h"

#include <fmt/format.h>

namespace engine {

ENGINE_REGISTER_ENUM(FeedbackEffectKind, "ScalePunch", "ColorFlash", "Fade");

void FieldCodec<FeedbackEffect>::Read(FeedbackEffect& v, const Json& j, LoadContext& ctx) {
    if (!j.is_object()) detail::ThrowType(j, "an effect {\"effect\", \"target\", ...}");
    if (!j.contains("effect")) throw FieldError("\"effect\" missing");
    if (!j.contains("target")) throw FieldError("\"target\" missing");
    FeedbackEffect e;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        try {
            if (key == "effect") FieldCodec<FeedbackEffectKind>::Read(e.kind, it.value(), ctx);
            else if (key == "target") FieldCodec<Ref<GameObject>>::Read(e.target, it.value(), ctx);
            else if (key == "delay") FieldCodec<float>::Read(e.delay, it.value(), ctx);
            else if (key == "duration") FieldCodec<float>::Read(e.duration, it.value(), ctx);
            else if (key == "punch") FieldCodec<Vector3>::Read(e.punch, it.value(), ctx);
            else if (key == "color") FieldCodec<Color>::Read(e.color, it.value(), ctx);
            else if (key == "alpha") FieldCodec<float>::Read(e.alpha, it.value(), ctx);
            else throw FieldError("unknown key of an effect");
        } catch (const FieldError& err) {
            // Puts the key in front of the nested message, so the error names the field it came
            // from.
            throw FieldError(fmt::format("\"{}\": {}", key, err.what()));
        }
    }
    // The key being there is not enough: a reference that holds no object is refused too.
    if (!e.target) throw FieldError("\"target\": no object");
    // Written as a negated comparison so that NaN is refused as well; `delay < 0` would let it
    // through.
    if (!(e.delay >= 0.f)) throw FieldError("\"delay\": must not be negative");
    // FeedbackPlayer::Apply divides by the duration, so zero must not get in.
    if (!(e.duration > 0.f)) throw FieldError("\"duration\": must be above 0");
    v = e;
}

Json FieldCodec<FeedbackEffect>::Write(const FeedbackEffect& v) {
    return Json{{"effect", FieldCodec<FeedbackEffectKind>::Write(v.kind)}, {"delay", v.delay}, {"duration", v.duration},
                {"punch", FieldCodec<Vector3>::Write(v.punch)}, {"color", FieldCodec<Color>::Write(v.color)}, {"alpha", v.alpha}};
}

}  // namespace engine
