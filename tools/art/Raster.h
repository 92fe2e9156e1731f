#pragma once
// A float RGBA picture with anti-aliased shapes, for the art tool. Row 0 is the top, as PNG
// stores it. Shapes are signed-distance functions: a pixel is covered by how far its centre lies
// inside the edge, which gives smooth edges without supersampling.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

namespace art {

struct Rgba {
    float r = 0.f, g = 0.f, b = 0.f, a = 0.f;
};

// 0-255 channels, alpha 255 unless given.
constexpr Rgba Hex(int r, int g, int b, int a = 255) { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }
Rgba Mix(const Rgba& x, const Rgba& y, float t);
Rgba Shade(const Rgba& c, float factor);  // scales the colour channels, keeps alpha
Rgba WithAlpha(const Rgba& c, float a);

struct Point {
    float x = 0.f, y = 0.f;
};

class Raster {
public:
    Raster(int width, int height, Rgba fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    const Rgba& at(int x, int y) const { return pixels_[Index(x, y)]; }
    void Set(int x, int y, const Rgba& c);
    // `c` over the pixel, its alpha scaled by `coverage`.
    void Blend(int x, int y, const Rgba& c, float coverage = 1.f);

    // `distance(px, py)` is the signed distance in pixels from the shape's edge (negative inside),
    // evaluated at pixel centres within the box (x0, y0)-(x1, y1).
    template <class Distance>
    void Shape(float x0, float y0, float x1, float y1, Distance distance, const Rgba& c) {
        const int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
        const int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
        const int ix1 = std::min(width_ - 1, static_cast<int>(std::ceil(x1)) + 1);
        const int iy1 = std::min(height_ - 1, static_cast<int>(std::ceil(y1)) + 1);
        for (int y = iy0; y <= iy1; ++y)
            for (int x = ix0; x <= ix1; ++x) {
                const float cover = std::clamp(0.5f - distance(x + 0.5f, y + 0.5f), 0.f, 1.f);
                if (cover > 0.f) Blend(x, y, c, cover);
            }
    }

    void Disc(float cx, float cy, float radius, const Rgba& c);
    void Ellipse(float cx, float cy, float rx, float ry, const Rgba& c);
    // A line from a to b with round ends, `radius` thick on each side.
    void Capsule(Point a, Point b, float radius, const Rgba& c);
    // A line that thins from ra at a to rb at b.
    void Limb(Point a, Point b, float ra, float rb, const Rgba& c);
    void RoundRect(float x0, float y0, float x1, float y1, float radius, const Rgba& c);
    // A convex polygon, corners in either order.
    void Polygon(const std::vector<Point>& corners, const Rgba& c);
    // A ring between two radii.
    void Ring(float cx, float cy, float inner, float outer, const Rgba& c);

    // Draws `outline` just outside every opaque edge (one pixel wide), under the picture.
    void Outline(const Rgba& outline);
    // Every pixel through f(x, y, pixel) -> pixel.
    template <class F>
    void Map(F f) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) pixels_[Index(x, y)] = f(x, y, pixels_[Index(x, y)]);
    }
    // `other` drawn over this one with its top-left corner at (x, y).
    void Paste(const Raster& other, int x, int y);

    // 8-bit PNG; RGB when `alpha` is false. False when the file cannot be written.
    bool SavePng(const std::filesystem::path& file, bool alpha = true) const;

private:
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x); }
    int width_;
    int height_;
    std::vector<Rgba> pixels_;
};

// Deterministic value noise in [0, 1], periodic with `period` cells in x and y so textures tile.
float Hash(int x, int y, int seed);
float TileNoise(float x, float y, int period, int seed);
// Octaves of TileNoise; the period doubles with each octave.
float TileFbm(float x, float y, int period, int octaves, int seed);

}  // namespace art
