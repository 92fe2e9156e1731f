/*
 * Records one-shots in the source's own list and in HeadlessAudio, then plays them if a sound
 * backend is installed.
 */
#include "engine/audio/AudioSource.h"

#include "engine/app/Backends.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/HeadlessAudio.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) { t.Field("volume", &AudioSource::volume_, {.range = std::pair{0.f, 1.f}}); }

void AudioSource::SetVolume(float v) { volume_ = Math::Clamp01(v); }

void AudioSource::PlayOneShot(const AudioClip* clip, float volumeScale) {
    if (!clip) return;
    oneShots_.push_back({clip, volumeScale});
    // Volume 0.5 with scale 0.5 is recorded as 0.25. The scale is not clamped here, so the product
    // can exceed 1.
    HeadlessAudio::Get().RecordOneShot(*this, *clip, volume_ * volumeScale);
    if (const auto play = Backends::Get().playSound) play(*clip, volume_ * volumeScale);
}

ENGINE_REGISTER_TYPE(AudioSource);

}  // namespace engine
