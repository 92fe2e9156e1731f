/*
 * Keeps the table of reflected types and converts field values between JSON and memory.
 * TypeRegistry answers lookups by name or by C++ type; the detail helpers check a JSON value and
 * throw FieldError when it does not fit; the FieldCodec members use those helpers to read and
 * write colours, rotations, curves and gradients. Each Read here fills locals first and assigns
 * the field last, so a rejected value leaves the field unchanged. Objects and assets are looked up
 * through the LoadContext, and a missing target is an error, not a null result.
 */
#include "engine/core/Reflection.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "engine/core/AssetRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (const FieldInfo& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

const ActionInfo* TypeInfo::FindAction(std::string_view label) const {
    for (const ActionInfo& a : actions)
        if (a.label == label) return &a;
    return nullptr;
}

TypeRegistry& TypeRegistry::Instance() {
    static TypeRegistry r;
    return r;
}

// Each TypeInfo has its own allocation, so the pointers in both indexes and those handed out by
// Find and All stay valid while types_ grows. Adding a second type under the same name redirects
// the name lookup to it, though All still lists both.
TypeInfo& TypeRegistry::Add(TypeInfo info) {
    types_.push_back(std::make_unique<TypeInfo>(std::move(info)));
    TypeInfo* t = types_.back().get();
    byName_[t->name] = t;
    byType_[t->type] = t;
    return *t;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

int TypeRegistry::ExecutionOrder(std::type_index type) const {
    const TypeInfo* t = Find(type);
    return t ? t->executionOrder : 0;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> out;
    for (const auto& t : types_) out.push_back(t.get());
    return out;
}

std::string TypeNameOf(std::type_index type) {
    if (const TypeInfo* t = TypeRegistry::Instance().Find(type)) return t->name;
    if (type == std::type_index(typeid(GameObject))) return "GameObject";
    if (type == std::type_index(typeid(Transform))) return "Transform";
    // The text of type.name() differs between compilers, so an unregistered type has no portable
    // name here.
    return type.name();
}

namespace detail {

static std::string Describe(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        default: return "a number";
    }
}

void ThrowType(const Json& j, const char* expected) {
    throw FieldError(fmt::format("expected {}, found {}", expected, Describe(j)));
}

double ReadDouble(const Json& j) {
    if (!j.is_number()) ThrowType(j, "a number");
    const double v = j.get<double>();
    // JSON text cannot spell NaN or infinity, but a Json value built in code can hold them.
    if (!std::isfinite(v)) throw FieldError("not a finite number");
    return v;
}

float ReadNumber(const Json& j) {
    const double v = ReadDouble(j);
    // A value past the float range would become infinity and poison every sum it enters.
    if (std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
        throw FieldError(fmt::format("{} is too large for a float", j.dump()));
    return static_cast<float>(v);
}

long long ReadInteger(const Json& j, long long min, long long max) {
    // 3.0 is stored as a floating value, so it is refused even though it is whole.
    if (!j.is_number_integer()) ThrowType(j, "an integer");
    // Must come before the conversion below: 18446744073709551615 read as long long would become
    // -1 and could pass a range that includes -1.
    if (j.is_number_unsigned() && j.get<unsigned long long>() > static_cast<unsigned long long>(max))
        throw FieldError(fmt::format("{} is out of range ({} to {})", j.dump(), min, max));
    const long long v = j.get<long long>();
    if (v < min || v > max) throw FieldError(fmt::format("{} is out of range ({} to {})", v, min, max));
    return v;
}

void CheckNumber(double v, bool positive, const std::optional<std::pair<double, double>>& limits, bool isFloat) {
    // The value as the file's type holds it (a float prints as a float).
    const std::string given = isFloat ? fmt::format("{}", static_cast<float>(v)) : fmt::format("{}", static_cast<long long>(v));
    // The tests are written as negations so that NaN, for which these comparisons are false, fails
    // them.
    if (positive && !(v > 0.0)) throw FieldError("must be above zero, got " + given);
    if (limits && !(v >= limits->first && v <= limits->second))
        throw FieldError(fmt::format("must be from {} to {}, got {}", limits->first, limits->second, given));
    if (isFloat && !(std::abs(v) <= kMaxFloatField))
        throw FieldError(fmt::format("must be from {} to {}, got {}", -kMaxFloatField, kMaxFloatField, given));
}

Json Vec(std::initializer_list<float> v) {
    Json a = Json::array();
    for (float x : v) a.push_back(x);
    return a;
}

// out needs room for n floats. A bad element throws after the earlier ones were written, which is
// why the codecs here pass local buffers.
void ReadFloats(const Json& j, float* out, std::size_t n, const char* what) {
    if (!j.is_array() || j.size() != n) ThrowType(j, what);
    for (std::size_t i = 0; i < n; ++i) out[i] = ReadNumber(j[i]);
}

// Checks that "component" is a string but does not look it up; that is the work of
// FindComponentByTypeName. The result is never null.
GameObject* ResolveObject(const Json& j, LoadContext& ctx) {
    if (!j.is_object() || !j.contains("object") || !j["object"].is_string())
        ThrowType(j, "a reference {\"object\": \"path\"}");
    // Without this check a misspelled "component" key would go unnoticed.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "object" && it.key() != "component") throw FieldError("unknown key \"" + it.key() + "\" in reference");
    if (j.contains("component") && !j["component"].is_string())
        throw FieldError(fmt::format("\"component\" of a reference must be a type name, found {}", Describe(j["component"])));
    if (!ctx.findObject) throw FieldError("scene references are not allowed here");
    const std::string path = j["object"].get<std::string>();
    GameObject* go = ctx.findObject(path);
    if (!go) throw FieldError("dangling reference: no object \"" + path + "\"");
    return go;
}

// typeid of the dereferenced component gives its most derived type, so naming a base class finds
// nothing. With several components of one type the first is returned.
Component* FindComponentByTypeName(GameObject* go, std::string_view typeName) {
    for (const auto& c : go->Components()) {
        const TypeInfo* t = TypeRegistry::Instance().Find(std::type_index(typeid(*c)));
        const std::string n = t ? t->name : TypeNameOf(std::type_index(typeid(*c)));
        if (n == typeName) return c.get();
    }
    throw FieldError(fmt::format("dangling reference: object \"{}\" has no component {}", go->name(), typeName));
}

ScriptableObject* ResolveAsset(const Json& j, LoadContext& ctx) {
    if (!j.is_object() || !j.contains("asset") || !j["asset"].is_string() || j.size() != 1)
        ThrowType(j, "an asset reference {\"asset\": \"id\"}");
    const std::string id = j["asset"].get<std::string>();
    ScriptableObject* a = ctx.assets ? ctx.assets->Find(id) : nullptr;
    if (!a) throw FieldError("dangling reference: no asset \"" + id + "\"");
    return a;
}

}  // namespace detail

void FieldCodec<Color>::Read(Color& v, const Json& j, LoadContext&) {
    // Three numbers mean an opaque colour. Lengths other than three and four fail in the read
    // below, whose message names the full form.
    if (j.is_array() && j.size() == 3) {
        float c[3];
        detail::ReadFloats(j, c, 3, "[r, g, b, a]");
        v = {c[0], c[1], c[2], 1.f};
        return;
    }
    float c[4];
    detail::ReadFloats(j, c, 4, "[r, g, b, a]");
    v = {c[0], c[1], c[2], c[3]};
}

void FieldCodec<Quaternion>::Read(Quaternion& v, const Json& j, LoadContext&) {
    Vector3 e;
    detail::ReadFloats(j, &e.x, 3, "Euler angles [x, y, z] in degrees");
    v = Math::Euler(e);
}
// The angles may differ from those in the file yet give the same turn: a pitch of -30 comes back
// as 330, and a pitch of 100 as 80 with yaw and roll each turned by 180.
Json FieldCodec<Quaternion>::Write(const Quaternion& v) {
    const Vector3 e = Math::EulerAngles(v);
    return detail::Vec({e.x, e.y, e.z});
}

// A curve is a list of keys [time, value] or [time, value, inTangent, outTangent]; two-number keys
// get the slopes of straight segments.
void FieldCodec<AnimationCurve>::Read(AnimationCurve& v, const Json& j, LoadContext&) {
    // A bare list and an object with "keys" are both accepted; Write produces the bare list.
    const Json& keys = j.is_object() && j.contains("keys") ? j["keys"] : j;
    if (!keys.is_array()) detail::ThrowType(j, "a list of keys");
    std::vector<Keyframe> out;
    bool autoTangents = false;
    for (const Json& k : keys) {
        if (!k.is_array() || (k.size() != 2 && k.size() != 4)) detail::ThrowType(k, "a key [time, value(, in, out)]");
        float f[4] = {0, 0, 0, 0};
        detail::ReadFloats(k, f, k.size(), "a key");
        if (k.size() == 2) autoTangents = true;
        out.push_back({f[0], f[1], f[2], f[3]});
    }
    if (autoTangents) {
        // Keys [0, 0], [1, 2], [3, 2] have segment slopes 2 and 0. The middle key gets 2 in and 0
        // out, the first gets 2 on both sides and the last 0 on both. Two keys at the same time
        // get slope 0 instead of a division by zero.
        for (std::size_t i = 0; i < out.size(); ++i) {
            auto slope = [&](std::size_t a, std::size_t b) {
                const float dt = out[b].time - out[a].time;
                return dt == 0.f ? 0.f : (out[b].value - out[a].value) / dt;
            };
            if (i > 0) out[i].inTangent = slope(i - 1, i);
            if (i + 1 < out.size()) out[i].outTangent = slope(i, i + 1);
            // An end key touches one segment, so its outer tangent copies the inner one set just
            // above. A lone key keeps its zeros.
            if (i == 0 && out.size() > 1) out[i].inTangent = out[i].outTangent;
            if (i + 1 == out.size() && out.size() > 1) out[i].outTangent = out[i].inTangent;
        }
    }
    v = AnimationCurve(std::move(out));
}
Json FieldCodec<AnimationCurve>::Write(const AnimationCurve& v) {
    Json a = Json::array();
    // All four numbers are written, so reading the curve back keeps its tangents instead of
    // deriving them.
    for (const Keyframe& k : v.Keys()) a.push_back(detail::Vec({k.time, k.value, k.inTangent, k.outTangent}));
    return a;
}

// {"colorKeys": [[r, g, b, time], ...], "alphaKeys": [[alpha, time], ...]}
void FieldCodec<Gradient>::Read(Gradient& v, const Json& j, LoadContext&) {
    if (!j.is_object()) detail::ThrowType(j, "a gradient {\"colorKeys\", \"alphaKeys\"}");
    std::vector<GradientColorKey> colors;
    std::vector<GradientAlphaKey> alphas;
    if (j.contains("colorKeys")) {
        for (const Json& k : j["colorKeys"]) {
            float f[4];
            detail::ReadFloats(k, f, 4, "a colour key [r, g, b, time]");
            // The file keeps alpha in a key list of its own, so the colour gets a fixed 1.
            colors.push_back({Color(f[0], f[1], f[2], 1.f), f[3]});
        }
    }
    if (j.contains("alphaKeys")) {
        for (const Json& k : j["alphaKeys"]) {
            float f[2];
            detail::ReadFloats(k, f, 2, "an alpha key [alpha, time]");
            alphas.push_back({f[0], f[1]});
        }
    }
    Gradient g;
    // g still holds the keys of a default Gradient here, so a missing or empty list falls back to
    // those while the other list is taken from the file.
    g.SetKeys(colors.empty() ? g.ColorKeys() : colors, alphas.empty() ? g.AlphaKeys() : alphas);
    v = g;
}
Json FieldCodec<Gradient>::Write(const Gradient& v) {
    Json c = Json::array(), a = Json::array();
    for (const auto& k : v.ColorKeys()) c.push_back(detail::Vec({k.color.r, k.color.g, k.color.b, k.time}));
    for (const auto& k : v.AlphaKeys()) a.push_back(detail::Vec({k.alpha, k.time}));
    return Json{{"colorKeys", c}, {"alphaKeys", a}};
}

}  // namespace engine
