/*
 * Plays clips through SDL2_mixer on one process-wide device. OpenDevice records the format the
 * mixer really runs at, and Play converts a sound to it on first use, caches the result and starts
 * it on an idle voice. The cache depends on that format and the voices read from its buffers, so
 * CloseDevice halts playback before emptying it.
 */
#include "engine/audio/AudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Debug.h"

namespace engine {
namespace {

constexpr int kVoices = 16;

// A sound converted once to the device's format; the chunk points into `bytes`.
struct Converted {
    std::shared_ptr<const WavFile> sound;  // kept, so its address is not reused while cached
    // The chunk plays straight from this buffer, which has to stay allocated and unresized while
    // the chunk exists.
    std::vector<Uint8> bytes;
    Mix_Chunk* chunk = nullptr;
};

struct Device {
    bool open = false;
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    std::map<const WavFile*, Converted> converted;
};

Device& TheDevice() {
    static Device d;
    return d;
}

// The cache is keyed by the sound's address, so clips sharing a WavFile share one chunk. A failed
// conversion is not cached and is tried again at the next play.
Mix_Chunk* ChunkFor(Device& d, const std::shared_ptr<const WavFile>& sound) {
    if (auto it = d.converted.find(sound.get()); it != d.converted.end()) return it->second.chunk;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(sound->channels()), sound->sampleRate(), d.format,
                          static_cast<Uint8>(d.channels), d.rate) < 0) {
        Debug::LogError(fmt::format("Audio: cannot convert a sound for the device: {}", SDL_GetError()));
        return nullptr;
    }
    Converted c;
    c.sound = sound;
    const std::size_t len = sound->samples().size() * sizeof(std::int16_t);
    // SDL converts in place, and the data may grow on the way: the buffer needs len times len_mult
    // bytes, not just the length of the source.
    c.bytes.resize(len * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(c.bytes.data(), sound->samples().data(), len);
    cvt.buf = c.bytes.data();
    cvt.len = static_cast<int>(len);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        Debug::LogError(fmt::format("Audio: cannot convert a sound for the device: {}", SDL_GetError()));
        return nullptr;
    }
    // Trimmed to the converted length before the chunk takes the pointer and size. When no
    // conversion was needed, the copied samples are used as they are.
    c.bytes.resize(static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
    c.chunk = Mix_QuickLoad_RAW(c.bytes.data(), static_cast<Uint32>(c.bytes.size()));
    if (!c.chunk) return nullptr;
    Mix_Chunk* chunk = c.chunk;
    // Moving a vector hands over its heap buffer, so the chunk's pointer stays valid inside the
    // map.
    d.converted.emplace(sound.get(), std::move(c));
    return chunk;
}

}  // namespace

bool AudioBackend::OpenDevice() {
    Device& d = TheDevice();
    if (d.open) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Debug::LogWarning(fmt::format("Audio: no sound device ({}); the game runs silent", SDL_GetError()));
        return false;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        Debug::LogWarning(fmt::format("Audio: no sound device ({}); the game runs silent", Mix_GetError()));
        // Balances the SDL_InitSubSystem above, since CloseDevice does nothing while open is
        // false.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // The device may settle on something other than what was asked for, so conversions use the
    // values it reports.
    Mix_QuerySpec(&d.rate, &d.format, &d.channels);
    Mix_AllocateChannels(kVoices);
    d.open = true;
    return true;
}

void AudioBackend::CloseDevice() {
    Device& d = TheDevice();
    if (!d.open) return;
    // Voices stop first because they read the cached buffers. Mix_FreeChunk then frees just the
    // chunk, as the samples belong to the vectors that clear() destroys.
    Mix_HaltChannel(-1);
    for (auto& [sound, c] : d.converted) Mix_FreeChunk(c.chunk);
    d.converted.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    d.open = false;
}

bool AudioBackend::IsOpen() { return TheDevice().open; }

// The volume is clamped and scaled to the mixer's range, so 0.5 becomes 64 of 128. The first play
// of a sound also pays for its conversion.
void AudioBackend::Play(const AudioClip& clip, float volume) {
    Device& d = TheDevice();
    if (!d.open || !clip.sound()) return;
    Mix_Chunk* chunk = ChunkFor(d, clip.sound());
    if (!chunk) return;
    // Group -1 means all channels, so any idle voice will do.
    const int voice = Mix_GroupAvailable(-1);
    if (voice < 0) return;  // every voice busy: this one-shot is dropped
    // The volume goes first, so the start of the sound is not mixed at the last one's.
    Mix_Volume(voice, static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)));
    Mix_PlayChannel(voice, chunk, 0);
}

// The mixer is not asked while the device is closed; -1 counts over all voices.
int AudioBackend::Playing() { return TheDevice().open ? Mix_Playing(-1) : 0; }

}  // namespace engine
