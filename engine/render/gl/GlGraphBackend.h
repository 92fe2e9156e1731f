#pragma once
// The render graph on OpenGL: graph textures are GL textures with a framebuffer each, raster passes
// bind that framebuffer, and full-screen material draws compile each shader pass once, set the
// material's values on the uniforms of the same name and bind a 1x1 white texture to every sampler
// the material leaves unbound. Needs the current context and its device.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/gl/GlRenderTarget.h"
#include "engine/render/gl/GlShaderProgram.h"
#include "engine/render/gl/GlTexture.h"
#include "engine/render/graph/RenderGraphBackend.h"

namespace engine::gl {

class Device;

class GlGraphBackend : public RenderGraphBackend {
public:
    explicit GlGraphBackend(Device& device);
    ~GlGraphBackend() override;

    // A texture the backend does not own (a camera's colour) under a graph id; the same texture
    // keeps its id.
    BackendTexture Import(Texture& texture);
    // The GL texture behind a graph id (resolved when multisampled); null when unknown.
    Texture* Find(BackendTexture texture);
    RenderTarget* TargetOf(BackendTexture texture);

    BackendTexture CreateTexture(const TextureDesc& desc) override;
    void DestroyTexture(BackendTexture texture) override;
    void ClearTexture(BackendTexture texture, const Color& colour) override;
    void BeginRasterPass(std::string_view name, BackendTexture target, const TextureDesc& targetDesc) override;
    void SetViewport(int x, int y, int width, int height) override;
    void DrawFullScreen(const Material& material, int shaderPass) override;
    void EndRasterPass() override;

    int draws() const { return draws_; }
    // Waits until the GPU has run every command given so far (for timing).
    static void Finish();

private:
    struct Entry {
        std::unique_ptr<Texture> texture;
        std::unique_ptr<RenderTarget> target;
        Texture* external = nullptr;
        unsigned externalId = 0;
    };
    struct Uniform {
        std::string name;
        int location;
        unsigned type;
    };
    struct Program {
        std::unique_ptr<ShaderProgram> program;
        std::vector<Uniform> uniforms;
        bool inspected = false;
    };
    RenderTarget* Target(BackendTexture texture);
    Program& ProgramFor(const Material& material, int shaderPass);

    Device& device_;
    std::map<BackendTexture, Entry> textures_;
    std::map<std::pair<std::uint64_t, int>, Program> programs_;
    std::unique_ptr<Texture> unbound_;
    BackendTexture next_ = 1;
    BackendTexture current_ = 0;
    int draws_ = 0;
};

}  // namespace engine::gl
