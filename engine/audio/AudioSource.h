#pragma once
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class AudioClip;
template <class T>
class TypeBuilder;

// Plays clips at its object's place. One-shots overlap and are not stopped by anything.
class AudioSource final : public Component {
public:
    struct OneShot {
        const AudioClip* clip = nullptr;
        float volumeScale = 1.f;
    };

    static void Reflect(TypeBuilder<AudioSource>& t);

    float volume() const { return volume_; }
    void SetVolume(float v);

    // A null clip plays nothing.
    void PlayOneShot(const AudioClip* clip, float volumeScale = 1.f);
    // Every one-shot of this source, oldest first.
    const std::vector<OneShot>& oneShots() const { return oneShots_; }

private:
    float volume_ = 1.f;
    std::vector<OneShot> oneShots_;
};

}  // namespace engine
