#pragma once
// The unqualified class name of an object's dynamic type, as the role and controller log lines
// print it ("BatterRole", "AIController").
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>

namespace Tarrowind::CharacterSystem::Entities {

// Worked out from the mangled name each time.
inline std::string DemangledClassName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    const std::size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// A figure changes role several times a play and each change logs the class: the demangling
// (thousands of instructions) is done once per type. A name depends on the type alone; the map's
// nodes keep the returned names in place while others are added.
inline const std::string& ClassNameOf(const std::type_info& type) {
    thread_local std::unordered_map<const std::type_info*, std::string> known;
    auto it = known.find(&type);
    if (it == known.end()) it = known.emplace(&type, DemangledClassName(type)).first;
    return it->second;
}

template <class T>
const std::string& ClassName(const T& object) {
    return ClassNameOf(typeid(object));
}

}  // namespace Tarrowind::CharacterSystem::Entities
