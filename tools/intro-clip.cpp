// intro-clip: draws the main menu's intro (a ball flying over the field, then the title) frame by
// frame and has the ffmpeg program encode it into Assets/Video/Intro.mp4, or the file given.
// Run at content-build time; the encoded clip is committed, so neither ffmpeg nor this tool is
// needed to build or test the game.
//
//     build/intro-clip [out.mp4]
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kFps = 30;
constexpr int kFrames = 4 * kFps;

// The title: its letters fade in over these seconds and then stay.
constexpr double kTitleIn = 1.8;
constexpr double kTitleFull = 2.5;

struct Rgb {
    double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

constexpr Rgb kSkyTop{40, 90, 170};
constexpr Rgb kSkyLow{150, 200, 235};
constexpr Rgb kGrass{60, 150, 70};
constexpr Rgb kDirt{180, 130, 80};
constexpr Rgb kTitle{250, 210, 60};
constexpr Rgb kShadow{20, 30, 60};
constexpr int kHorizon = 230;  // rows from the top

// 5 x 7 block letters.
const std::array<const char*, 7> kQuorrel[] = {
    {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"},  // Q
    {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},  // U
    {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},  // O
    {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"},  // R
    {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"},  // R
    {"#####", "#....", "#....", "####.", "#....", "#....", "#####"},  // E
    {"#....", "#....", "#....", "#....", "#....", "#....", "#####"},  // L
};
constexpr int kCell = 10;
constexpr int kTitleTop = 60;
constexpr int kTitleLeft = (kWidth - (7 * 6 - 1) * kCell) / 2;

class Frame {
public:
    Frame() : px_(static_cast<std::size_t>(kWidth) * kHeight) {}
    void Put(int x, int y, Rgb c, double alpha = 1.0) {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
        Rgb& p = px_[static_cast<std::size_t>(y) * kWidth + x];
        p = Mix(p, c, alpha);
    }
    void Disc(double cx, double cy, double radius, Rgb c, double alpha = 1.0) {
        for (int y = static_cast<int>(cy - radius) - 1; y <= static_cast<int>(cy + radius) + 1; ++y)
            for (int x = static_cast<int>(cx - radius) - 1; x <= static_cast<int>(cx + radius) + 1; ++x) {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                const double cover = std::clamp(radius - d + 0.5, 0.0, 1.0);
                if (cover > 0) Put(x, y, c, cover * alpha);
            }
    }
    void Write(std::FILE* out) const {
        std::vector<std::uint8_t> bytes;
        bytes.reserve(px_.size() * 3);
        for (const Rgb& p : px_)
            for (double v : {p.r, p.g, p.b}) bytes.push_back(static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))));
        std::fwrite(bytes.data(), 1, bytes.size(), out);
    }

private:
    std::vector<Rgb> px_;
};

void DrawField(Frame& f) {
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (y < kHorizon) {
                f.Put(x, y, Mix(kSkyTop, kSkyLow, static_cast<double>(y) / kHorizon));
                continue;
            }
            // The infield: a diamond seen from behind home plate, flattened by the view.
            const double dx = std::abs(x - kWidth / 2.0) / 200.0;
            const double dy = (y - (kHorizon + 70.0)) / 60.0;
            const bool dirt = dx + std::abs(dy) < 1.0 && dx + std::abs(dy) > 0.55;
            const double shade = 0.85 + 0.15 * (y - kHorizon) / (kHeight - kHorizon);
            const Rgb c = dirt ? kDirt : kGrass;
            f.Put(x, y, {c.r * shade, c.g * shade, c.b * shade});
        }
}

// The ball's flight: from the lower left up over the field and down to the right.
void BallAt(double t, double& x, double& y) {
    const double u = std::clamp(t / 2.2, 0.0, 1.0);
    x = -20 + u * (kWidth + 40);
    y = 300 - 260 * u * (1 - u) * 2.2;
}

void DrawTitle(Frame& f, double alpha) {
    for (int letter = 0; letter < 7; ++letter)
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                if (kQuorrel[letter][row][col] != '#') continue;
                const int x0 = kTitleLeft + (letter * 6 + col) * kCell;
                const int y0 = kTitleTop + row * kCell;
                for (int y = 0; y < kCell; ++y)
                    for (int x = 0; x < kCell; ++x) {
                        f.Put(x0 + x + 4, y0 + y + 4, kShadow, 0.6 * alpha);
                    }
                for (int y = 0; y < kCell; ++y)
                    for (int x = 0; x < kCell; ++x) f.Put(x0 + x, y0 + y, kTitle, alpha);
            }
}

void DrawFrame(Frame& f, int index) {
    const double t = static_cast<double>(index) / kFps;
    DrawField(f);
    // A fading trail behind the ball.
    for (int k = 12; k >= 1; --k) {
        double x, y;
        BallAt(t - k * 0.025, x, y);
        f.Disc(x, y, 7.0 - k * 0.3, {255, 255, 255}, 0.5 * (1.0 - k / 13.0));
    }
    double x, y;
    BallAt(t, x, y);
    f.Disc(x, y, 8.0, {250, 250, 245});
    f.Disc(x - 2, y - 2, 3.0, {255, 255, 255});
    const double alpha = std::clamp((t - kTitleIn) / (kTitleFull - kTitleIn), 0.0, 1.0);
    if (alpha > 0) DrawTitle(f, alpha);
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path out = argc > 1 ? argv[1]
#ifdef QUORREL_SOURCE_DIR
                                         : std::filesystem::path(QUORREL_SOURCE_DIR) / "Assets" / "Video" / "Intro.mp4";
#else
                                         : std::filesystem::path("Assets/Video/Intro.mp4");
#endif
    std::filesystem::create_directories(out.parent_path());
    // One encoder thread and no version tags, so a rerun writes the same bytes.
    const std::string command =
        "ffmpeg -hide_banner -loglevel error -y -f rawvideo -pix_fmt rgb24 -s " + std::to_string(kWidth) + "x" +
        std::to_string(kHeight) + " -r " + std::to_string(kFps) +
        " -i - -an -c:v libx264 -preset veryslow -crf 27 -pix_fmt yuv420p -threads 1 -g " + std::to_string(kFps) +
        " -map_metadata -1 -fflags +bitexact -flags:v +bitexact -movflags +faststart '" + out.string() + "'";
    std::FILE* pipe = popen(command.c_str(), "w");
    if (!pipe) {
        std::fprintf(stderr, "intro-clip: cannot run ffmpeg\n");
        return 1;
    }
    Frame frame;
    for (int i = 0; i < kFrames; ++i) {
        DrawFrame(frame, i);
        frame.Write(pipe);
    }
    if (pclose(pipe) != 0) {
        std::fprintf(stderr, "intro-clip: ffmpeg failed\n");
        return 1;
    }
    std::printf("intro-clip: wrote %s (%d frames, %dx%d)\n", out.string().c_str(), kFrames, kWidth, kHeight);
    return 0;
}
