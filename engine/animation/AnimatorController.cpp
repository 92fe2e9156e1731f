/*
 * Builds animation controllers from JSON, refusing a file at its first bad field. The checking
 * helpers throw a BadField as soon as something is wrong, and FromJson, which calls them inside
 * one try block, adds the file and state and turns it into a one-line message with a null result.
 * Each accepted state also gets a table of frame start times, computed from FrameIndex so that
 * later lookups by table agree with it. LoadFile feeds a file through that path, and the field
 * codec reaches controllers through the AnimationSystem, turning a failed load into a FieldError.
 */
#include "engine/animation/AnimatorController.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <fstream>
#include <limits>

#include "engine/animation/AnimationSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/JsonFile.h"

namespace engine {
namespace {

// One bad field; the file and state are added by the caller.
struct BadField {
    // Empty when the fault lies with the whole object; the message then leaves out the field part.
    std::string field;
    std::string reason;
};

// Never returns, so a check can be a plain `if` and the code after it may rely on the value being
// good.
[[noreturn]] void Bad(std::string field, std::string reason) { throw BadField{std::move(field), std::move(reason)}; }

const char* JsonKind(const Json& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "a boolean";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a string";
    if (j.is_array()) return "an array";
    return "an object";
}

// `j` must already be known to be an object, since the keys are read from its iterator. The prefix
// places nested fields: with "events[2]." a stray "tme" is reported as "events[2].tme".
void CheckKeys(const Json& j, std::initializer_list<std::string_view> known, const std::string& prefix) {
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find(known.begin(), known.end(), it.key()) == known.end()) Bad(prefix + it.key(), "unknown field");
}

// The range is tested before narrowing because converting a double beyond float's range is
// undefined: 1e39 is a finite double but too large for a float.
float Seconds(const Json& j, const std::string& field) {
    if (!j.is_number()) Bad(field, fmt::format("expected a number of seconds, got {}", JsonKind(j)));
    const double v = j.get<double>();
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
        Bad(field, "not a finite number");
    return static_cast<float>(v);
}

std::string Text(const Json& j, const std::string& field) {
    if (!j.is_string()) Bad(field, fmt::format("expected a string, got {}", JsonKind(j)));
    std::string s = j.get<std::string>();
    if (s.empty()) Bad(field, "must not be empty");
    return s;
}

// Leaves `name` and `frameStarts` unset although "name" is an accepted key; FromJson has read the
// name by then and fills in both.
AnimatorController::State ReadState(const Json& j) {
    AnimatorController::State s;
    CheckKeys(j, {"name", "length", "loop", "events", "frames"}, "");
    if (!j.contains("length")) Bad("length", "missing");
    s.length = Seconds(j["length"], "length");
    // Tested on the narrowed float, as 1e-50 is above zero in the file but becomes 0 here, and
    // FrameIndex divides by the length.
    if (!(s.length > 0.0f)) Bad("length", fmt::format("must be above zero, got {}", s.length));
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) Bad("loop", fmt::format("expected true or false, got {}", JsonKind(j["loop"])));
        s.loop = j["loop"].get<bool>();
    }
    if (j.contains("events")) {
        const Json& list = j["events"];
        if (!list.is_array()) Bad("events", fmt::format("expected an array, got {}", JsonKind(list)));
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string at = fmt::format("events[{}]", i);
            const Json& e = list[i];
            if (!e.is_object()) Bad(at, "expected {\"time\": seconds, \"method\": \"Name\"}");
            CheckKeys(e, {"time", "method"}, at + ".");
            if (!e.contains("time")) Bad(at + ".time", "missing");
            if (!e.contains("method")) Bad(at + ".method", "missing");
            AnimatorController::ClipEvent ev;
            ev.time = Seconds(e["time"], at + ".time");
            // Both ends are allowed. Both values were narrowed to float the same way, so an event
            // at 0.4 in a clip of length 0.4 compares equal and passes.
            if (ev.time < 0.0f || ev.time > s.length)
                Bad(at + ".time", fmt::format("{} s is outside the clip (0 to {} s)", ev.time, s.length));
            ev.method = Text(e["method"], at + ".method");
            s.events.push_back(std::move(ev));
        }
        std::stable_sort(s.events.begin(), s.events.end(),
                         [](const auto& a, const auto& b) { return a.time < b.time; });
    }
    if (j.contains("frames")) {
        const Json& list = j["frames"];
        if (!list.is_array()) Bad("frames", fmt::format("expected an array of image files, got {}", JsonKind(list)));
        for (std::size_t i = 0; i < list.size(); ++i) s.frames.push_back(Text(list[i], fmt::format("frames[{}]", i)));
    }
    return s;
}

// FrameIndex never decreases as the time grows (each step rounds monotonically), so the first time
// of each frame is found by bisecting the ordered bit patterns of the doubles from 0 to infinity.
std::vector<double> FrameStarts(float length, std::size_t count) {
    // Holds one entry fewer than there are frames, since frame 0 needs no start; with no frames or
    // one it stays empty. Two frames over 0.4 s give a single entry near 0.2.
    std::vector<double> starts;
    for (std::size_t k = 1; k < count; ++k) {
        std::uint64_t below = 0;                                  // +0.0: frame 0
        std::uint64_t at = std::bit_cast<std::uint64_t>(HUGE_VAL);  // infinity: the last frame
        // Throughout, `below` shows a frame before k and `at` shows k or a later one. The gap
        // halves each time, about 63 rounds at most, until the two are neighbouring doubles.
        while (at - below > 1) {
            const std::uint64_t mid = below + (at - below) / 2;
            if (AnimatorController::FrameIndex(std::bit_cast<double>(mid), length, count) >= k)
                at = mid;
            else
                below = mid;
        }
        // `at` is the earliest time that already shows frame k, which suits the `starts[i] <=
        // time` test in FrameOf.
        starts.push_back(std::bit_cast<double>(at));
    }
    return starts;
}

}  // namespace

// `count` must be at least 1. Clamping comes before the cast because an out-of-range double cannot
// be converted safely. With two frames over 0.4 s, time 0.15 gives floor(0.75) = 0, while the
// clip's end gives 2, clamped to 1. Changing the arithmetic moves the stored frame starts with it.
std::size_t AnimatorController::FrameIndex(double time, float length, std::size_t count) {
    const double n = static_cast<double>(count);
    return static_cast<std::size_t>(std::clamp(std::floor(time / length * n), 0.0, n - 1.0));
}

std::unique_ptr<AnimatorController> AnimatorController::FromJson(const Json& json, std::string id,
                                                                 const std::string& fileLabel, std::string* error) {
    // The constructor is private, so make_unique could not reach it.
    std::unique_ptr<AnimatorController> c(new AnimatorController());
    c->id_ = std::move(id);
    std::string where;  // "state 'X', " once inside a state
    try {
        if (!json.is_object()) Bad("", "a controller file holds one JSON object");
        CheckKeys(json, {"defaultState", "states"}, "");
        if (!json.contains("states") || !json["states"].is_array() || json["states"].empty())
            Bad("states", "missing, or not a non-empty array");
        const Json& states = json["states"];
        for (std::size_t i = 0; i < states.size(); ++i) {
            const Json& sj = states[i];
            where = fmt::format("state #{}, ", i);
            if (!sj.is_object()) Bad("", "a state must be a JSON object");
            if (!sj.contains("name")) Bad("name", "missing");
            // Read ahead of the other fields so that their errors can give the state's name
            // instead of its index.
            const std::string name = Text(sj["name"], "name");
            where = fmt::format("state '{}', ", name);
            // Only the states before this one are in the list yet, so a match is a true duplicate.
            if (c->FindState(name) >= 0) Bad("name", "a second state of that name");
            State s = ReadState(sj);
            s.name = name;
            s.frameStarts = FrameStarts(s.length, s.frames.size());
            c->states_.push_back(std::move(s));
        }
        where.clear();
        if (!json.contains("defaultState")) Bad("defaultState", "missing");
        const std::string def = Text(json["defaultState"], "defaultState");
        // Looked up once all states are in, so the default may be any of them, whatever their
        // order.
        c->defaultState_ = c->FindState(def);
        if (c->defaultState_ < 0) Bad("defaultState", fmt::format("no state named '{}'", def));
    } catch (const BadField& b) {
        if (error) {
            // A full message reads like "Player1.json: state 'Idle', field 'length': must be above
            // zero, got 0".
            if (b.field.empty())
                *error = fmt::format("{}: {}{}", fileLabel, where, b.reason);
            else
                *error = fmt::format("{}: {}field '{}': {}", fileLabel, where, b.field, b.reason);
        }
        return nullptr;
    } catch (const std::exception& e) {
        // BadField does not derive from std::exception, so this clause sees only errors raised by
        // the libraries used above.
        if (error) *error = fmt::format("{}: {}{}", fileLabel, where, e.what());
        return nullptr;
    }
    return c;
}

std::unique_ptr<AnimatorController> AnimatorController::LoadFile(const std::filesystem::path& file, std::string id,
                                                                 std::string* error) {
    const std::string label = file.string();
    Json j;
    if (!ReadJsonFile(file, label, "animation controller", &j, error)) return nullptr;
    return FromJson(j, std::move(id), label, error);
}

// Names must match exactly, case included. FromJson also calls this while the list is still
// growing.
int AnimatorController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

// JSON null is a valid value meaning no controller. Anything else must be a non-empty id, and
// resolving it needs a current engine.
void FieldCodec<AnimatorController*>::Read(AnimatorController*& v, const Json& j, LoadContext&) {
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    if (!j.is_string() || j.get<std::string>().empty())
        throw FieldError("expected the id of an animation controller (a file under Assets/Animation)");
    Engine* engine = Engine::Current();
    if (!engine) throw FieldError("no engine to load animation controllers");
    std::string error;
    v = engine->Module<AnimationSystem>().LoadController(j.get<std::string>(), &error);
    if (!v) throw FieldError(error);
}

}  // namespace engine
