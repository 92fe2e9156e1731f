#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace fuzz {

// Feeds one input to one of the game's data readers, through the same calls the game makes.
// Byte 0 picks the reader: 0 a scene (loaded, and when it loads, played for a few frames), 1 a
// data asset (byte 1 picks which shipped asset file it stands in for, the others load with it),
// 2 an animation set, 3 a picture. The rest is the file.
class ReaderHarness {
public:
    enum Reader : std::uint8_t { Scene = 0, Asset = 1, AnimationSet = 2, Picture = 3, ReaderCount = 4 };

    ReaderHarness();
    ~ReaderHarness();
    ReaderHarness(const ReaderHarness&) = delete;
    ReaderHarness& operator=(const ReaderHarness&) = delete;

    // The reader's error, or empty when the input loaded.
    std::string Run(const std::uint8_t* data, std::size_t size);
    // One input per shipped file (scenes, data assets, animation sets, pictures); returns how many.
    int WriteSeeds(const std::filesystem::path& dir) const;

private:
    void WriteScratch(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) const;
    std::string RunScene(const std::uint8_t* data, std::size_t size);
    std::string RunAsset(std::size_t slot, const std::uint8_t* data, std::size_t size);
    std::string RunAnimationSet(const std::uint8_t* data, std::size_t size);
    std::string RunPicture(const std::uint8_t* data, std::size_t size);

    std::filesystem::path root_;     // the shipped assets
    std::filesystem::path scratch_;  // where each input is written as a file
    std::vector<std::filesystem::path> assetFiles_;  // relative to Data/, in loading order
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace fuzz
