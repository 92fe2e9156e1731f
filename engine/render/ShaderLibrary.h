#pragma once
// Shader files read from the shader folder, one shared instance per file.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/EngineModule.h"
#include "engine/render/Shader.h"

namespace engine {

class ShaderLibrary : public EngineModule {
public:
    explicit ShaderLibrary(Engine& engine);

    // ./Assets/Shaders when present, else the source tree's.
    const std::filesystem::path& directory() const { return directory_; }
    void SetDirectory(std::filesystem::path dir);

    // `file` is relative to the shader folder (no absolute paths, no ".."). Null, with the reason in
    // *error, when the file is missing or is not a shader file.
    std::shared_ptr<Shader> Load(std::string_view file, std::string* error);

private:
    std::filesystem::path directory_;
    std::map<std::string, std::shared_ptr<Shader>, std::less<>> cache_;
};

}  // namespace engine
