#pragma once
// A shader file under Assets/Shaders: one or more passes, each a GLSL 330 vertex and fragment
// stage. In the file a pass starts at "#pass <name>" and its stages at "#vertex" and "#fragment";
// draws name a pass by its index. Compiling is the backend's business.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Shader {
public:
    struct Pass {
        std::string name;
        std::string vertexSource;
        std::string fragmentSource;
    };

    // Null, with "<file>: line N: ..." in *error, when the text is not a shader file.
    static std::shared_ptr<Shader> Parse(std::string_view text, std::string file, std::string* error);

    // As named by materials (relative to the shader folder).
    const std::string& file() const { return file_; }
    const std::vector<Pass>& passes() const { return passes_; }
    int passCount() const { return static_cast<int>(passes_.size()); }
    // Distinct for every parsed shader of the run; backends key their compiled programs on it.
    std::uint64_t serial() const { return serial_; }

private:
    Shader() = default;
    std::string file_;
    std::vector<Pass> passes_;
    std::uint64_t serial_ = 0;
};

}  // namespace engine
