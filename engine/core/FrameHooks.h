#pragma once
// Which per-frame hooks a component type overrides. The frame walks, per hook, only the components
// whose type overrides it: calling the empty base hook of the others does nothing.
#include <concepts>

namespace engine {

class Component;

enum FrameHook : unsigned char {
    kFixedUpdateHook = 1 << 0,
    kUpdateHook = 1 << 1,
    kLateUpdateHook = 1 << 2,
    kAllFrameHooks = kFixedUpdateHook | kUpdateHook | kLateUpdateHook,
};

namespace detail {
// Name lookup finds the most derived declaration: the base's own member means no override. A
// hook that cannot be named from here (private, overloaded) counts as overridden.
template <class T>
concept InheritsFixedUpdate = std::same_as<decltype(&T::FixedUpdate), void (Component::*)()>;
template <class T>
concept InheritsUpdate = std::same_as<decltype(&T::Update), void (Component::*)()>;
template <class T>
concept InheritsLateUpdate = std::same_as<decltype(&T::LateUpdate), void (Component::*)()>;
}  // namespace detail

template <class T>
constexpr unsigned char FrameHooksOf() {
    unsigned char hooks = 0;
    if constexpr (!detail::InheritsFixedUpdate<T>) hooks |= kFixedUpdateHook;
    if constexpr (!detail::InheritsUpdate<T>) hooks |= kUpdateHook;
    if constexpr (!detail::InheritsLateUpdate<T>) hooks |= kLateUpdateHook;
    return hooks;
}

}  // namespace engine
