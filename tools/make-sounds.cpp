// make-sounds: synthesises the game's sounds into Assets/Audio (or the folder given) as small mono
// 16-bit WAV files: the bat's crack, the ball's bounce on the ground and the interface click.
// Noise comes from a fixed-seed generator, so every run writes the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed) {}
    // Uniform in [-1, 1].
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483647.5 - 1.0;
    }

private:
    std::uint32_t state_;
};

using Samples = std::vector<double>;

Samples Silence(double seconds) { return Samples(static_cast<std::size_t>(seconds * kRate), 0.0); }

// A decaying sine: a resonance of the bat, the ball or the click's little spring.
void AddMode(Samples& s, double freq, double decaySeconds, double gain, double start = 0.0) {
    const std::size_t first = static_cast<std::size_t>(start * kRate);
    for (std::size_t i = first; i < s.size(); ++i) {
        const double t = static_cast<double>(i - first) / kRate;
        s[i] += gain * std::exp(-t / decaySeconds) * std::sin(2 * kPi * freq * t);
    }
}

// A burst of noise through a one-pole low-pass (cutoff in Hz), decaying.
void AddNoise(Samples& s, Noise& noise, double cutoff, double decaySeconds, double gain) {
    const double a = std::exp(-2 * kPi * cutoff / kRate);
    double low = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        low = (1 - a) * noise.Next() + a * low;
        s[i] += gain * std::exp(-t / decaySeconds) * low;
    }
}

// A sine that glides from f0 to f1, for the thud's falling body.
void AddGlide(Samples& s, double f0, double f1, double decaySeconds, double gain) {
    double phase = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double f = f1 + (f0 - f1) * std::exp(-t / 0.03);
        phase += 2 * kPi * f / kRate;
        s[i] += gain * std::exp(-t / decaySeconds) * std::sin(phase);
    }
}

// Peak to `peak`, with a few samples of fade at both ends so nothing clicks.
void Finish(Samples& s, double peak) {
    double top = 0.0;
    for (double v : s) top = std::max(top, std::abs(v));
    if (top > 0.0)
        for (double& v : s) v *= peak / top;
    const std::size_t fade = std::min<std::size_t>(s.size() / 2, 32);
    for (std::size_t i = 0; i < fade; ++i) {
        const double k = static_cast<double>(i) / fade;
        s[s.size() - 1 - i] *= k;
    }
    if (!s.empty()) s[0] *= 0.5;
}

Samples Strike() {
    Samples s = Silence(0.32);
    Noise noise(0x5EED0001u);
    AddNoise(s, noise, 6000, 0.006, 1.0);  // the crack itself
    AddNoise(s, noise, 1500, 0.03, 0.35);
    // Wood: a few inharmonic modes that ring briefly.
    AddMode(s, 930, 0.045, 0.5);
    AddMode(s, 2480, 0.025, 0.35);
    AddMode(s, 3710, 0.015, 0.25);
    AddMode(s, 180, 0.04, 0.3);  // the ball's knock
    Finish(s, 0.9);
    return s;
}

Samples Bounce() {
    Samples s = Silence(0.22);
    Noise noise(0x5EED0002u);
    AddGlide(s, 160, 70, 0.06, 1.0);
    AddNoise(s, noise, 700, 0.02, 0.6);  // grass and dirt under the ball
    AddMode(s, 420, 0.015, 0.2);
    Finish(s, 0.8);
    return s;
}

Samples Click() {
    Samples s = Silence(0.05);
    Noise noise(0x5EED0003u);
    AddMode(s, 2200, 0.006, 1.0);
    AddMode(s, 1300, 0.01, 0.4);
    AddNoise(s, noise, 8000, 0.002, 0.5);
    Finish(s, 0.6);
    return s;
}

void Put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}

bool WriteWav(const std::filesystem::path& file, const Samples& s) {
    std::string data;
    for (double v : s) {
        const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
        Put16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(q)));
    }
    std::string out = "RIFF";
    Put32(out, static_cast<std::uint32_t>(36 + data.size()));
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, kRate);
    Put32(out, kRate * 2);
    Put16(out, 2);
    Put16(out, 16);
    out += "data";
    Put32(out, static_cast<std::uint32_t>(data.size()));
    out += data;
    std::ofstream f(file, std::ios::binary);
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef QUORREL_SOURCE_DIR
    const std::filesystem::path fallback = std::filesystem::path(QUORREL_SOURCE_DIR) / "Assets" / "Audio";
#else
    const std::filesystem::path fallback = "Assets/Audio";
#endif
    const std::filesystem::path dir = argc > 1 ? std::filesystem::path(argv[1]) : fallback;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const struct {
        const char* file;
        Samples samples;
    } sounds[] = {{"BallStrike.wav", Strike()}, {"BallBounce.wav", Bounce()}, {"UIClick.wav", Click()}};
    for (const auto& sound : sounds) {
        const std::filesystem::path file = dir / sound.file;
        if (!WriteWav(file, sound.samples)) {
            std::fprintf(stderr, "make-sounds: cannot write %s\n", file.string().c_str());
            return 1;
        }
        std::printf("%s\n", file.string().c_str());
    }
    return 0;
}
