// The field's textures: grass, dirt, chalk, the bases, the wall, the sky, the ball and its
// shadow, the bounce dust. The tiling ones wrap seamlessly: every noise is periodic in the
// picture's size.
#include <cmath>

#include "tools/art/Pictures.h"

namespace art {
namespace {

constexpr float kPi = 3.14159265f;

Raster Grass() {
    constexpr int kSize = 256;
    const Rgba light = Hex(92, 160, 64), dark = Hex(66, 128, 48);
    Raster img(kSize, kSize);
    img.Map([&](int x, int y, Rgba) {
        // Two mowing stripes across the tile, with a soft two-pixel edge.
        const float u = (x + 0.5f) / kSize;
        const float edge = std::clamp(std::abs(std::fmod(u + 0.25f, 1.f) - 0.5f) * kSize * 2 - kSize / 2.f + 1.f, -1.f, 1.f);
        Rgba c = Mix(dark, light, edge * 0.5f + 0.5f);
        // Clumps and patches, then blades laid along the mowing direction (v).
        const float patch = TileFbm(x / 32.f, y / 32.f, 8, 3, 11);
        const float blades = TileNoise(x / 1.f, y / 6.f, kSize, 12) * 0.6f + Hash(x, y, 13) * 0.4f;
        c = Shade(c, 0.86f + patch * 0.22f + (blades - 0.5f) * 0.16f);
        return c;
    });
    return img;
}

Raster Dirt() {
    constexpr int kSize = 128;
    const Rgba base = Hex(176, 124, 78);
    Raster img(kSize, kSize);
    img.Map([&](int x, int y, Rgba) {
        const float n = TileFbm(x / 16.f, y / 16.f, 8, 4, 21);
        const float grain = Hash(x, y, 22);
        Rgba c = Shade(base, 0.84f + n * 0.3f + (grain - 0.5f) * 0.12f);
        // Scattered pebbles and darker, damper clumps.
        if (Hash(x / 2, y / 2, 23) > 0.985f) c = Shade(c, 1.2f);
        if (TileFbm(x / 8.f, y / 8.f, 16, 2, 24) > 0.68f) c = Shade(c, 0.9f);
        return c;
    });
    return img;
}

Raster Chalk() {
    constexpr int kSize = 32;
    Raster img(kSize, kSize);
    img.Map([](int x, int y, Rgba) {
        const float g = 0.9f + TileNoise(x / 4.f, y / 4.f, 8, 31) * 0.06f + Hash(x, y, 32) * 0.04f;
        return Rgba{g, g, g * 0.98f, 1.f};
    });
    return img;
}

Raster Base() {
    Raster img(64, 64);
    img.RoundRect(5, 7, 59, 61, 6, Hex(0, 0, 0, 70));  // shadow on the dirt
    img.RoundRect(4, 4, 58, 58, 6, Hex(196, 196, 190));
    img.RoundRect(8, 8, 54, 54, 4, Hex(250, 250, 246));
    // A seam across the bag.
    img.Capsule({12, 31}, {50, 31}, 0.6f, Hex(210, 210, 204));
    return img;
}

Raster HomePlate() {
    Raster img(64, 64);
    const std::vector<Point> plate = {{6, 8}, {58, 8}, {58, 34}, {32, 58}, {6, 34}};
    std::vector<Point> shadow;
    for (Point p : plate) shadow.push_back({p.x + 1.5f, p.y + 2.f});
    img.Polygon(shadow, Hex(0, 0, 0, 70));
    img.Polygon(plate, Hex(200, 200, 194));
    const std::vector<Point> top = {{10, 12}, {54, 12}, {54, 32.5f}, {32, 53}, {10, 32.5f}};
    img.Polygon(top, Hex(252, 252, 248));
    return img;
}

Raster Wall() {
    constexpr int kW = 256, kH = 128;
    const Rgba pad = Hex(32, 84, 58), stripe = Hex(236, 196, 48);
    Raster img(kW, kH);
    img.Map([&](int x, int y, Rgba) {
        Rgba c = Shade(pad, 0.9f + TileFbm(x / 16.f, y / 16.f, 16, 3, 41) * 0.2f);
        // Padded panels, 64 pixels wide: darker seams and a light top edge on each.
        const int px = x % 64;
        if (px < 2) c = Shade(c, 0.55f);
        else if (px < 4) c = Shade(c, 1.15f);
        // Vertical shading: darker towards the ground.
        c = Shade(c, 1.05f - 0.25f * static_cast<float>(y) / kH);
        if (y < 10) c = Shade(stripe, 0.95f + Hash(x, y, 42) * 0.08f);
        else if (y < 12) c = Shade(pad, 0.5f);
        return c;
    });
    return img;
}

Raster Sky() {
    constexpr int kW = 512, kH = 256;
    const Rgba top = Hex(58, 112, 196), horizon = Hex(186, 216, 240);
    Raster img(kW, kH);
    img.Map([&](int x, int y, Rgba) {
        const float v = static_cast<float>(y) / (kH - 1);  // 0 at the top
        Rgba c = Mix(top, horizon, std::pow(v, 1.6f));
        // Clouds: a band of soft fbm, thinned towards the zenith and the horizon.
        const float n = TileFbm(x / 64.f, y / 32.f, 8, 5, 51);
        const float band = std::sin(std::clamp((v - 0.15f) / 0.75f, 0.f, 1.f) * kPi);
        const float cloud = std::clamp((n - 0.5f) * 4.f, 0.f, 1.f) * band;
        c = Mix(c, Hex(250, 250, 252), cloud * 0.85f);
        return c;
    });
    return img;
}

Raster BallShadow() {
    constexpr int kSize = 64;
    Raster img(kSize, kSize);
    img.Map([](int x, int y, Rgba) {
        const float d = std::hypot(x + 0.5f - kSize / 2.f, y + 0.5f - kSize / 2.f) / (kSize / 2.f);
        const float a = std::clamp(1.f - d, 0.f, 1.f);
        return Rgba{0.f, 0.f, 0.f, std::sqrt(a) * 0.9f};
    });
    return img;
}

Raster Ball() {
    constexpr int kSize = 32;
    Raster img(kSize, kSize);
    img.Disc(16, 16, 15, Hex(196, 196, 190));
    img.Disc(14.5f, 14.5f, 12.5f, Hex(250, 250, 246));
    // Two stitched seams curving across the ball.
    const Rgba red = Hex(200, 40, 40);
    for (int side = -1; side <= 1; side += 2)
        for (int i = 0; i <= 8; ++i) {
            const float t = (i / 8.f - 0.5f) * 2.2f;
            const float x = 16 + side * (10.f - 4.f * std::cos(t)), y = 16 + 11.f * std::sin(t);
            img.Capsule({x - 1.5f, y - 0.6f}, {x + 1.5f, y + 0.6f}, 0.7f, red);
        }
    return img;
}

Raster Dust() {
    constexpr int kSize = 32;
    Raster img(kSize, kSize);
    img.Map([](int x, int y, Rgba) {
        const float d = std::hypot(x + 0.5f - 16.f, y + 0.5f - 16.f) / 16.f;
        const float n = TileFbm(x / 8.f, y / 8.f, 4, 3, 61);
        const float a = std::clamp((1.f - d) * 1.8f - (1.f - n) * 0.6f, 0.f, 1.f);
        return Rgba{0.86f, 0.74f, 0.58f, std::min(a * 1.3f, 0.95f)};
    });
    return img;
}

}  // namespace

bool DrawField(const std::filesystem::path& dir) {
    return Save(Grass(), dir, "Field/Grass.png", false) && Save(Dirt(), dir, "Field/Dirt.png", false) &&
           Save(Chalk(), dir, "Field/Chalk.png", false) && Save(Base(), dir, "Field/Base.png") &&
           Save(HomePlate(), dir, "Field/HomePlate.png") && Save(Wall(), dir, "Field/Wall.png", false) &&
           Save(Sky(), dir, "Field/Sky.png", false) && Save(BallShadow(), dir, "Field/BallShadow.png") &&
           Save(Ball(), dir, "Field/Ball.png") && Save(Dust(), dir, "Effects/Dust.png");
}

}  // namespace art
