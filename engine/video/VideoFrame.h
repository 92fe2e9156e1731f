#pragma once
#include <cstdint>
#include <vector>

namespace engine {

// One decoded picture: RGBA bytes with row 0 at the bottom (as Texture2D keeps them), and when
// it is due: the pass over the clip (0 first, one more at every loop) and the time in that pass.
struct VideoFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    int pass = 0;
    double time = 0.0;
};

}  // namespace engine
