/*
 * Turns GLSL text into a linked program and sets its uniforms. A single source serves both stages:
 * it is compiled twice, with VERTEX or FRAGMENT defined, and picks its part by that define. A
 * failure is logged and leaves the program at 0, so Use() returns false and uniform locations come
 * out as -1. Setters write to the program that is current, so Use() must come before them.
 */
#include "engine/render/gl/GlShaderProgram.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <fstream>
#include <sstream>

#include "engine/core/Debug.h"

namespace engine::gl {
namespace {

// The stage's define goes right after the #version line, which must stay first.
std::string WithDefine(const std::string& source, const char* define) {
    // A source of "#version 330 core", a newline and a body becomes the version line, "#define
    // VERTEX" and the body. The version counts when it starts at the first character; otherwise a
    // 330 core line is put in front.
    const std::string line = std::string("#define ") + define + "\n";
    if (source.rfind("#version", 0) == 0) {
        const auto eol = source.find('\n');
        if (eol == std::string::npos) return source + "\n" + line;
        return source.substr(0, eol + 1) + line + source.substr(eol + 1);
    }
    return "#version 330 core\n" + line + source;
}

// GL counts the terminating null in the log length, so the buffer can end in '\0' as well as line
// breaks; both are cut to keep the logged message on a clean end.
std::string TrimLog(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

}  // namespace

ShaderProgram::ShaderProgram(const std::filesystem::path& file) : name_(file.generic_string()) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error_ = "Shader " + name_ + ": cannot be read";
        Debug::LogError(error_);
        return;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    const std::string source = ss.str();
    Build(WithDefine(source, "VERTEX"), WithDefine(source, "FRAGMENT"));
}

ShaderProgram::ShaderProgram(const std::string& name, const std::string& source) : name_(name) {
    Build(WithDefine(source, "VERTEX"), WithDefine(source, "FRAGMENT"));
}

ShaderProgram::ShaderProgram(const std::string& name, const std::string& vertexSource, const std::string& fragmentSource)
    : name_(name) {
    // The two sources go in as given, with no stage define and no default version line.
    Build(vertexSource, fragmentSource);
}

ShaderProgram::~ShaderProgram() {
    if (program_) glDeleteProgram(program_);
}

void ShaderProgram::Build(const std::string& vertex, const std::string& fragment) {
    auto compile = [&](GLenum stage, const std::string& text, const char* stageName, GLuint& out) {
        const char* ptr = text.c_str();
        // The name is stored in the caller's variable before the compile is checked, so the
        // clean-up at the end of Build also deletes a shader that failed.
        out = glCreateShader(stage);
        glShaderSource(out, 1, &ptr, nullptr);
        glCompileShader(out);
        GLint ok = GL_FALSE;
        glGetShaderiv(out, GL_COMPILE_STATUS, &ok);
        if (ok == GL_TRUE) return true;
        GLint len = 0;
        glGetShaderiv(out, GL_INFO_LOG_LENGTH, &len);
        std::string log(static_cast<std::size_t>(len > 0 ? len : 1), '\0');
        glGetShaderInfoLog(out, len, nullptr, log.data());
        error_ = "Shader " + name_ + ": the " + stageName + " stage does not compile: " + TrimLog(log);
        return false;
    };
    GLuint vs = 0, fs = 0;
    // A vertex failure stops here: the fragment stage is not compiled, fs stays 0, and error_
    // keeps the vertex message.
    const bool ok = compile(GL_VERTEX_SHADER, vertex, "vertex", vs) && compile(GL_FRAGMENT_SHADER, fragment, "fragment", fs);
    if (ok) {
        GLuint p = glCreateProgram();
        glAttachShader(p, vs);
        glAttachShader(p, fs);
        // Fixed attribute slots, shared by every vertex layout of the backend.
        glBindAttribLocation(p, 0, "aPosition");
        // Attribute slots take effect at link time, so these calls must stay before glLinkProgram.
        glBindAttribLocation(p, 1, "aUV");
        glBindAttribLocation(p, 2, "aColor");
        glLinkProgram(p);
        GLint linked = GL_FALSE;
        glGetProgramiv(p, GL_LINK_STATUS, &linked);
        if (linked == GL_TRUE) {
            program_ = p;
        } else {
            GLint len = 0;
            glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
            std::string log(static_cast<std::size_t>(len > 0 ? len : 1), '\0');
            glGetProgramInfoLog(p, len, nullptr, log.data());
            error_ = "Shader " + name_ + ": does not link: " + TrimLog(log);
            glDeleteProgram(p);
        }
    }
    // After a successful link GL only marks attached shaders for deletion and frees them along
    // with the program, so this is right on both paths.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!program_) Debug::LogError(error_);
}

bool ShaderProgram::Use() {
    // On failure the previously used program stays current, so a caller that ignores the result
    // would draw with the wrong shader.
    if (!program_) return false;
    glUseProgram(program_);
    return true;
}

int ShaderProgram::Location(const char* uniform) {
    auto it = locations_.find(std::string_view(uniform));
    if (it != locations_.end()) return it->second;
    const int loc = program_ ? glGetUniformLocation(program_, uniform) : -1;
    // A result of -1 is cached as well, so a uniform that the shader lacks, or that GL dropped as
    // unused, is asked for once and then skipped by the setters.
    locations_.emplace(uniform, loc);
    return loc;
}

void ShaderProgram::SetInt(const char* u, int v) {
    if (int l = Location(u); l >= 0) glUniform1i(l, v);
}
void ShaderProgram::SetFloat(const char* u, float v) {
    if (int l = Location(u); l >= 0) glUniform1f(l, v);
}
void ShaderProgram::SetVector2(const char* u, const Vector2& v) {
    if (int l = Location(u); l >= 0) glUniform2f(l, v.x, v.y);
}
void ShaderProgram::SetVector4(const char* u, const Vector4& v) {
    if (int l = Location(u); l >= 0) glUniform4f(l, v.x, v.y, v.z, v.w);
}
void ShaderProgram::SetColor(const char* u, const Color& c) { SetVector4(u, {c.r, c.g, c.b, c.a}); }
void ShaderProgram::SetMatrix(const char* u, const Matrix4x4& m) {
    // No transpose is needed, because glm stores matrices by column as GL expects.
    if (int l = Location(u); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace engine::gl
