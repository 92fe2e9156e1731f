#pragma once
// The textures a render graph creates each frame, kept between frames and handed out again for an
// equal description; one left unused for a few frames is destroyed.
#include <cstdint>
#include <vector>

#include "engine/render/graph/RenderGraphBackend.h"

namespace engine {

class TexturePool {
public:
    explicit TexturePool(RenderGraphBackend& backend) : backend_(backend) {}
    ~TexturePool();
    TexturePool(const TexturePool&) = delete;
    TexturePool& operator=(const TexturePool&) = delete;

    RenderGraphBackend& backend() { return backend_; }
    BackendTexture Acquire(const TextureDesc& desc);
    void Release(BackendTexture texture);
    // Ends a frame: free textures unused for more than `kKeptFrames` frames are destroyed.
    void EndFrame();

    static constexpr std::uint64_t kKeptFrames = 3;
    std::size_t size() const { return entries_.size(); }
    std::size_t inUse() const;

private:
    struct Entry {
        TextureDesc desc;
        BackendTexture texture = 0;
        bool inUse = false;
        std::uint64_t lastUsedFrame = 0;
    };
    RenderGraphBackend& backend_;
    std::vector<Entry> entries_;
    std::uint64_t frame_ = 0;
};

}  // namespace engine
