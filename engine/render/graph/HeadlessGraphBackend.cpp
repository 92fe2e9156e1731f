/*
 * Hands out texture ids that map to descriptions, and appends clears, pass boundaries, viewports
 * and draws to one list in call order. BeginRasterPass sets the pass name and target that later
 * commands copy, until EndRasterPass resets them; a clear made between passes therefore has an
 * empty pass name.
 */
#include "engine/render/graph/HeadlessGraphBackend.h"

#include "engine/render/Material.h"

namespace engine {

BackendTexture HeadlessGraphBackend::CreateTexture(const TextureDesc& desc) {
    // Counts up from 1 and does not reuse an id after DestroyTexture; 0 stays free to mean no
    // texture.
    const BackendTexture id = next_++;
    textures_[id] = desc;
    ++created_;
    return id;
}

void HeadlessGraphBackend::DestroyTexture(BackendTexture texture) { textures_.erase(texture); }

// The returned reference is for filling in at once: the next Push may move the vector's elements.
HeadlessGraphBackend::Command& HeadlessGraphBackend::Push(Op op, BackendTexture target) {
    Command& c = commands_.emplace_back();
    c.op = op;
    c.pass = currentPass_;
    c.target = target;
    return c;
}

void HeadlessGraphBackend::ClearTexture(BackendTexture texture, const Color&) { Push(Op::Clear, texture); }

void HeadlessGraphBackend::BeginRasterPass(std::string_view name, BackendTexture target, const TextureDesc& targetDesc) {
    currentPass_ = std::string(name);
    currentTarget_ = target;
    Push(Op::BeginPass, target).targetDesc = targetDesc;
}

void HeadlessGraphBackend::SetViewport(int x, int y, int width, int height) {
    Command& c = Push(Op::Viewport, currentTarget_);
    c.viewport[0] = x;
    c.viewport[1] = y;
    c.viewport[2] = width;
    c.viewport[3] = height;
}

void HeadlessGraphBackend::DrawFullScreen(const Material& material, int shaderPass) {
    Command& c = Push(Op::Draw, currentTarget_);
    c.material = material.name();
    c.shaderPass = shaderPass;
}

void HeadlessGraphBackend::EndRasterPass() {
    Push(Op::EndPass, currentTarget_);
    currentPass_.clear();
    currentTarget_ = 0;
}

const TextureDesc* HeadlessGraphBackend::Find(BackendTexture texture) const {
    auto it = textures_.find(texture);
    return it == textures_.end() ? nullptr : &it->second;
}

}  // namespace engine
