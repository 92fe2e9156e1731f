#pragma once
#include <cstdint>

namespace engine {

// A texture of one recording of a render graph. A handle from an earlier recording is stale.
struct TextureHandle {
    int index = -1;
    std::uint64_t recording = 0;

    bool IsValid() const { return index >= 0; }
    friend bool operator==(const TextureHandle&, const TextureHandle&) = default;
};

}  // namespace engine
