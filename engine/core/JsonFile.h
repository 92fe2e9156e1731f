#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Reads one JSON data file. False, with "<file>: <what> file not found" or "<file>: malformed
// JSON: ..." in *error, when it cannot.
bool ReadJsonFile(const std::filesystem::path& file, const std::string& label, const char* what,
                  nlohmann::json* out, std::string* error);

// Whether a name from a data file or the command line stays inside the folder it is looked up in:
// not empty, relative, with no ".." or "." step.
bool IsPathInsideFolder(std::string_view relative);

}  // namespace engine
