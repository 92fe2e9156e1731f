/*
 * Turns simple shapes into anti-aliased pixels and writes the result as PNG. A shape method builds
 * a signed-distance function and hands it to Shape, which converts distance to coverage and passes
 * each touched pixel to Blend. Colours are stored as floats with straight, not premultiplied,
 * alpha, and Blend and Outline both rely on that. Drawing order matters, since later shapes go
 * over earlier ones and Outline sees just the alpha present when it runs. The noise functions at
 * the end use no picture state.
 */
#include "tools/art/Raster.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace art {

Rgba Mix(const Rgba& x, const Rgba& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// A factor above 1 brightens; the cap at 1 can shift the hue once a channel saturates.
Rgba Shade(const Rgba& c, float factor) {
    return {std::min(c.r * factor, 1.f), std::min(c.g * factor, 1.f), std::min(c.b * factor, 1.f), c.a};
}

Rgba WithAlpha(const Rgba& c, float a) { return {c.r, c.g, c.b, a}; }

Raster::Raster(int width, int height, Rgba fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

void Raster::Set(int x, int y, const Rgba& c) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[Index(x, y)] = c;
}

// Source-over for straight alpha: the colours are weighted by their alphas, then divided by the
// combined alpha. White at alpha 0.5 over opaque black gives sa 0.5, da 0.5, a 1 and so mid grey,
// still opaque.
void Raster::Blend(int x, int y, const Rgba& c, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Rgba& d = pixels_[Index(x, y)];
    const float sa = std::clamp(c.a * coverage, 0.f, 1.f);
    const float da = d.a * (1.f - sa);
    const float a = sa + da;
    // Both layers are fully transparent, so the division below would be by zero.
    if (a <= 0.f) {
        d = {};
        return;
    }
    d = {(c.r * sa + d.r * da) / a, (c.g * sa + d.g * da) / a, (c.b * sa + d.b * da) / a, a};
}

void Raster::Disc(float cx, float cy, float radius, const Rgba& c) {
    Shape(cx - radius, cy - radius, cx + radius, cy + radius,
          [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; }, c);
}

void Raster::Ellipse(float cx, float cy, float rx, float ry, const Rgba& c) {
    // The normalised distance has no unit; scaling by the smaller radius brings it back to about
    // pixels. It is exact along the short axis, but with radii 68 and 8 it grows by just 8/68 per
    // pixel at the long ends, so the edge is softer there. Neither radius may be zero.
    const float k = std::min(rx, ry);
    Shape(cx - rx, cy - ry, cx + rx, cy + ry,
          [=](float x, float y) { return (std::hypot((x - cx) / rx, (y - cy) / ry) - 1.f) * k; }, c);
}

namespace {
float SegmentDistance(Point p, Point a, Point b, float* along) {
    const float bx = b.x - a.x, by = b.y - a.y;
    const float len2 = bx * bx + by * by;
    // Projects p onto the line and clamps to the ends, which gives capsules their round caps. When
    // a and b coincide, t stays 0 and the result is the distance to a.
    const float t = len2 > 0.f ? std::clamp(((p.x - a.x) * bx + (p.y - a.y) * by) / len2, 0.f, 1.f) : 0.f;
    if (along) *along = t;
    return std::hypot(p.x - (a.x + bx * t), p.y - (a.y + by * t));
}
}  // namespace

void Raster::Capsule(Point a, Point b, float radius, const Rgba& c) { Limb(a, b, radius, radius, c); }

void Raster::Limb(Point a, Point b, float ra, float rb, const Rgba& c) {
    const float r = std::max(ra, rb);
    Shape(std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r,
          [=](float x, float y) {
              float t = 0.f;
              const float d = SegmentDistance({x, y}, a, b, &t);
              // The radius is taken at the nearest point of the centre line: with ra 7 and rb 17,
              // halfway along it is 12.
              return d - (ra + (rb - ra) * t);
          },
          c);
}

void Raster::RoundRect(float x0, float y0, float x1, float y1, float radius, const Rgba& c) {
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    Shape(x0, y0, x1, y1,
          [=](float x, float y) {
              // Measures from an inner box shrunk by the radius. For x from 20 to 29 and radius 3,
              // cx is 24.5 and hx 1.5, so at x = 20, level with the middle, qx is 3 and the
              // distance 3 - 3 = 0, right on the edge. The min term keeps the distance falling
              // inside the inner box.
              const float qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
              return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - radius;
          },
          c);
}

void Raster::Polygon(const std::vector<Point>& corners, const Rgba& c) {
    if (corners.size() < 3) return;
    float x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
    for (const Point& p : corners) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    // Signed area gives the winding, so the edge normals point outwards either way.
    float area = 0.f;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Point& p = corners[i];
        const Point& q = corners[(i + 1) % corners.size()];
        area += p.x * q.y - q.x * p.y;
    }
    const float sign = area >= 0.f ? 1.f : -1.f;
    Shape(x0, y0, x1, y1,
          [&](float x, float y) {
              float inside = -1e9f;
              float nearest = 1e9f;
              for (std::size_t i = 0; i < corners.size(); ++i) {
                  const Point& p = corners[i];
                  const Point& q = corners[(i + 1) % corners.size()];
                  const float ex = q.x - p.x, ey = q.y - p.y;
                  const float len = std::hypot(ex, ey);
                  // A repeated corner makes an edge of no length, which would divide by zero.
                  if (len <= 0.f) continue;
                  // Positive outside this edge.
                  const float side = sign * (ex * (p.y - y) - ey * (p.x - x)) / len;
                  // The largest edge distance is negative only when the point is inside all edges,
                  // which is why the corners must form a convex shape.
                  inside = std::max(inside, side);
                  nearest = std::min(nearest, SegmentDistance({x, y}, p, q, nullptr));
              }
              // Outside, the distance to the nearest segment is used instead, since the edge lines
              // run on past the corners and would give too small a distance there.
              return inside > 0.f ? nearest : inside;
          },
          c);
}

void Raster::Ring(float cx, float cy, float inner, float outer, const Rgba& c) {
    // Distance from the middle circle less half the thickness: radii 20 and 24 give mid 22 and
    // half 2, so both rims come out at 0.
    const float mid = (inner + outer) / 2, half = (outer - inner) / 2;
    Shape(cx - outer, cy - outer, cx + outer, cy + outer,
          [=](float x, float y) { return std::abs(std::hypot(x - cx, y - cy) - mid) - half; }, c);
}

void Raster::Outline(const Rgba& outline) {
    // Results go to a copy while neighbours are read from the unchanged pixels; working in place
    // would let the outline feed on itself and spread.
    std::vector<Rgba> out = pixels_;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            float around = 0.f;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
                    // Diagonal neighbours count less, for a rounder edge.
                    const float w = (dx != 0 && dy != 0) ? 0.6f : 1.f;
                    around = std::max(around, pixels_[Index(nx, ny)].a * w);
                }
            const Rgba& own = pixels_[Index(x, y)];
            // The pixel itself is among those compared, so this skips pixels at least as opaque as
            // their weighted neighbours, such as the solid interior.
            if (around <= own.a) continue;
            // The outline goes under the pixel: the pixel over the outline.
            Rgba under = WithAlpha(outline, outline.a * around);
            const float sa = own.a, da = under.a * (1.f - sa), a = sa + da;
            if (a > 0.f)
                out[Index(x, y)] = {(own.r * sa + under.r * da) / a, (own.g * sa + under.g * da) / a,
                                    (own.b * sa + under.b * da) / a, a};
        }
    pixels_ = std::move(out);
}

// Parts that fall outside this picture are dropped by Blend, so negative offsets are allowed.
void Raster::Paste(const Raster& other, int x, int y) {
    for (int sy = 0; sy < other.height(); ++sy)
        for (int sx = 0; sx < other.width(); ++sx) Blend(x + sx, y + sy, other.at(sx, sy));
}

bool Raster::SavePng(const std::filesystem::path& file, bool alpha) const {
    // Without alpha the colours are written as stored, not blended onto a background.
    const int channels = alpha ? 4 : 3;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(pixels_.size() * static_cast<std::size_t>(channels));
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    for (const Rgba& p : pixels_) {
        // Fully transparent pixels are written black, so stray colour does not vary the file.
        const bool clear = alpha && byte(p.a) == 0;
        bytes.push_back(clear ? 0 : byte(p.r));
        bytes.push_back(clear ? 0 : byte(p.g));
        bytes.push_back(clear ? 0 : byte(p.b));
        if (alpha) bytes.push_back(byte(p.a));
    }
    stbi_write_png_compression_level = 9;
    return stbi_write_png(file.string().c_str(), width_, height_, channels, bytes.data(), width_ * channels) != 0;
}

float Hash(int x, int y, int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    // Unsigned arithmetic wraps by definition, so negative coordinates are fine and results repeat
    // across platforms.
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // 24 bits fit a float exactly, so both 0 and 1 can be reached.
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

float TileNoise(float x, float y, int period, int seed) {
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const float fx = x - ix, fy = y - iy;
    // The remainder of a negative number is negative in C++, hence the second step: with period 4,
    // -1 becomes 3. The period must be positive.
    auto wrap = [period](int v) { return ((v % period) + period) % period; };
    auto at = [&](int dx, int dy) { return Hash(wrap(ix + dx), wrap(iy + dy), seed); };
    // Smoothstep weights have zero slope at cell borders, which hides the grid.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float top = at(0, 0) + (at(1, 0) - at(0, 0)) * sx;
    const float bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * sx;
    return top + (bottom - top) * sy;
}

float TileFbm(float x, float y, int period, int octaves, int seed) {
    float sum = 0.f, weight = 0.5f, total = 0.f;
    for (int i = 0; i < octaves; ++i) {
        sum += TileNoise(x, y, period, seed + i * 101) * weight;
        total += weight;
        // Coordinates and period double together, so each octave still repeats over the same tile.
        x *= 2, y *= 2, period *= 2, weight *= 0.5f;
    }
    // Dividing by the summed weights keeps the result in [0, 1]; octaves must be at least 1, or
    // this is 0 / 0.
    return sum / total;
}

}  // namespace art
