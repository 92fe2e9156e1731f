#pragma once
// An RGBA image held in memory (8 bits a channel, row 0 at the bottom). Pixel writes stay in
// memory until Apply, which hands the texture to the renderer when one is installed (none
// headless).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Texture2D : public Object {
public:
    // Starts transparent black; sizes below 1 become 1.
    Texture2D(int width, int height);
    // An image file's pixels, rows from the top: the texture Texture2D(width, height) becomes when
    // each of its rows from the bottom is set by SetPixelBlock from the image's row for it, without
    // clearing the pixels first.
    Texture2D(int width, int height, const std::uint8_t* topDownRgba);

    int width() const { return width_; }
    int height() const { return height_; }

    // Outside the texture: SetPixel does nothing, GetPixel reads the nearest edge pixel.
    void SetPixel(int x, int y, const Color& c);
    Color GetPixel(int x, int y) const;
    void SetPixels(const Color& c);  // every pixel
    // A block of RGBA8 pixels (rows from the bottom) at (x, y); the part outside is dropped.
    void SetPixelBlock(int x, int y, int w, int h, const std::uint8_t* rgba);
    const std::vector<std::uint8_t>& data() const { return data_; }

    // Hands the pixels to the renderer (if any) and marks them applied.
    void Apply();
    // Bumped by every pixel write and by Apply; a renderer uploads when they differ.
    std::uint64_t contentVersion() const { return contentVersion_; }
    std::uint64_t appliedVersion() const { return appliedVersion_; }

    // The renderer's upload, installed by a backend that draws; headless none is installed.
    using Uploader = std::function<void(const Texture2D&)>;
    static void SetUploader(Uploader uploader);
    static bool HasUploader();

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> data_;
    std::uint64_t contentVersion_ = 0;
    std::uint64_t appliedVersion_ = 0;
};

}  // namespace engine
