#include "engine/render/Shader.h"

#include <fmt/format.h>

namespace engine {

namespace {
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}
}  // namespace

std::shared_ptr<Shader> Shader::Parse(std::string_view text, std::string file, std::string* error) {
    static std::uint64_t nextSerial = 1;
    auto fail = [&](int line, std::string_view what) -> std::shared_ptr<Shader> {
        if (error) *error = fmt::format("{}: line {}: {}", file, line, what);
        return nullptr;
    };
    std::shared_ptr<Shader> shader(new Shader());
    std::string* stage = nullptr;  // the source being filled
    bool stageStarted = false;     // whether it has had its first line
    int passLine = 0;
    auto passComplete = [&] {
        return shader->passes_.empty() ||
               (!shader->passes_.back().vertexSource.empty() && !shader->passes_.back().fragmentSource.empty());
    };
    int lineNo = 0;
    for (std::size_t pos = 0; pos < text.size() || (pos == text.size() && lineNo == 0);) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        const std::string_view trimmed = Trim(line);
        pos = end + 1;
        ++lineNo;
        if (trimmed.starts_with("#pass")) {
            if (!passComplete()) return fail(passLine, "a pass needs a #vertex and a #fragment stage");
            shader->passes_.push_back(Pass{std::string(Trim(trimmed.substr(5))), {}, {}});
            passLine = lineNo;
            stage = nullptr;
        } else if (trimmed == "#vertex" || trimmed == "#fragment") {
            if (shader->passes_.empty()) return fail(lineNo, "a stage before the first #pass");
            Pass& p = shader->passes_.back();
            stage = trimmed == "#vertex" ? &p.vertexSource : &p.fragmentSource;
            if (!stage->empty()) return fail(lineNo, fmt::format("the pass has two {} stages", trimmed));
            stageStarted = false;
        } else if (stage) {
            if (!stageStarted) {
                // Keeps the driver's line numbers those of the file; the version line must come first.
                stageStarted = true;
                if (trimmed.starts_with("#version")) {
                    *stage = fmt::format("{}\n#line {}\n", line, lineNo + 1);
                    continue;
                }
                *stage = fmt::format("#line {}\n", lineNo);
            }
            stage->append(line);
            stage->push_back('\n');
        } else if (!trimmed.empty() && !trimmed.starts_with("//")) {
            return fail(lineNo, "text outside a #vertex or #fragment stage");
        }
    }
    if (shader->passes_.empty()) return fail(1, "no #pass in the file");
    if (!passComplete()) return fail(passLine, "a pass needs a #vertex and a #fragment stage");
    shader->file_ = std::move(file);
    shader->serial_ = nextSerial++;
    return shader;
}

}  // namespace engine
