/*
 * Reads a whole JSON file into memory and parses it, turning failures into one message for the
 * caller, and separately judges from its text whether a relative name could step out of a folder.
 */
#include "engine/core/JsonFile.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace engine {

// The text is parsed before *out is assigned, so a failed read leaves *out as it was. out must not
// be null; error may be.
bool ReadJsonFile(const std::filesystem::path& file, const std::string& label, const char* what, nlohmann::json* out,
                  std::string* error) {
    auto fail = [&](std::string msg) {
        if (error) *error = std::move(msg);
        return false;
    };
    // Only regular files: a folder of that name opens on some systems and then fails inside the reader.
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status)) return fail(fmt::format("{}: {} file not found", label, what));
    if (!std::filesystem::is_regular_file(status)) return fail(fmt::format("{}: {} file is not a regular file", label, what));
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail(fmt::format("{}: {} file cannot be opened", label, what));
    std::stringstream text;
    // An empty file leaves text empty, which the parser then rejects as malformed JSON.
    text << in.rdbuf();
    if (in.bad()) return fail(fmt::format("{}: {} file cannot be read", label, what));
    try {
        *out = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::exception& e) {
        // Parse errors, and numbers too large for a double (out_of_range).
        return fail(fmt::format("{}: malformed JSON: {}", label, e.what()));
    } catch (const std::exception& e) {
        return fail(fmt::format("{}: {} file cannot be read: {}", label, what, e.what()));
    }
    return true;
}

bool IsPathInsideFolder(std::string_view relative) {
    const std::filesystem::path rel{std::string(relative)};
    // On Windows "C:notes.json" counts as relative yet names a drive, so the root name is tested
    // as well.
    if (relative.empty() || !rel.is_relative() || rel.has_root_name()) return false;
    // Any ".." step is refused, even in "a/../b.json", which would end up inside the folder.
    for (const auto& part : rel)
        if (part == ".." || part == ".") return false;
    return true;
}

}  // namespace engine
