#pragma once

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Reflection.h"

namespace engine {

// The states an Animator plays, read from a JSON file under Assets/Animation:
//   {"defaultState": "Idle",
//    "states": [{"name": "Idle", "length": 1.0, "loop": true},
//               {"name": "HittingBall", "length": 0.4,
//                "events": [{"time": 0.15, "method": "RaiseOnHitTriggered"}],
//                "frames": ["Player1/Swing_0.png", "Player1/Swing_1.png"]}]}
// "length" is in seconds (above zero); "loop" defaults to false; event times lie within the clip;
// "frames" are image files under Assets/Art, shown evenly over the clip.
class AnimatorController {
public:
    struct ClipEvent {
        float time = 0.0f;
        std::string method;
    };
    struct State {
        std::string name;
        float length = 1.0f;
        bool loop = false;
        std::vector<ClipEvent> events;  // by time; equal times keep the file's order
        std::vector<std::string> frames;
        // frameStarts[k]: the first clip time at which frames[k + 1] shows (FrameIndex, worked out
        // once per clip so animators need not divide at every frame).
        std::vector<double> frameStarts;
    };

    // The frame of `count` shown `time` seconds into a clip of `length` seconds: spread evenly,
    // the last one from the end on.
    static std::size_t FrameIndex(double time, float length, std::size_t count);
    // FrameIndex for a state with frames, from its frameStarts.
    static std::size_t FrameOf(const State& s, double time) {
        const std::vector<double>& starts = s.frameStarts;
        if (starts.size() + 1 != s.frames.size() || time != time) return FrameIndex(time, s.length, s.frames.size());
        std::size_t i = 0;
        while (i < starts.size() && starts[i] <= time) ++i;
        return i;
    }

    // A looping clip's time moved on to t, wrapped into a clip of `length` seconds: exactly
    // std::fmod(t, length) once |t| reaches the length. Under two lengths one subtraction gives it,
    // exact there (the two are within a factor of two).
    static double WrapTime(double t, double length) {
        if (std::fabs(t) < length) return t;
        if (length <= t && t < 2.0 * length) return t - length;
        return std::fmod(t, length);
    }

    // Null, and one line naming the file, the state and the field in *error, for a bad file.
    static std::unique_ptr<AnimatorController> LoadFile(const std::filesystem::path& file, std::string id,
                                                        std::string* error);
    static std::unique_ptr<AnimatorController> FromJson(const Json& json, std::string id, const std::string& fileLabel,
                                                        std::string* error);

    const std::string& id() const { return id_; }
    const std::vector<State>& states() const { return states_; }
    const State& state(int index) const { return states_.at(static_cast<std::size_t>(index)); }
    // -1 when there is no such state.
    int FindState(std::string_view name) const;
    int defaultState() const { return defaultState_; }

private:
    AnimatorController() = default;

    std::string id_;
    std::vector<State> states_;
    int defaultState_ = 0;
};

// A field naming a controller by id: "Player1" is Assets/Animation/Player1.json, loaded once per
// engine and shared (see AnimationSystem).
template <>
struct FieldCodec<AnimatorController*> {
    static constexpr bool IsReference = true;
    static const char* TypeName() { return "AnimatorController"; }
    static void Read(AnimatorController*& v, const Json& j, LoadContext& ctx);
    static Json Write(AnimatorController* const& v) { return v ? Json(v->id()) : Json(nullptr); }
    static bool IsSet(AnimatorController* const& v) { return v != nullptr; }
};

}  // namespace engine
