/*
 * Picks the audio folder and reads WAV files from it, sharing one parsed sound per relative path.
 */
#include "engine/audio/AudioLibrary.h"

#include <fmt/format.h>

#include "engine/audio/WavFile.h"

namespace engine {

AudioLibrary::AudioLibrary(Engine&) {
    std::error_code ec;
    if (std::filesystem::is_directory("Assets/Audio", ec)) {
        directory_ = "Assets/Audio";
    } else {
#ifdef QUORREL_SOURCE_DIR
        directory_ = std::filesystem::path(QUORREL_SOURCE_DIR) / "Assets" / "Audio";
#else
        directory_ = "Assets/Audio";
#endif
    }
}

// Cache keys are relative to the folder, so old entries would answer for files of the new one.
// Sounds already handed out live on through their shared pointers.
void AudioLibrary::SetDirectory(std::filesystem::path dir) {
    directory_ = std::move(dir);
    cache_.clear();
}

std::shared_ptr<const WavFile> AudioLibrary::Load(std::string_view file, std::string* error) {
    auto fail = [&](std::string msg) -> std::shared_ptr<const WavFile> {
        if (error) *error = std::move(msg);
        return nullptr;
    };
    const std::filesystem::path rel(file);
    if (file.empty() || rel.is_absolute() || rel.has_root_name()) return fail("a sound file is a path inside the audio folder");
    // Parts are compared as written, without resolving them: "a/../b.wav" is refused although it
    // would stay inside.
    for (const auto& part : rel)
        if (part == "..") return fail("a sound file may not leave the audio folder");
    const std::string key = rel.generic_string();
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    const std::filesystem::path full = directory_ / rel;
    std::string why;
    auto sound = WavFile::Read(full, &why);
    // Failures are not cached, so a later call reads the file again.
    if (!sound) return fail(fmt::format("cannot read sound \"{}\": {}", full.string(), why));
    cache_.emplace(key, sound);
    return sound;
}

}  // namespace engine
