#pragma once
// A sound read from a RIFF/WAVE file: uncompressed PCM, 8 or 16 bits, mono or stereo, kept as
// 16-bit samples (interleaved when stereo).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class WavFile {
public:
    // Null, with the reason in *error, when the file cannot be read or is not such a sound.
    static std::shared_ptr<const WavFile> Read(const std::filesystem::path& file, std::string* error);
    static std::shared_ptr<const WavFile> Parse(std::string_view bytes, std::string* error);

    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    const std::vector<std::int16_t>& samples() const { return samples_; }
    float duration() const;

private:
    int sampleRate_ = 0;
    int channels_ = 0;
    std::vector<std::int16_t> samples_;
};

}  // namespace engine
