#pragma once
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

// Reads one JSON data file. False, with "<file>: <what> file not found" or "<file>: malformed
// JSON: ..." in *error, when it cannot.
bool ReadJsonFile(const std::filesystem::path& file, const std::string& label, const char* what,
                  nlohmann::json* out, std::string* error);

}  // namespace engine
