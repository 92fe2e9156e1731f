#include "engine/audio/AudioClip.h"

#include "engine/core/Reflection.h"

namespace engine {

void AudioClip::Reflect(TypeBuilder<AudioClip>& t) {
    t.Field("file", &AudioClip::file_).Field("length", &AudioClip::length_, {.tooltip = "Seconds"});
}

ENGINE_REGISTER_TYPE(AudioClip);

}  // namespace engine
