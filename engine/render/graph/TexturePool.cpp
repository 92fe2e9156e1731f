/*
 * Hands out backend textures by description and takes them back, destroying those left idle too
 * long. Entries keep their texture while free, and the frame counter advanced by EndFrame measures
 * their idle time.
 */
#include "engine/render/graph/TexturePool.h"

#include <algorithm>

namespace engine {

TexturePool::~TexturePool() {
    for (const Entry& e : entries_) backend_.DestroyTexture(e.texture);
}

BackendTexture TexturePool::Acquire(const TextureDesc& desc) {
    for (Entry& e : entries_) {
        if (!e.inUse && e.desc.SameResource(desc)) {
            e.inUse = true;
            e.lastUsedFrame = frame_;
            return e.texture;
        }
    }
    Entry e;
    e.desc = desc;
    e.texture = backend_.CreateTexture(desc);
    e.inUse = true;
    e.lastUsedFrame = frame_;
    entries_.push_back(e);
    return e.texture;
}

void TexturePool::Release(BackendTexture texture) {
    for (Entry& e : entries_) {
        if (e.texture == texture) {
            e.inUse = false;
            e.lastUsedFrame = frame_;
            return;
        }
    }
}

void TexturePool::EndFrame() {
    std::erase_if(entries_, [&](const Entry& e) {
        // With kKeptFrames 3, a texture last used in frame 5 survives the end of frame 8 (8 - 5 =
        // 3) and goes at the end of frame 9. One still in use stays regardless.
        if (e.inUse || frame_ - e.lastUsedFrame <= kKeptFrames) return false;
        backend_.DestroyTexture(e.texture);
        return true;
    });
    ++frame_;
}

std::size_t TexturePool::inUse() const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.inUse; }));
}

}  // namespace engine
