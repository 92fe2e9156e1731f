#pragma once
// The sound device: one-shots mixed through SDL2_mixer. The windowed runner opens it; headless runs
// never do, and with it closed every call here plays nothing. AudioSource::PlayOneShot plays through
// it besides recording the one-shot.
namespace engine {

class AudioClip;

class AudioBackend {
public:
    // False, with one warning, when there is no sound device: the game then runs silent.
    static bool OpenDevice();
    static void CloseDevice();
    static bool IsOpen();

    // The clip's sound once at `volume` (0 to 1), on a free voice; nothing when the device is
    // closed, the clip has no sound or every voice is busy.
    static void Play(const AudioClip& clip, float volume);
    // Voices sounding now.
    static int Playing();
};

}  // namespace engine
