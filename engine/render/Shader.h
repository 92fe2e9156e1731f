#pragma once
// A shader file under Assets/Shaders: one or more passes, each a GLSL 330 program in the backend's
// one-file form (both stages in one text, under "#ifdef VERTEX" and "#ifdef FRAGMENT"). A file
// without a "#pass <name>" line is one pass; otherwise each such line starts the next pass. Draws
// name a pass by its index. Compiling is the backend's business.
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
        // Keeps the file's line numbers in the driver's messages.
        std::string source;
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
