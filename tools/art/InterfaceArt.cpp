// The interface sprites: button panels (white, so a button's colour tints them), the pause
// button, the on-screen stick, the active-player marker and the swipe hint, and the end screen's
// pictures for a win, a loss and a tie.
#include <cmath>

#include "tools/art/Pictures.h"

namespace art {
namespace {

constexpr float kPi = 3.14159265f;
const Rgba kInk = Hex(24, 20, 26);

// A rounded panel with a dark rim, a light top and a darker lower half, in greys so a tint shows.
Raster Panel(int w, int h, float radius) {
    Raster img(w, h);
    img.RoundRect(1, 3, w - 1.f, h - 0.5f, radius, Hex(0, 0, 0, 90));  // drop shadow
    img.RoundRect(1, 1, w - 1.f, h - 3.f, radius, Hex(60, 60, 66));
    img.RoundRect(3, 3, w - 3.f, h - 5.f, radius - 2, Hex(214, 214, 220));
    img.RoundRect(3, 3, w - 3.f, (h - 5.f) * 0.55f, radius - 2, Hex(250, 250, 252));
    // Soften the seam between the halves.
    img.Map([&](int x, int y, Rgba c) {
        const float v = static_cast<float>(y) / h;
        if (c.a > 0.99f && c.r > 0.8f && std::abs(v - 0.5f) < 0.06f) return Mix(c, Hex(232, 232, 238), 0.5f);
        (void)x;
        return c;
    });
    return img;
}

Raster PauseButton() {
    Raster img = Panel(192, 72, 18);
    // The pause sign on the left, clear of the centred caption.
    img.RoundRect(20, 19, 29, 47, 3, kInk);
    img.RoundRect(35, 19, 44, 47, 3, kInk);
    return img;
}

Raster JoystickBase() {
    constexpr int kSize = 256;
    constexpr float c = kSize / 2.f;
    Raster img(kSize, kSize);
    img.Disc(c, c, 126, Hex(255, 255, 255, 70));
    img.Ring(c, c, 112, 126, Hex(255, 255, 255, 200));
    img.Ring(c, c, 60, 64, Hex(255, 255, 255, 90));
    // Four arrowheads pointing out along the axes.
    for (int i = 0; i < 4; ++i) {
        const float a = i * kPi / 2;
        const float dx = std::cos(a), dy = std::sin(a);
        const float tip = 104, back = 84, half = 14;
        img.Polygon({{c + dx * tip, c + dy * tip},
                     {c + dx * back - dy * half, c + dy * back + dx * half},
                     {c + dx * back + dy * half, c + dy * back - dx * half}},
                    Hex(255, 255, 255, 210));
    }
    return img;
}

Raster JoystickKnob() {
    constexpr int kSize = 128;
    constexpr float c = kSize / 2.f;
    Raster img(kSize, kSize);
    img.Disc(c, c + 3, 60, Hex(0, 0, 0, 80));
    img.Disc(c, c, 60, Hex(70, 70, 80));
    img.Disc(c, c, 56, Hex(230, 230, 236));
    img.Disc(c - 12, c - 14, 30, Hex(255, 255, 255, 150));  // highlight
    img.Ring(c, c, 20, 24, Hex(170, 170, 180));
    return img;
}

// A downward arrow over the fielder the stick steers; white, the scene tints it.
Raster Indicator() {
    Raster img(64, 64);
    img.Polygon({{8, 14}, {56, 14}, {32, 54}}, Hex(255, 255, 255));
    img.Outline(kInk);
    return img;
}

// An upward arrow with a trail of dots: swipe up to toss.
Raster SwipeHint() {
    Raster img(64, 64);
    img.Polygon({{32, 4}, {52, 26}, {12, 26}}, Hex(255, 255, 255));
    img.RoundRect(26, 22, 38, 42, 3, Hex(255, 255, 255));
    img.Disc(32, 50, 4, Hex(255, 255, 255, 200));
    img.Disc(32, 59, 3, Hex(255, 255, 255, 130));
    img.Outline(kInk);
    return img;
}

// Outlines the picture and sets it on a soft disc of light.
Raster Glow(Raster picture, const Rgba& light) {
    picture.Outline(kInk);
    Raster out(picture.width(), picture.height());
    const float c = picture.width() / 2.f;
    out.Map([&](int x, int y, Rgba) {
        const float d = std::hypot(x + 0.5f - c, y + 0.5f - c) / c;
        return WithAlpha(light, light.a * std::clamp((1.f - d) * 2.f, 0.f, 1.f));
    });
    out.Paste(picture, 0, 0);
    return out;
}

Raster Trophy() {
    constexpr int kSize = 256;
    const Rgba gold = Hex(246, 196, 46), light = Hex(255, 232, 140), dark = Hex(182, 128, 20);
    Raster img(kSize, kSize);
    // Handles, then the bowl over them.
    img.Ring(70, 92, 20, 30, dark);
    img.Ring(186, 92, 20, 30, dark);
    img.Shape(60, 40, 196, 150,
              [](float x, float y) {
                  const float bowl = std::hypot((x - 128) / 68.f, (y - 40) / 110.f) * 68.f - 68.f;
                  return std::max(bowl, 40.f - y);
              },
              gold);
    img.Shape(70, 40, 120, 140,
              [](float x, float y) { return std::max(std::hypot((x - 100) / 22.f, (y - 70) / 55.f) * 22.f - 22.f, 44.f - y); },
              WithAlpha(light, 0.8f));
    img.Ellipse(128, 42, 68, 8, dark);
    img.Ellipse(128, 42, 62, 5, Hex(120, 80, 10));
    img.RoundRect(116, 146, 140, 182, 4, dark);  // stem
    img.RoundRect(82, 180, 174, 200, 6, gold);   // foot
    img.RoundRect(70, 198, 186, 226, 6, Hex(90, 60, 40));
    img.RoundRect(100, 204, 156, 218, 3, light);  // plaque
    // A star on the bowl.
    std::vector<Point> star;
    for (int i = 0; i < 10; ++i) {
        const float a = -kPi / 2 + i * kPi / 5, r = i % 2 ? 9.f : 22.f;
        star.push_back({128 + std::cos(a) * r, 96 + std::sin(a) * r});
    }
    // The star is not convex: draw it as five triangles around a pentagon.
    std::vector<Point> core;
    for (int i = 1; i < 10; i += 2) core.push_back(star[static_cast<std::size_t>(i)]);
    img.Polygon(core, light);
    for (int i = 0; i < 10; i += 2)
        img.Polygon({star[static_cast<std::size_t>(i)], star[static_cast<std::size_t>((i + 1) % 10)], star[static_cast<std::size_t>((i + 9) % 10)]}, light);
    return Glow(img, Hex(255, 236, 160, 70));
}

Raster RainCloud() {
    constexpr int kSize = 256;
    const Rgba grey = Hex(150, 156, 170), dark = Hex(110, 116, 130), rain = Hex(90, 140, 230);
    Raster img(kSize, kSize);
    for (int i = 0; i < 6; ++i) {
        const float x = 70 + i * 24.f, y = 200 + (i % 2) * 14.f;
        img.Capsule({x + 8, y - 34}, {x, y}, 5, rain);
    }
    img.Ellipse(128, 136, 92, 40, dark);
    img.Disc(84, 118, 40, grey);
    img.Disc(138, 96, 54, grey);
    img.Disc(184, 124, 36, grey);
    img.Ellipse(128, 132, 90, 34, grey);
    img.Ellipse(126, 78, 26, 14, Hex(184, 190, 204));  // highlight
    img.Outline(kInk);
    return img;
}

// Two equal scores: a pair of crossed bats over a ball.
Raster CrossedBats() {
    constexpr int kSize = 256;
    const Rgba wood = Hex(214, 166, 104), knob = Hex(160, 116, 64);
    Raster img(kSize, kSize);
    img.Limb({56, 212}, {200, 52}, 7, 17, wood);
    img.Disc(52, 216, 10, knob);
    img.Limb({200, 212}, {56, 52}, 7, 17, Shade(wood, 0.92f));
    img.Disc(204, 216, 10, knob);
    img.Disc(128, 150, 34, Hex(250, 250, 246));
    for (int side = -1; side <= 1; side += 2)
        for (int i = 0; i <= 6; ++i) {
            const float t = (i / 6.f - 0.5f) * 2.f;
            const float x = 128 + side * (24.f - 9.f * std::cos(t)), y = 150 + 26.f * std::sin(t);
            img.Capsule({x - 3, y - 1}, {x + 3, y + 1}, 1.4f, Hex(200, 40, 40));
        }
    return Glow(img, Hex(200, 220, 255, 60));
}

}  // namespace

bool DrawInterface(const std::filesystem::path& dir) {
    return Save(Panel(128, 64, 16), dir, "UI/Panel.png") && Save(Panel(256, 64, 18), dir, "UI/PanelWide.png") &&
           Save(PauseButton(), dir, "UI/PauseButton.png") && Save(JoystickBase(), dir, "UI/JoystickBase.png") &&
           Save(JoystickKnob(), dir, "UI/JoystickKnob.png") && Save(Indicator(), dir, "UI/Indicator.png") &&
           Save(SwipeHint(), dir, "UI/SwipeHint.png") && Save(Trophy(), dir, "UI/ResultWin.png") &&
           Save(RainCloud(), dir, "UI/ResultLose.png") && Save(CrossedBats(), dir, "UI/ResultTie.png");
}

}  // namespace art
