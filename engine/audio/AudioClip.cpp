/*
 * Resolves a clip's file name into a shared WavFile through the running engine's AudioLibrary,
 * from OnEnable for asset data or LoadFile for clips made in code.
 */
#include "engine/audio/AudioClip.h"

#include <fmt/format.h>

#include "engine/audio/AudioLibrary.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"

namespace engine {

void AudioClip::Reflect(TypeBuilder<AudioClip>& t) {
    t.Field("file", &AudioClip::file_, {.tooltip = "WAV file under Assets/Audio", .required = true})
        .Field("length", &AudioClip::length_, {.tooltip = "Seconds; taken from the file when it has one"});
}

// An enable after a successful load skips the read; after a failed one sound_ is still null, so it
// tries and logs again.
void AudioClip::OnEnable() {
    if (!file_.empty() && !sound_) Load();
}

bool AudioClip::LoadFile(std::string file) {
    file_ = std::move(file);
    // Load leaves sound_ untouched when no engine is running, so the old sound would otherwise
    // survive under the new name.
    sound_ = nullptr;
    return Load();
}

bool AudioClip::Load() {
    Engine* engine = Engine::Current();
    std::string error = "no engine to read it";
    if (engine) sound_ = engine->Module<AudioLibrary>().Load(file_, &error);
    if (!sound_) {
        Debug::LogError(fmt::format("AudioClip '{}': {} (the clip stays silent)", name(), error));
        return false;
    }
    length_ = sound_->duration();
    return true;
}

ENGINE_REGISTER_TYPE(AudioClip);

}  // namespace engine
