#pragma once
// The methods that scene files may name as UI event listeners: a component type's registered
// name and a method name lead to a callable. Types register their own methods from a static
// initialiser in their .cpp file (UI_EVENT_METHOD).
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

class Component;

class UIEventRegistry {
public:
    using Method = std::function<void(Component&)>;

    static void Register(std::string typeName, std::string method, Method call);
    // Null when the type has no method of that name.
    static const Method* Find(std::string_view typeName, std::string_view method);

    template <class T>
    static bool RegisterMember(std::string typeName, std::string method, void (T::*member)()) {
        Register(std::move(typeName), std::move(method), [member](Component& c) { (static_cast<T&>(c).*member)(); });
        return true;
    }

private:
    static std::map<std::pair<std::string, std::string>, Method, std::less<>>& Table();
};

}  // namespace engine

// Registers T::M as "T"/"M" (T as it is registered for the scene files).
#define UI_EVENT_METHOD(T, M) \
    [[maybe_unused]] static const bool uiEventMethod_##T##_##M = ::engine::UIEventRegistry::RegisterMember<T>(#T, #M, &T::M)
