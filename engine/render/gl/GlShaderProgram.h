#pragma once
// A GLSL 330 program read from one file: the file starts with "#version 330 core" and holds
// both stages, the vertex stage under "#ifdef VERTEX" and the fragment stage under
// "#ifdef FRAGMENT" (the loader defines one of them per stage). A file that is missing or does
// not compile or link logs one error naming the file and the driver's message; the program is
// then not valid and Use() refuses, so its draws are skipped.
#include <filesystem>
#include <map>
#include <string>

#include "engine/core/Math.h"

namespace engine::gl {

class ShaderProgram {
public:
    // Loads and links at once; see valid() and error().
    explicit ShaderProgram(const std::filesystem::path& file);
    // From source text, `name` standing for the file in messages.
    ShaderProgram(const std::string& name, const std::string& source);
    // From the two stages' sources, each complete with its #version line.
    ShaderProgram(const std::string& name, const std::string& vertexSource, const std::string& fragmentSource);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    bool valid() const { return program_ != 0; }
    const std::string& error() const { return error_; }
    const std::string& name() const { return name_; }

    // Makes the program current; false (nothing bound) when it is not valid.
    bool Use();
    // Uniforms by name on the current program; unknown names are ignored.
    void SetInt(const char* uniform, int v);
    void SetFloat(const char* uniform, float v);
    void SetVector2(const char* uniform, const Vector2& v);
    void SetVector4(const char* uniform, const Vector4& v);
    void SetColor(const char* uniform, const Color& c);
    void SetMatrix(const char* uniform, const Matrix4x4& m);

private:
    void Build(const std::string& vertex, const std::string& fragment);
    int Location(const char* uniform);

    std::string name_;
    std::string error_;
    unsigned program_ = 0;
    std::map<std::string, int, std::less<>> locations_;
};

}  // namespace engine::gl
