/*
 * Parses RIFF/WAVE bytes into 16-bit samples. Read loads the whole file and passes it to Parse,
 * which walks the chunks, takes the layout from the format chunk and converts the data chunk by
 * it. The format therefore has to come before the data, and a failure returns null with a reason
 * instead of a partly filled sound.
 */
#include "engine/audio/WavFile.h"

#include <fmt/format.h>

#include <fstream>
#include <iterator>

namespace engine {
namespace {

// Reads little-endian, so 44 AC 00 00 (hex) gives 44100. The caller must make sure that four bytes
// exist at that offset. Going through unsigned char stops bytes from 0x80 up being sign-extended
// over the higher bits.
std::uint32_t U32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t U16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

}  // namespace

// samples_ counts all channels together: 88200 samples in stereo at 44100 Hz are 44100 frames, or
// 1 second.
float WavFile::duration() const {
    if (sampleRate_ <= 0 || channels_ <= 0) return 0.f;
    return static_cast<float>(samples_.size() / static_cast<std::size_t>(channels_)) / static_cast<float>(sampleRate_);
}

std::shared_ptr<const WavFile> WavFile::Read(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open the file";
        return nullptr;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Parse(bytes, error);
}

std::shared_ptr<const WavFile> WavFile::Parse(std::string_view b, std::string* error) {
    auto fail = [&](std::string msg) -> std::shared_ptr<const WavFile> {
        if (error) *error = std::move(msg);
        return nullptr;
    };
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return fail("not a WAVE file");
    int bits = 0;
    auto wav = std::make_shared<WavFile>();
    bool haveFormat = false, haveData = false;
    std::size_t at = 12;
    // Stops at the first data chunk, so whatever follows it is not looked at. Chunks with other
    // ids are stepped over by their size.
    while (at + 8 <= b.size() && !haveData) {
        const std::string_view id = b.substr(at, 4);
        const std::uint32_t size = U32(b, at + 4);
        const std::size_t body = at + 8;
        // The loop condition guarantees body <= b.size(), so the subtraction cannot wrap, and no
        // sum with an untrusted size is needed.
        if (size > b.size() - body) return fail(fmt::format("chunk \"{}\" runs past the end of the file", id));
        if (id == "fmt ") {
            // The last field read, the bits per sample, ends at byte 16 of the chunk.
            if (size < 16) return fail("format chunk too short");
            const std::uint16_t format = U16(b, body);
            wav->channels_ = U16(b, body + 2);
            // A stored rate too large for int turns negative and is refused by the range check
            // below.
            wav->sampleRate_ = static_cast<int>(U32(b, body + 4));
            bits = U16(b, body + 14);
            if (format != 1) return fail(fmt::format("format {} is not uncompressed PCM", format));
            if (bits != 8 && bits != 16) return fail(fmt::format("{} bits a sample (8 or 16 expected)", bits));
            if (wav->channels_ < 1 || wav->channels_ > 2) return fail(fmt::format("{} channels (1 or 2 expected)", wav->channels_));
            if (wav->sampleRate_ < 1000 || wav->sampleRate_ > 192000) return fail(fmt::format("sample rate {} Hz", wav->sampleRate_));
            haveFormat = true;
        } else if (id == "data") {
            // The frame size below comes from the format; without it the division would be by
            // zero.
            if (!haveFormat) return fail("sound data before the format chunk");
            const std::size_t frame = static_cast<std::size_t>(bits / 8 * wav->channels_);
            // Whole frames only: 10 bytes of 16-bit stereo, at 4 bytes a frame, give 2 frames and
            // 4 samples, and the 2 spare bytes are dropped.
            const std::size_t count = size / frame * static_cast<std::size_t>(wav->channels_);
            if (count == 0) return fail("no sound data");
            wav->samples_.resize(count);
            for (std::size_t i = 0; i < count; ++i) {
                // 8-bit samples are unsigned with silence at 128, so they are centred and then
                // scaled: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
                wav->samples_[i] = bits == 16 ? static_cast<std::int16_t>(U16(b, body + i * 2))
                                              : static_cast<std::int16_t>((static_cast<unsigned char>(b[body + i]) - 128) * 256);
            }
            haveData = true;
        }
        // Chunks are padded to an even size.
        at = body + size + (size & 1u);
    }
    if (!haveFormat) return fail("no format chunk");
    if (!haveData) return fail("no data chunk");
    return wav;
}

}  // namespace engine
