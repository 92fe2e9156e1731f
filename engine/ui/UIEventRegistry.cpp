/*
 * Maps a pair of type name and method name to a callable, in one table shared by the whole
 * program.
 */
#include "engine/ui/UIEventRegistry.h"

namespace engine {

// Built on first use, because static initialisers in other files register here in no fixed order.
std::map<std::pair<std::string, std::string>, UIEventRegistry::Method, std::less<>>& UIEventRegistry::Table() {
    static std::map<std::pair<std::string, std::string>, Method, std::less<>> table;
    return table;
}

void UIEventRegistry::Register(std::string typeName, std::string method, Method call) {
    // Registering a pair again replaces its callable.
    Table()[{std::move(typeName), std::move(method)}] = std::move(call);
}

const UIEventRegistry::Method* UIEventRegistry::Find(std::string_view typeName, std::string_view method) {
    const auto& table = Table();
    const auto it = table.find(std::pair<std::string, std::string>(typeName, method));
    return it == table.end() ? nullptr : &it->second;
}

}  // namespace engine
