/*
 * Keeps RGBA8 pixels in one tightly packed array, bottom row first, and raises a version number
 * when they are written. Float colours pass through ToByte on the way in, while raw blocks are
 * clipped and copied as bytes. Writes only raise contentVersion_; Apply then makes appliedVersion_
 * equal to it and passes the texture to the process-wide uploader, if one has been set.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {
// Built on first use, so an uploader can be set even while other globals are still being
// constructed.
Texture2D::Uploader& GlobalUploader() {
    static Texture2D::Uploader u;
    return u;
}

// Clamps to 0..1 and rounds to nearest: 0.5 gives 127.5, which becomes 128.
std::uint8_t ToByte(float v) {
    if (!(v > 0.f)) return 0;  // also NaN
    if (v >= 1.f) return 255;
    return static_cast<std::uint8_t>(std::lround(v * 255.f));
}
}  // namespace

Texture2D::Texture2D(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)),
      data_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0) {}

Texture2D::Texture2D(int width, int height, const std::uint8_t* topDownRgba)
    : width_(std::max(width, 1)), height_(std::max(height, 1)) {
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 4;
    if (width_ != width || height_ != height || !topDownRgba) {
        // Not every pixel comes from a row: cleared, then the rows there are, one at a time.
        data_.assign(rowBytes * static_cast<std::size_t>(height_), 0);
        // Texture row y takes image row height - 1 - y: with height 4, row 0 comes from image row
        // 3. A null image copies nothing, so the pixels stay transparent black.
        for (int y = 0; y < height; ++y)
            SetPixelBlock(0, y, width, 1,
                          topDownRgba ? topDownRgba + static_cast<std::size_t>(height - 1 - y) * width * 4 : nullptr);
        return;
    }
    data_.reserve(rowBytes * static_cast<std::size_t>(height_));
    for (int y = height_ - 1; y >= 0; --y) {
        const std::uint8_t* row = topDownRgba + static_cast<std::size_t>(y) * rowBytes;
        data_.insert(data_.end(), row, row + rowBytes);
    }
    // Matches the bumps that height_ calls of SetPixelBlock would make, so either way of filling
    // leaves the same version.
    contentVersion_ = static_cast<std::uint64_t>(height_);  // one block a row
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
    data_[i] = ToByte(c.r);
    data_[i + 1] = ToByte(c.g);
    data_[i + 2] = ToByte(c.b);
    data_[i + 3] = ToByte(c.a);
    ++contentVersion_;
}

Color Texture2D::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
    return {data_[i] / 255.f, data_[i + 1] / 255.f, data_[i + 2] / 255.f, data_[i + 3] / 255.f};
}

void Texture2D::SetPixels(const Color& c) {
    const std::uint8_t px[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    for (std::size_t i = 0; i < data_.size(); i += 4) std::copy(px, px + 4, data_.begin() + static_cast<std::ptrdiff_t>(i));
    ++contentVersion_;
}

void Texture2D::SetPixelBlock(int x, int y, int w, int h, const std::uint8_t* rgba) {
    if (!rgba) return;
    // The block's columns inside the texture, the same on every row: one copy a row.
    const int first = static_cast<int>(std::clamp<std::int64_t>(-static_cast<std::int64_t>(x), 0, std::max(w, 0)));
    // Width 8, x = -2, w = 5 gives first 2 and end 5, filling texture columns 0 to 2; 64-bit
    // arithmetic keeps extreme offsets from overflowing.
    const int end = static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(width_) - x, 0, std::max(w, 0)));
    for (int row = 0; row < h; ++row) {
        const std::int64_t ty = static_cast<std::int64_t>(y) + row;
        if (ty < 0 || ty >= height_ || first >= end) continue;
        const std::size_t d = (static_cast<std::size_t>(ty) * width_ + static_cast<std::size_t>(x + first)) * 4;
        const std::size_t s = (static_cast<std::size_t>(row) * w + first) * 4;
        std::memcpy(data_.data() + d, rgba + s, static_cast<std::size_t>(end - first) * 4);
    }
    // Raised even when the whole block fell outside.
    ++contentVersion_;
}

void Texture2D::Apply() {
    // Raised without any write too, so a renderer comparing versions uploads again; both versions
    // are equal before the uploader sees the texture.
    ++contentVersion_;
    appliedVersion_ = contentVersion_;
    if (GlobalUploader()) GlobalUploader()(*this);
}

void Texture2D::SetUploader(Uploader uploader) { GlobalUploader() = std::move(uploader); }
bool Texture2D::HasUploader() { return static_cast<bool>(GlobalUploader()); }

}  // namespace engine
