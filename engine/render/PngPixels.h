#pragma once
// The pixels of a PNG picture as RGBA bytes, rows from the top.
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

struct PngPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    // The kind of picture the game's art is made of (8 bits a channel, RGB or RGBA, not
    // interlaced, no palette or transparency chunk), inflated as the general decoder (stb_image)
    // does and unfiltered faster. False for anything else or anything damaged: the caller then
    // hands the file to the general decoder, which decides.
    static bool DecodePlain(std::string_view png, PngPixels* out);
};

}  // namespace engine
