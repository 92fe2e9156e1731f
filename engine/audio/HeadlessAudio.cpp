/*
 * Appends one-shots to a log owned by the current engine's module.
 */
#include "engine/audio/HeadlessAudio.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace engine {

HeadlessAudio& HeadlessAudio::Get() { return Engine::Get().Module<HeadlessAudio>(); }

// Names are stored as strings, so entries stay readable after the source or clip is gone.
void HeadlessAudio::RecordOneShot(const AudioSource& source, const AudioClip& clip, float volume) {
    plays_.push_back({source.name(), clip.name(), volume, Time::timeAsDouble()});
}

}  // namespace engine
