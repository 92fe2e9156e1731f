#include "engine/render/graph/HeadlessGraphBackend.h"

#include "engine/render/Material.h"

namespace engine {

BackendTexture HeadlessGraphBackend::CreateTexture(const TextureDesc& desc) {
    const BackendTexture id = next_++;
    textures_[id] = desc;
    ++created_;
    return id;
}

void HeadlessGraphBackend::DestroyTexture(BackendTexture texture) { textures_.erase(texture); }

void HeadlessGraphBackend::ClearTexture(BackendTexture texture, const Color&) {
    commands_.push_back(Command{.op = Op::Clear, .pass = currentPass_, .target = texture});
}

void HeadlessGraphBackend::BeginRasterPass(std::string_view name, BackendTexture target, const TextureDesc& targetDesc) {
    currentPass_ = std::string(name);
    currentTarget_ = target;
    commands_.push_back(Command{.op = Op::BeginPass, .pass = currentPass_, .target = target, .targetDesc = targetDesc});
}

void HeadlessGraphBackend::SetViewport(int x, int y, int width, int height) {
    commands_.push_back(
        Command{.op = Op::Viewport, .pass = currentPass_, .target = currentTarget_, .viewport = {x, y, width, height}});
}

void HeadlessGraphBackend::DrawFullScreen(const Material& material, int shaderPass) {
    commands_.push_back(Command{.op = Op::Draw, .pass = currentPass_, .target = currentTarget_,
                                .material = material.name(), .shaderPass = shaderPass});
}

void HeadlessGraphBackend::EndRasterPass() {
    commands_.push_back(Command{.op = Op::EndPass, .pass = currentPass_, .target = currentTarget_});
    currentPass_.clear();
    currentTarget_ = 0;
}

const TextureDesc* HeadlessGraphBackend::Find(BackendTexture texture) const {
    auto it = textures_.find(texture);
    return it == textures_.end() ? nullptr : &it->second;
}

}  // namespace engine
