#pragma once
// The drawing state of the current context: shaders by name from the shader folder, GL textures
// for the engine's CPU textures (uploaded again whenever a texture's contentVersion changes),
// blend and depth state, streamed triangles, full-screen draws, and counts of draw calls and
// texture binds. Made once the context exists; dies before it.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/render/DrawList.h"
#include "engine/render/gl/GlShaderProgram.h"
#include "engine/render/gl/GlTexture.h"

namespace engine {
class Texture2D;
}

namespace engine::gl {

class Device {
public:
    struct Stats {
        int drawCalls = 0;
        int textureBinds = 0;
        int uploads = 0;
    };

    explicit Device(std::filesystem::path shaderDirectory);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    static Device* Current();

    // "<name>.glsl" in the shader folder, loaded once (a broken one is reported once and stays
    // invalid). Never null.
    ShaderProgram& Shader(const std::string& name);
    const std::filesystem::path& shaderDirectory() const { return shaderDirectory_; }

    // The GL texture for a CPU texture, uploaded when new or changed; null gives plain white.
    Texture& TextureFor(const Texture2D* texture);
    Texture& White() { return *white_; }
    // Magenta: what a missing picture shows.
    Texture& Placeholder() { return *placeholder_; }

    // Binds to a texture unit (counted when it changes what the unit holds), with a sampler.
    void BindTexture(int unit, const Texture& texture, bool repeat = false);
    void SetBlend(BlendMode mode);
    void SetDepth(bool test, bool write);
    void Clear(const Color& color, bool depth);

    // Triangles from client memory, three vertices each, with the current program.
    void DrawTriangles(const Vertex* vertices, std::size_t count);
    // Every batch of a list with the given program (which must take uTexture on unit 0).
    void Submit(const engine::DrawList& list, ShaderProgram& program);
    // Forgets what it believes is bound (after code that set GL state itself).
    void ForgetState();
    // One triangle that covers the viewport; the vertex stage gets gl_VertexID 0..2 and no attributes.
    void DrawFullscreen();

    // Waits until every command sent so far has been carried out (benchmarks).
    void Finish();

    Stats& stats() { return stats_; }
    void ResetStats() { stats_ = {}; }
    // Drops GL copies of CPU textures no frame has used for a while (and forgets any state cache).
    void EndFrame();

private:
    struct CachedTexture {
        std::unique_ptr<Texture> gl;
        std::uint64_t version = ~0ull;
        std::uint64_t lastFrame = 0;
    };
    std::filesystem::path shaderDirectory_;
    std::map<std::string, std::unique_ptr<ShaderProgram>> shaders_;
    std::map<std::uint64_t, CachedTexture> textures_;
    std::unique_ptr<Texture> white_;
    std::unique_ptr<Texture> placeholder_;
    unsigned vao_ = 0;
    unsigned vbo_ = 0;
    std::size_t vboCapacity_ = 0;
    unsigned emptyVao_ = 0;
    unsigned samplers_[2] = {0, 0};
    unsigned boundTexture_[8] = {};
    int blend_ = -1;
    int depth_ = -1;
    std::uint64_t frame_ = 0;
    Stats stats_;
};

}  // namespace engine::gl
