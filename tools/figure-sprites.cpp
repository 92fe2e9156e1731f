// figure-sprites: draws the two characters' standing sprites (small PNGs with a transparent
// background) into Assets/Art/Characters, or into the folder given.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 32;
constexpr int kHeight = 48;

// Four bytes in PNG channel order; Save passes the pixel array straight to the writer, so fields
// must not be added or reordered.
struct Rgba {
    std::uint8_t r, g, b, a;
};

struct Look {
    const char* file;
    Rgba shirt;
    Rgba trousers;
    Rgba cap;
};

// A fixed-size picture that starts fully transparent. Drawing replaces pixels instead of blending,
// so edges stay hard and the last colour put down wins.
class Canvas {
public:
    Canvas() : pixels_(kWidth * kHeight, Rgba{0, 0, 0, 0}) {}
    // Row 0 is the top, as PNG stores it.
    void Fill(int x0, int y0, int x1, int y1, Rgba c) {
        // Both corners are inclusive: x from 11 to 14 fills four columns.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) Put(x, y, c);
    }
    void Disc(float cx, float cy, float radius, Rgba c) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (std::hypot(x + 0.5f - cx, y + 0.5f - cy) <= radius) Put(x, y, c);
    }
    bool Save(const std::filesystem::path& file) const {
        return stbi_write_png(file.string().c_str(), kWidth, kHeight, 4, pixels_.data(), kWidth * 4) != 0;
    }

private:
    // Drops points outside the canvas, so shapes may overhang its edges.
    void Put(int x, int y, Rgba c) {
        if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) pixels_[static_cast<std::size_t>(y * kWidth + x)] = c;
    }
    std::vector<Rgba> pixels_;
};

// Order is layering here: shoes cover the trouser ends at row 46, the bat passes over the hand in
// column 24, and the cap covers the top of the head. Expects a blank canvas, because pixels it
// does not touch keep their old colour.
void Draw(Canvas& c, const Look& look) {
    const Rgba skin{236, 188, 150, 255};
    const Rgba shoes{40, 40, 40, 255};
    const Rgba bat{160, 110, 60, 255};
    c.Fill(11, 40, 14, 46, look.trousers);  // legs
    c.Fill(17, 40, 20, 46, look.trousers);
    c.Fill(10, 46, 14, 47, shoes);
    c.Fill(17, 46, 21, 47, shoes);
    c.Fill(10, 22, 21, 39, look.shirt);  // body
    c.Fill(7, 23, 9, 33, look.shirt);    // arms
    c.Fill(22, 23, 24, 33, look.shirt);
    c.Fill(7, 34, 9, 36, skin);
    c.Fill(22, 34, 24, 36, skin);
    c.Fill(24, 12, 25, 35, bat);         // bat held upright
    c.Disc(15.5f, 14.5f, 6.f, skin);     // head
    c.Fill(9, 7, 22, 10, look.cap);      // cap and peak
    c.Fill(20, 10, 25, 11, look.cap);
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path dir = argc > 1 ? argv[1] : "Assets/Art/Characters";
    std::error_code ec;
    // An error here is not reported at once; if the folder is unusable, the first Save fails and
    // ends the run.
    std::filesystem::create_directories(dir, ec);
    const Look looks[] = {
        {"Player1.png", {200, 40, 40, 255}, {235, 235, 235, 255}, {140, 20, 20, 255}},
        {"Player2.png", {40, 90, 200, 255}, {60, 60, 70, 255}, {20, 40, 120, 255}},
    };
    for (const Look& look : looks) {
        // A fresh canvas for each figure keeps the previous one from showing through.
        Canvas canvas;
        Draw(canvas, look);
        const std::filesystem::path file = dir / look.file;
        if (!canvas.Save(file)) {
            std::fprintf(stderr, "figure-sprites: cannot write %s\n", file.string().c_str());
            // Stops at the first failure; sprites already written stay on disk.
            return 1;
        }
        std::printf("%s\n", file.string().c_str());
    }
    return 0;
}
