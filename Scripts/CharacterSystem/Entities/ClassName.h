#pragma once
// The unqualified class name of an object's dynamic type, as the role and controller log lines
// print it ("BatterRole", "AIController").
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace Tarrowind::CharacterSystem::Entities {

inline std::string ClassNameOf(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    const std::size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

template <class T>
std::string ClassName(const T& object) {
    return ClassNameOf(typeid(object));
}

}  // namespace Tarrowind::CharacterSystem::Entities
