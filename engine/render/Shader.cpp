/*
 * Splits a shader text into passes and prepares each one for the GLSL compiler. Parse first
 * gathers the lines under each #pass heading while counting them, then checks every pass for its
 * two stage markers and its leading #version line and inserts a #line directive. The first failure
 * ends the parse with a null result, so a returned shader has at least one pass.
 */
#include "engine/render/Shader.h"

#include <fmt/format.h>

#include <filesystem>

namespace engine {

namespace {
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Compares whole trimmed lines, so a marker with anything after it, even a comment, does not
// count.
bool HasLine(std::string_view text, std::string_view line) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        if (Trim(text.substr(pos, end - pos)) == line) return true;
        pos = end + 1;
    }
    return false;
}
}  // namespace

std::shared_ptr<Shader> Shader::Parse(std::string_view text, std::string file, std::string* error) {
    static std::uint64_t nextSerial = 1;
    auto fail = [&](int line, std::string_view what) -> std::shared_ptr<Shader> {
        if (error) *error = fmt::format("{}: line {}: {}", file, line, what);
        return nullptr;
    };
    struct Raw {
        std::string name;
        int firstLine;  // of the pass's text
        std::string text;
    };
    std::vector<Raw> raw;
    std::string before;  // text ahead of the first #pass line
    int lineNo = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        const std::string_view trimmed = Trim(line);
        // The check of the sixth character keeps words such as "#passes" from starting a pass.
        if (trimmed.starts_with("#pass") && (trimmed.size() == 5 || trimmed[5] == ' ' || trimmed[5] == '\t')) {
            raw.push_back(Raw{std::string(Trim(trimmed.substr(5))), lineNo + 1, {}});
            continue;
        }
        std::string& into = raw.empty() ? before : raw.back().text;
        into.append(line);
        into.push_back('\n');
    }
    if (raw.empty()) {
        // With no heading the whole text is one pass named after the file: "water.glsl" gives
        // "water".
        raw.push_back(Raw{std::filesystem::path(file).stem().string(), 1, std::move(before)});
    } else if (!Trim(before).empty()) {
        // Only comments may come before the first pass.
        int n = 0;
        for (std::size_t pos = 0; pos < before.size();) {
            // Every gathered line was given a newline, so this find always succeeds; the scan for
            // #version relies on the same.
            std::size_t end = before.find('\n', pos);
            const std::string_view line = Trim(std::string_view(before).substr(pos, end - pos));
            ++n;
            if (!line.empty() && !line.starts_with("//")) return fail(n, "text before the first #pass");
            pos = end + 1;
        }
    }

    std::shared_ptr<Shader> shader(new Shader());
    for (Raw& r : raw) {
        if (!HasLine(r.text, "#ifdef VERTEX") || !HasLine(r.text, "#ifdef FRAGMENT"))
            return fail(r.firstLine > 1 ? r.firstLine - 1 : 1,
                        fmt::format("pass \"{}\" needs an #ifdef VERTEX and an #ifdef FRAGMENT stage", r.name));
        // The version line stays first; a #line after it gives the driver the file's numbering.
        std::string source;
        std::size_t start = 0;
        int versionLine = 0;
        for (std::size_t pos = 0, n = 0; pos < r.text.size(); ++n) {
            std::size_t end = r.text.find('\n', pos);
            const std::string_view line = Trim(std::string_view(r.text).substr(pos, end - pos));
            if (line.starts_with("#version")) {
                versionLine = r.firstLine + static_cast<int>(n);
                start = end + 1;
                source = std::string(line) + "\n";
                break;
            }
            // Only blank lines and // comments may precede #version; they are dropped from the
            // source.
            if (!line.empty() && !line.starts_with("//")) break;
            pos = end + 1;
        }
        if (versionLine == 0)
            return fail(r.firstLine, fmt::format("pass \"{}\" must start with its #version line", r.name));
        source += fmt::format("#line {}\n", versionLine + 1);
        source.append(r.text, start, std::string::npos);
        shader->passes_.push_back(Pass{std::move(r.name), std::move(source)});
    }
    // Moved only now, because fail holds a reference to file and puts it in its messages.
    shader->file_ = std::move(file);
    shader->serial_ = nextSerial++;
    return shader;
}

}  // namespace engine
