/*
 * Loads shader files from one folder and keeps each parsed shader under its relative path, so
 * later calls share the instance without reading the disk. Failures are not kept, so the next Load
 * tries the file again. SetDirectory empties the cache because the same relative path can name
 * another file in the new folder.
 */
#include "engine/render/ShaderLibrary.h"

#include "engine/core/AssetFolder.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace engine {

ShaderLibrary::ShaderLibrary(Engine&) {
    directory_ = DefaultAssetFolder("Shaders");
}

void ShaderLibrary::SetDirectory(std::filesystem::path dir) {
    directory_ = std::move(dir);
    cache_.clear();
}

std::shared_ptr<Shader> ShaderLibrary::Load(std::string_view file, std::string* error) {
    auto fail = [&](std::string msg) -> std::shared_ptr<Shader> {
        if (error) *error = std::move(msg);
        return nullptr;
    };
    const std::filesystem::path rel(file);
    if (file.empty() || rel.is_absolute()) return fail("a shader file is a path inside the shader folder");
    // Compares whole path parts, so "a..b.glsl" passes while "../a.glsl" is refused.
    for (const auto& part : rel)
        if (part == "..") return fail("a shader file may not leave the shader folder");
    if (auto it = cache_.find(rel.generic_string()); it != cache_.end()) return it->second;
    std::ifstream in(directory_ / rel, std::ios::binary);
    if (!in) return fail(fmt::format("shader file \"{}\" not found", (directory_ / rel).string()));
    std::ostringstream text;
    text << in.rdbuf();
    auto shader = Shader::Parse(text.str(), rel.generic_string(), error);
    if (!shader) return nullptr;
    cache_[rel.generic_string()] = shader;
    return shader;
}

}  // namespace engine
