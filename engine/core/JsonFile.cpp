#include "engine/core/JsonFile.h"

#include <fmt/format.h>

#include <fstream>

namespace engine {

bool ReadJsonFile(const std::filesystem::path& file, const std::string& label, const char* what, nlohmann::json* out,
                  std::string* error) {
    std::ifstream in(file);
    if (!in) {
        if (error) *error = fmt::format("{}: {} file not found", label, what);
        return false;
    }
    try {
        *out = nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        if (error) *error = fmt::format("{}: malformed JSON: {}", label, e.what());
        return false;
    }
    return true;
}

}  // namespace engine
