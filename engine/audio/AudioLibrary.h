#pragma once
// Sounds read from WAV files under the audio folder, one shared instance per file.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/EngineModule.h"

namespace engine {

class WavFile;

class AudioLibrary : public EngineModule {
public:
    explicit AudioLibrary(Engine& engine);

    // ./Assets/Audio when present, else the source tree's.
    const std::filesystem::path& directory() const { return directory_; }
    void SetDirectory(std::filesystem::path dir);

    // `file` is relative to the audio folder (no absolute paths, no ".."). Null, with the reason in
    // *error, when it cannot be read as a sound.
    std::shared_ptr<const WavFile> Load(std::string_view file, std::string* error);

private:
    std::filesystem::path directory_;
    std::map<std::string, std::shared_ptr<const WavFile>, std::less<>> cache_;
};

}  // namespace engine
