#pragma once
// A sound as data: the WAV file it plays (under Assets/Audio) and its length. Scenes and
// components name clips as assets ({"asset": "id"}). The file is read when the asset is enabled;
// a clip whose file cannot be read logs one error naming it and plays silently.
#include <memory>
#include <string>

#include "engine/core/ScriptableObject.h"

namespace engine {

template <class T>
class TypeBuilder;
class WavFile;

class AudioClip : public ScriptableObject {
public:
    AudioClip() = default;
    AudioClip(std::string clipName, float lengthSeconds) : length_(lengthSeconds) { SetName(std::move(clipName)); }
    static void Reflect(TypeBuilder<AudioClip>& t);

    // Reads the file through the running engine's AudioLibrary.
    void OnEnable() override;

    // Under Assets/Audio.
    const std::string& file() const { return file_; }
    // The file's length once read, else the length set in the asset.
    float length() const { return length_; }
    // Null when the clip has no file or it could not be read.
    const std::shared_ptr<const WavFile>& sound() const { return sound_; }
    // For clips made in code: reads `file` now. False, with one error logged, when it cannot be read.
    bool LoadFile(std::string file);

private:
    bool Load();

    std::string file_;
    float length_ = 0.f;
    std::shared_ptr<const WavFile> sound_;
};

}  // namespace engine
