#pragma once
// A sound as data: the file it plays and its length. Scenes and components name clips as assets
// ({"asset": "id"}); the window backend decodes the file, headless runs only need the length.
#include <string>

#include "engine/core/ScriptableObject.h"

namespace engine {

template <class T>
class TypeBuilder;

class AudioClip : public ScriptableObject {
public:
    AudioClip() = default;
    AudioClip(std::string clipName, float lengthSeconds) : length_(lengthSeconds) { SetName(std::move(clipName)); }
    static void Reflect(TypeBuilder<AudioClip>& t);

    // Under Assets/Audio.
    const std::string& file() const { return file_; }
    float length() const { return length_; }

private:
    std::string file_;
    float length_ = 0.f;
};

}  // namespace engine
