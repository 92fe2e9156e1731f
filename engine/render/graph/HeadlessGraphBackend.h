#pragma once
// The render graph's backend without a GPU: it keeps the textures' descriptions and records what
// each frame asked for, so headless runs and tests can read it.
#include <map>
#include <string>
#include <vector>

#include "engine/render/graph/RenderGraphBackend.h"

namespace engine {

class HeadlessGraphBackend : public RenderGraphBackend {
public:
    enum class Op { Clear, BeginPass, Viewport, Draw, EndPass };
    struct Command {
        Op op = Op::Clear;
        std::string pass;        // the raster pass it belongs to
        BackendTexture target = 0;
        TextureDesc targetDesc;  // BeginPass
        int viewport[4] = {0, 0, 0, 0};
        std::string material;    // Draw
        int shaderPass = 0;      // Draw
    };

    BackendTexture CreateTexture(const TextureDesc& desc) override;
    void DestroyTexture(BackendTexture texture) override;
    void ClearTexture(BackendTexture texture, const Color& colour) override;
    void BeginRasterPass(std::string_view name, BackendTexture target, const TextureDesc& targetDesc) override;
    void SetViewport(int x, int y, int width, int height) override;
    void DrawFullScreen(const Material& material, int shaderPass) override;
    void EndRasterPass() override;

    // Forgets the commands of the frame before (the textures stay).
    void BeginFrame() override { commands_.clear(); }
    const std::vector<Command>& commands() const { return commands_; }
    const TextureDesc* Find(BackendTexture texture) const;
    std::size_t liveTextures() const { return textures_.size(); }
    std::size_t texturesCreated() const { return created_; }

private:
    Command& Push(Op op, BackendTexture target);

    std::map<BackendTexture, TextureDesc> textures_;
    std::vector<Command> commands_;
    std::string currentPass_;
    BackendTexture currentTarget_ = 0;
    BackendTexture next_ = 1;
    std::size_t created_ = 0;
};

}  // namespace engine
