/*
 * Turns the member pointers that a type lists in its static Reflect into named closures that read,
 * write, assign and test a field on a plain Object reference. RegisterType stores the TypeInfo
 * first and then lets a TypeBuilder fill it; each Field call picks its FieldCodec by the member's
 * C++ type at compile time. On loading, JSON goes through the codec into the member, and a value
 * that does not fit raises FieldError. The type table and the enumeration name tables are shared
 * and filled by static initialisers, whose order across source files C++ leaves open.
 */
#pragma once
// The table of editor-set fields of every component and asset type: name, value type, default,
// inspector header, tooltip and range. The scene and asset loaders, the "set a field by name"
// service and the asset tool all read it.
#include <nlohmann/json.hpp>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/FrameHooks.h"
#include "engine/core/Gradient.h"
#include "engine/core/LoadError.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/ScriptableObject.h"

namespace engine {

using Json = nlohmann::json;

class AssetRegistry;
class GameObject;
class Component;
class ScriptableObject;
class Transform;

// What a field reader may look up while a file loads.
struct LoadContext {
    std::string file;
    AssetRegistry* assets = nullptr;
    std::function<GameObject*(std::string_view path)> findObject;  // scene files only
};

enum class TypeKind { Component, Asset };

struct FieldOptions {
    std::string header;
    std::string tooltip;
    std::optional<std::pair<float, float>> range;  // the inspector's slider; not enforced
    // A reference (or a value with a codec IsSet, such as an input binding or a name) that must be
    // set. A type whose codec cannot tell "unset" refuses the flag when it registers.
    bool required = false;
    // With `required`, a component reference that may stay unset when the component's own object
    // carries one of that type (taken at creation).
    bool orOnOwnObject = false;
    // A tuning value that must be above zero: zero or less would leave a match unable to end.
    bool positive = false;
    // Bounds a number must keep at load (unlike `range`): past them play overflows or never ends.
    std::optional<std::pair<double, double>> limits;
};

// One field with its C++ type erased. The closures cast the Object down with static_cast, so they
// must be given an object of the type the field was declared for, or one derived from it.
struct FieldInfo {
    std::string name;
    const char* (*valueTypeName)() = nullptr;  // read late: enum names may register after the type
    // Compared before `assign` runs, because `assign` casts its untyped pointer to this type
    // without a check.
    std::type_index valueType = std::type_index(typeid(void));
    FieldOptions options;
    bool isReference = false;
    std::function<void(Object&, const Json&, LoadContext&)> read;  // throws FieldError
    std::function<Json(const Object&)> write;
    // Also filled for plain values whose codec has IsSet, such as strings. Empty for the rest,
    // which is how Field finds a `required` flag it must refuse.
    std::function<bool(const Object&)> isSet;                      // references: whether one is held
    // Empty when the value type cannot be copied, so test it before calling.
    std::function<void(Object&, const void*)> assign;             // value of `valueType`
};

// A command the inspector offers on an object of the type (its context menu), by label.
struct ActionInfo {
    std::string label;
    std::function<void(Object&)> run;
};

// Filled in two steps: RegisterType sets the identity, the factory and the hooks, then the type's
// own Reflect adds fields, actions and menu data to the stored entry.
struct TypeInfo {
    std::string name;
    TypeKind kind = TypeKind::Component;
    std::type_index type = std::type_index(typeid(void));
    // Empty for a type without a default constructor, which includes abstract bases.
    std::function<std::unique_ptr<Object>()> create;
    std::vector<FieldInfo> fields;
    std::vector<ActionInfo> actions;
    int executionOrder = 0;
    unsigned char frameHooks = kAllFrameHooks;  // components: the per-frame hooks the type overrides
    // Asset-creation menu entry.
    std::string menuFileName;
    std::string menuPath;
    std::optional<int> menuOrder;

    const FieldInfo* FindField(std::string_view field) const;
    const ActionInfo* FindAction(std::string_view label) const;
};

class TypeRegistry {
public:
    static TypeRegistry& Instance();
    TypeInfo& Add(TypeInfo info);
    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    int ExecutionOrder(std::type_index type) const;
    std::vector<const TypeInfo*> All() const;

private:
    // Owned through pointers so that an entry keeps its address while more types are added; the
    // two maps, and a TypeBuilder at work, hold on to that address.
    std::vector<std::unique_ptr<TypeInfo>> types_;
    // The transparent comparison lets a string_view be looked up without building a string.
    std::map<std::string, TypeInfo*, std::less<>> byName_;
    std::map<std::type_index, TypeInfo*> byType_;
};

// Name of a registered type, for messages.
std::string TypeNameOf(std::type_index type);

// ---- enumerations ------------------------------------------------------------------------------

template <class E>
struct EnumInfo {
    // A function-local static is built on first use, so a static initialiser in another source
    // file can register before this one's file is initialised.
    static std::string& Name() {
        static std::string n;
        return n;
    }
    static std::vector<std::string>& Names() {
        static std::vector<std::string> names;
        return names;
    }
};

// A name's position is the value it stands for, so the list must follow enumerators numbered 0, 1,
// 2 and so on without gaps. A second call for the same E replaces the first.
template <class E>
void RegisterEnum(std::string typeName, std::vector<std::string> names) {
    EnumInfo<E>::Name() = std::move(typeName);
    EnumInfo<E>::Names() = std::move(names);
}

// The registered name of an enumeration value, or its number when it has none.
template <class E>
std::string EnumName(E value) {
    const auto& names = EnumInfo<E>::Names();
    const auto i = static_cast<long long>(value);
    // The sign is tested before the cast, as -1 would turn into a huge index. With two names
    // registered, value 1 gives the second name and value 5 gives "5".
    if (i >= 0 && static_cast<std::size_t>(i) < names.size()) return names[static_cast<std::size_t>(i)];
    return std::to_string(i);
}

// ---- value codecs ------------------------------------------------------------------------------
// FieldCodec<T>::Read(value, json, ctx) throws FieldError; Write gives the JSON of a value.

template <class T, class Enable = void>
struct FieldCodec;

namespace detail {
[[noreturn]] void ThrowType(const Json& j, const char* expected);
double ReadDouble(const Json& j);                               // finite
float ReadNumber(const Json& j);                                // finite and inside the float range
long long ReadInteger(const Json& j, long long min, long long max);
// A number's bounds at load (`positive`: above zero); floats also keep within +-kMaxFloatField, past
// which the products of play (a speed squared, a bounce's growth) leave the float range.
inline constexpr double kMaxFloatField = 1e6;
void CheckNumber(double v, bool positive, const std::optional<std::pair<double, double>>& limits, bool isFloat);
Json Vec(std::initializer_list<float> v);
void ReadFloats(const Json& j, float* out, std::size_t n, const char* what);
GameObject* ResolveObject(const Json& j, LoadContext& ctx);
Component* FindComponentByTypeName(GameObject* go, std::string_view typeName);
ScriptableObject* ResolveAsset(const Json& j, LoadContext& ctx);
}  // namespace detail

template <>
struct FieldCodec<float> {
    static const char* TypeName() { return "float"; }
    static void Read(float& v, const Json& j, LoadContext&) { v = detail::ReadNumber(j); }
    static Json Write(const float& v) { return v; }
};
template <>
struct FieldCodec<double> {
    static const char* TypeName() { return "double"; }
    static void Read(double& v, const Json& j, LoadContext&) { v = detail::ReadDouble(j); }
    static Json Write(const double& v) { return v; }
};
template <>
struct FieldCodec<int> {
    static const char* TypeName() { return "int"; }
    static void Read(int& v, const Json& j, LoadContext&) {
        // The int limits go in as bounds because the helper returns long long and the cast alone
        // would cut a larger number.
        v = static_cast<int>(detail::ReadInteger(j, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    static Json Write(const int& v) { return v; }
};
template <>
struct FieldCodec<bool> {
    static const char* TypeName() { return "bool"; }
    static void Read(bool& v, const Json& j, LoadContext&) {
        // JSON numbers are refused, not converted: 0 and 1 are no substitute for false and true.
        if (!j.is_boolean()) detail::ThrowType(j, "true or false");
        v = j.get<bool>();
    }
    static Json Write(const bool& v) { return v; }
};
template <>
struct FieldCodec<std::string> {
    static const char* TypeName() { return "string"; }
    static void Read(std::string& v, const Json& j, LoadContext&) {
        if (!j.is_string()) detail::ThrowType(j, "a string");
        v = j.get<std::string>();
    }
    static Json Write(const std::string& v) { return v; }
    // Makes `required` possible for strings: an empty one counts as unset.
    static bool IsSet(const std::string& v) { return !v.empty(); }
};
template <>
struct FieldCodec<Vector2> {
    static const char* TypeName() { return "Vector2"; }
    // The helper fills consecutive floats from the address of x, so Vector2 must keep x and y side
    // by side in this order. The Vector3 codec relies on the same layout for its three.
    static void Read(Vector2& v, const Json& j, LoadContext&) { detail::ReadFloats(j, &v.x, 2, "[x, y]"); }
    static Json Write(const Vector2& v) { return detail::Vec({v.x, v.y}); }
};
template <>
struct FieldCodec<Vector3> {
    static const char* TypeName() { return "Vector3"; }
    static void Read(Vector3& v, const Json& j, LoadContext&) { detail::ReadFloats(j, &v.x, 3, "[x, y, z]"); }
    static Json Write(const Vector3& v) { return detail::Vec({v.x, v.y, v.z}); }
};
template <>
struct FieldCodec<Color> {
    static const char* TypeName() { return "Color"; }
    static void Read(Color& v, const Json& j, LoadContext&);
    static Json Write(const Color& v) { return detail::Vec({v.r, v.g, v.b, v.a}); }
};
template <>
struct FieldCodec<Quaternion> {
    static const char* TypeName() { return "Rotation"; }
    static void Read(Quaternion& v, const Json& j, LoadContext&);
    static Json Write(const Quaternion& v);
};
template <>
struct FieldCodec<AnimationCurve> {
    static const char* TypeName() { return "AnimationCurve"; }
    static void Read(AnimationCurve& v, const Json& j, LoadContext&);
    static Json Write(const AnimationCurve& v);
};
template <>
struct FieldCodec<Gradient> {
    static const char* TypeName() { return "Gradient"; }
    static void Read(Gradient& v, const Json& j, LoadContext&);
    static Json Write(const Gradient& v);
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    // Points into the registered string, so the result must not be kept across another
    // RegisterEnum for the same E. Until the first one it is plain "enum".
    static const char* TypeName() { return EnumInfo<E>::Name().empty() ? "enum" : EnumInfo<E>::Name().c_str(); }
    // Takes a name or an integer. Names match exactly, case included, and the index of the match
    // becomes the value: with names "Low" and "High", the text "High" gives 1.
    static void Read(E& v, const Json& j, LoadContext&) {
        const auto& names = EnumInfo<E>::Names();
        if (j.is_string()) {
            const std::string s = j.get<std::string>();
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (names[i] == s) {
                    v = static_cast<E>(i);
                    return;
                }
            }
            throw FieldError("unknown value \"" + s + "\" for " + TypeName());
        }
        if (j.is_number_integer()) {
            // Without registered names there is no table to bound the number, so the whole int
            // range is let in; with three names the bounds are 0 and 2.
            const long long i = names.empty() ? detail::ReadInteger(j, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())
                                              : detail::ReadInteger(j, 0, static_cast<long long>(names.size()) - 1);
            v = static_cast<E>(i);
            return;
        }
        detail::ThrowType(j, "an enumeration name");
    }
    static Json Write(const E& v) {
        const auto& names = EnumInfo<E>::Names();
        const auto i = static_cast<long long>(v);
        // A value outside the table is written as its number, the same fallback as in EnumName.
        if (i >= 0 && static_cast<std::size_t>(i) < names.size()) return names[static_cast<std::size_t>(i)];
        return i;
    }
};

// Scene references: {"object": "Path/To/Object"} with an optional "component": "TypeName".
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Object, T> && !std::is_base_of_v<ScriptableObject, T>>> {
    // Found by IsReferenceCodec, which leads Field to set isReference and isSet.
    static constexpr bool IsReference = true;
    static std::string Name() { return TypeNameOf(std::type_index(typeid(T))); }
    static const char* TypeName() {
        // Built on the first call and then kept, so that call should come after T is registered.
        // Field stores the function and does not call it, which leaves time for that.
        static const std::string n = "Ref<" + Name() + ">";
        return n.c_str();
    }
    static void Read(Ref<T>& v, const Json& j, LoadContext& ctx) {
        // An explicit null is accepted and clears the reference; whether it may stay clear is a
        // question for isSet and the `required` option, not for this read.
        if (j.is_null()) {
            v = Ref<T>();
            return;
        }
        GameObject* go = detail::ResolveObject(j, ctx);
        if constexpr (std::is_same_v<T, GameObject>) {
            v = Ref<T>(go);
        } else {
            T* found = nullptr;
            // A "component" entry picks by registered type name, which settles the choice when
            // several components would fit T. Without it FindOn asks the object for a T.
            if (j.contains("component")) {
                Component* c = detail::FindComponentByTypeName(go, j["component"].template get<std::string>());
                // Null stays null and a component that is not a T becomes null, so the single test
                // below covers both.
                found = dynamic_cast<T*>(c);
            } else {
                found = FindOn(go);
            }
            if (!found) throw FieldError("object \"" + j["object"].template get<std::string>() + "\" has no " + Name());
            v = Ref<T>(found);
        }
    }
    // Only declared here: its body needs the full GameObject, which is included at the end of the
    // header.
    static T* FindOn(GameObject* go);
    // Written as null whatever is held; use isSet to learn whether there is a reference.
    static Json Write(const Ref<T>&) { return nullptr; }
    static bool IsSet(const Ref<T>& v) { return static_cast<bool>(v); }
};

// Data assets: {"asset": "id"}.
template <class T>
struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<ScriptableObject, T>>> {
    static constexpr bool IsReference = true;
    static const char* TypeName() {
        static const std::string n = TypeNameOf(std::type_index(typeid(T)));
        return n.c_str();
    }
    static void Read(T*& v, const Json& j, LoadContext& ctx) {
        if (j.is_null()) {
            v = nullptr;
            return;
        }
        ScriptableObject* a = detail::ResolveAsset(j, ctx);
        // Stored before the test, so an asset of the wrong type leaves the field null as well as
        // throwing.
        v = dynamic_cast<T*>(a);
        if (!v) throw FieldError("asset \"" + j["asset"].template get<std::string>() + "\" is not a " + TypeName());
    }
    static Json Write(T* const&) { return nullptr; }
    static bool IsSet(T* const& v) { return v != nullptr; }
};

template <class V>
struct FieldCodec<std::vector<V>> {
    static const char* TypeName() {
        // The name is built from the element's codec, so a list of float is "List<float>" and
        // nested lists nest their names.
        static const std::string n = std::string("List<") + FieldCodec<V>::TypeName() + ">";
        return n.c_str();
    }
    static void Read(std::vector<V>& v, const Json& j, LoadContext& ctx) {
        if (!j.is_array()) detail::ThrowType(j, "an array");
        // Elements are read into a separate list and moved over at the end, so a bad element
        // leaves the field's old contents whole.
        std::vector<V> out(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            // The element codec knows only its own value, so the index is added here. In nested
            // lists the indices chain, as in "[2]: [0]: " before the message.
            try {
                FieldCodec<V>::Read(out[i], j[i], ctx);
            } catch (const FieldError& e) {
                throw FieldError("[" + std::to_string(i) + "]: " + e.what());
            }
        }
        v = std::move(out);
    }
    static Json Write(const std::vector<V>& v) {
        // Started as an array because a default Json is null; an empty list is thus written as [].
        Json a = Json::array();
        for (const V& x : v) a.push_back(FieldCodec<V>::Write(x));
        return a;
    }
};

namespace detail {
// False unless a codec declares IsReference, so codecs of plain values need not mention it.
template <class C, class = void>
struct IsReferenceCodec : std::false_type {};
template <class C>
struct IsReferenceCodec<C, std::void_t<decltype(C::IsReference)>> : std::bool_constant<C::IsReference> {};

// Required entries of a list of references: every element must be set.
template <class V>
bool AllSet(const std::vector<V>& v) {
    // An empty list passes, as it has no unset element; one null among set entries fails the whole
    // list.
    for (const V& x : v)
        if (!FieldCodec<V>::IsSet(x)) return false;
    return true;
}
}  // namespace detail

// ---- type registration -----------------------------------------------------------------------

template <class T>
class TypeBuilder {
public:
    // Keeps only a reference, so the TypeInfo must outlive the builder: the stored entry in
    // RegisterType, a local one in Inherit.
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // The member may belong to a base of T. The closures capture the member pointer by value and
    // reach it through a cast to T, so they need nothing from the builder once it is gone.
    template <class C, class V>
    TypeBuilder& Field(std::string name, V C::*member, FieldOptions options = {}) {
        static_assert(std::is_base_of_v<C, T>, "field of another type");
        using Codec = FieldCodec<V>;
        FieldInfo f;
        f.name = std::move(name);
        f.valueTypeName = &Codec::TypeName;
        f.valueType = std::type_index(typeid(V));
        // Must come before the closures below, which copy `positive` and `limits` out of
        // f.options.
        f.options = std::move(options);
        // bool is an integral type in C++ but has no bounds to keep, so it is left out of the
        // checked branch.
        if constexpr (std::is_same_v<V, float> || (std::is_integral_v<V> && !std::is_same_v<V, bool>)) {
            f.read = [member, positive = f.options.positive, limits = f.options.limits](Object& o, const Json& j, LoadContext& ctx) {
                // The value is read into a copy and stored only after the check, so a refused
                // number leaves the field as it was. With `positive`, a 0 gets through the codec
                // and is stopped by CheckNumber.
                V v = static_cast<T&>(o).*member;
                Codec::Read(v, j, ctx);
                detail::CheckNumber(static_cast<double>(v), positive, limits, std::is_same_v<V, float>);
                static_cast<T&>(o).*member = v;
            };
        } else {
            f.read = [member](Object& o, const Json& j, LoadContext& ctx) {
                Codec::Read(static_cast<T&>(o).*member, j, ctx);
            };
        }
        f.write = [member](const Object& o) { return Codec::Write(static_cast<const T&>(o).*member); };
        if constexpr (std::is_copy_assignable_v<V>) {
            // `value` must point to a V; nothing here can check that. The bounds belong to `read`
            // and are not applied on this path.
            f.assign = [member](Object& o, const void* value) { static_cast<T&>(o).*member = *static_cast<const V*>(value); };
        }
        // Three kinds of type get an isSet: reference codecs, values whose codec has IsSet, and
        // containers of references. The first branch that fits wins, and anything else keeps it
        // empty.
        if constexpr (detail::IsReferenceCodec<Codec>::value) {
            f.isReference = true;
            f.isSet = [member](const Object& o) { return Codec::IsSet(static_cast<const T&>(o).*member); };
            // The fallback compiles only where the codec has FindOn and T has gameObject(). Asset
            // references have no FindOn, so they keep the plain test.
            if constexpr (requires(const T& self, GameObject* go) { Codec::FindOn(go); self.gameObject(); }) {
                if (f.options.orOnOwnObject)
                    f.isSet = [member](const Object& o) {
                        const T& self = static_cast<const T&>(o);
                        // Either a held reference or a match on the component's own object will
                        // do. gameObject() is tested first because FindOn dereferences its
                        // argument.
                        return Codec::IsSet(self.*member) || (self.gameObject() && Codec::FindOn(self.gameObject()) != nullptr);
                    };
            }
        } else if constexpr (requires(const V& v) { Codec::IsSet(v); }) {
            f.isSet = [member](const Object& o) { return Codec::IsSet(static_cast<const T&>(o).*member); };
        } else if constexpr (requires { typename V::value_type; } && !std::is_same_v<V, std::string>) {
            // A container counts as a reference when its elements do; a list of floats or strings
            // gets no isSet and so cannot be `required`.
            if constexpr (detail::IsReferenceCodec<FieldCodec<typename V::value_type>>::value) {
                f.isReference = true;
                f.isSet = [member](const Object& o) { return detail::AllSet(static_cast<const T&>(o).*member); };
            }
        }
        // An empty isSet means unset cannot be told from set, so `required` on a float, for one,
        // stops here. orOnOwnObject only loosens `required` and makes no sense alone. Thrown from
        // a static initialiser, this ends the program at start-up.
        if ((f.options.required && !f.isSet) || (f.options.orOnOwnObject && !f.options.required))
            throw std::logic_error("field '" + f.name + "' of " + info_.name + ": its type cannot be required, or on its own object");
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // The method may come from a base of T. The call goes through the member pointer, so a virtual
    // method runs its override.
    template <class C>
    TypeBuilder& Action(std::string label, void (C::*method)()) {
        static_assert(std::is_base_of_v<C, T>, "action of another type");
        info_.actions.push_back({std::move(label), [method](Object& o) { (static_cast<T&>(o).*method)(); }});
        return *this;
    }

    // Scene sorts components by ascending order, so lower numbers run earlier and equal ones keep
    // scene order.
    TypeBuilder& ExecutionOrder(int order) {
        info_.executionOrder = order;
        return *this;
    }
    TypeBuilder& CreateAssetMenu(std::string fileName, std::string menuPath, std::optional<int> order = std::nullopt) {
        info_.menuFileName = std::move(fileName);
        info_.menuPath = std::move(menuPath);
        info_.menuOrder = order;
        return *this;
    }
    // Takes over the fields that the base type declares in its own Reflect.
    template <class B>
    TypeBuilder& Inherit() {
        static_assert(std::is_base_of_v<B, T>);
        // The base's Reflect runs on a scratch entry, so the base need not be registered and the
        // registry is not touched. Its closures cast to B, which holds for a T as well. Fields are
        // appended at the point of the call, so calling this first lists the base's fields first.
        TypeInfo base;
        TypeBuilder<B> b(base);
        B::Reflect(b);
        info_.fields.insert(info_.fields.end(), base.fields.begin(), base.fields.end());
        return *this;
    }

private:
    TypeInfo& info_;
};

// Registers T (once) and runs its static Reflect(TypeBuilder<T>&) when it has one.
template <class T>
TypeInfo& RegisterType(std::string name) {
    // A repeated registration returns the first entry and ignores the new name; running Reflect
    // again would list each field twice.
    if (const TypeInfo* existing = TypeRegistry::Instance().Find(std::type_index(typeid(T))))
        return const_cast<TypeInfo&>(*existing);
    TypeInfo info;
    info.name = std::move(name);
    info.type = std::type_index(typeid(T));
    info.kind = std::is_base_of_v<ScriptableObject, T> ? TypeKind::Asset : TypeKind::Component;
    if constexpr (std::is_base_of_v<Component, T>) info.frameHooks = FrameHooksOf<T>();
    if constexpr (std::is_default_constructible_v<T>) info.create = [] { return std::unique_ptr<Object>(new T()); };
    // Stored before Reflect runs, so the builder writes to the entry's final place.
    TypeInfo& stored = TypeRegistry::Instance().Add(std::move(info));
    // A type without a static Reflect is still registered, with no fields or actions.
    if constexpr (requires(TypeBuilder<T>& b) { T::Reflect(b); }) {
        TypeBuilder<T> builder(stored);
        T::Reflect(builder);
    }
    return stored;
}

// Sets a field by its registered name; false (and nothing set) for an unknown name or a value of
// another type.
template <class V>
bool SetFieldByName(Object& target, std::string_view field, const V& value) {
    // typeid of the reference gives the object's actual type, so a target passed as its base still
    // finds the fields of its own class.
    const TypeInfo* t = TypeRegistry::Instance().Find(std::type_index(typeid(target)));
    const FieldInfo* f = t ? t->FindField(field) : nullptr;
    // The type must match exactly, with no conversion: 3 for a float field returns false where
    // 3.0f works, and a string field needs a std::string, not a literal.
    if (!f || !f->assign || f->valueType != std::type_index(typeid(V))) return false;
    f->assign(target, &value);
    return true;
}

}  // namespace engine

// Registration from a static initialiser in the type's own .cpp file (every object file is linked).
#define ENGINE_REGISTER_TYPE(T) \
    [[maybe_unused]] static const bool engineRegistered_##T = (::engine::RegisterType<T>(#T), true)
// E is pasted into a variable name, so it must be a plain identifier without "::". The comma
// expression turns the void call into the bool that the static needs.
#define ENGINE_REGISTER_ENUM(E, ...) \
    [[maybe_unused]] static const bool engineRegisteredEnum_##E = (::engine::RegisterEnum<E>(#E, {__VA_ARGS__}), true)

#include "engine/core/GameObject.h"

template <class T>
T* engine::FieldCodec<engine::Ref<T>, std::enable_if_t<std::is_base_of_v<engine::Object, T> &&
                                                        !std::is_base_of_v<engine::ScriptableObject, T>>>::FindOn(
    GameObject* go) {
    // Both branches dereference `go`, so the caller must pass an object.
    if constexpr (std::is_same_v<T, Transform>) {
        return go->transform();
    } else {
        return go->GetComponent<T>();
    }
}
