// Clips read their WAV files under the audio folder; a file that is missing, broken or outside the
// folder is named in one error and the clip stays silent. With a sound device open (SDL's dummy
// driver here) one-shots play through the mixer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLibrary.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/HeadlessAudio.h"
#include "engine/audio/WavFile.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/GameObject.h"
#include "tests/support/EngineFixture.h"

namespace {

// Writes the lowest bytes of v with the least significant first, as WAV headers and samples need:
// Le(0x1234, 2) gives 34 12. At most 4 bytes may be asked for, since shifting a 32-bit value by 32
// or more is undefined.
std::string Le(std::uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

// A PCM WAV of `frames` frames of a square wave.
std::string Wav(int rate, int channels, int bits, int frames) {
    std::string data;
    for (int i = 0; i < frames * channels; ++i) {
        // Dividing by channels first gives both samples of a stereo frame the same level. The wave
        // begins low and flips every 10 frames: frames 0 to 9 are low, 10 to 19 high.
        const int high = (i / channels / 10) % 2;
        // 16-bit samples are signed, so -8000 is written as its two's complement, 0xE0C0. 8-bit
        // samples are unsigned around 128, so 56 and 200 lie 72 below and above silence.
        data += bits == 16 ? Le(high ? 8000u : static_cast<std::uint32_t>(-8000) & 0xFFFF, 2) : Le(high ? 200u : 56u, 1);
    }
    // The header takes 44 bytes, and the RIFF size leaves out the first 8, hence 36 plus the data.
    // The format tag sits at byte 20 and the data chunk starts at byte 36; the bad-file test cuts
    // and patches at those offsets, so the layout must not shift.
    return "RIFF" + Le(static_cast<std::uint32_t>(36 + data.size()), 4) + "WAVEfmt " + Le(16, 4) + Le(1, 2) +
           Le(static_cast<std::uint32_t>(channels), 2) + Le(static_cast<std::uint32_t>(rate), 4) +
           Le(static_cast<std::uint32_t>(rate * channels * bits / 8), 4) + Le(static_cast<std::uint32_t>(channels * bits / 8), 2) +
           Le(static_cast<std::uint32_t>(bits), 2) + "data" + Le(static_cast<std::uint32_t>(data.size()), 4) + data;
}

// Gives a test its own temporary folder and points the audio library at the Audio folder inside
// it. The extra level leaves room for files that exist but lie outside what the library may read.
class AudioClipTest : public testing_support::EngineTest {
protected:
    // Per test and process: ctest runs the cases side by side.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("quorrel_audio_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                 "_" + std::to_string(getpid()));

    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "Audio");
        engine.Module<engine::AudioLibrary>().SetDirectory(dir / "Audio");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void Write(const std::string& file, const std::string& bytes) {
        // Binary mode keeps the bytes as given. The stream is a temporary, so the file is closed
        // and complete when the statement ends and can be loaded right after.
        std::ofstream(dir / "Audio" / file, std::ios::binary) << bytes;
    }
};

// Length is frames divided by rate: 11025 / 22050 is 0.5 s and 2000 / 8000 is 0.25 s. Samples 0
// and 10 are the first low and the first high one of the square wave. The 8-bit value 56 comes out
// as (56 - 128) * 256 = -18432.
TEST_F(AudioClipTest, ReadsPcmWavesAndTakesTheirLength) {
    Write("mono16.wav", Wav(22050, 1, 16, 11025));
    Write("stereo8.wav", Wav(8000, 2, 8, 2000));
    engine::AudioClip mono, stereo;
    ASSERT_TRUE(mono.LoadFile("mono16.wav"));
    ASSERT_TRUE(stereo.LoadFile("stereo8.wav"));
    EXPECT_FLOAT_EQ(mono.length(), 0.5f);
    EXPECT_EQ(mono.sound()->samples().size(), 11025u);
    EXPECT_EQ(mono.sound()->samples()[0], -8000);
    EXPECT_EQ(mono.sound()->samples()[10], 8000);
    EXPECT_EQ(stereo.sound()->channels(), 2);
    EXPECT_FLOAT_EQ(stereo.length(), 0.25f);
    EXPECT_EQ(stereo.sound()->samples()[0], (56 - 128) * 256) << "8-bit samples are unsigned";
    engine::AudioClip again;
    ASSERT_TRUE(again.LoadFile("mono16.wav"));
    EXPECT_EQ(again.sound(), mono.sound()) << "one copy per file";
    EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty());
}

TEST_F(AudioClipTest, ABadFileIsNamedInOneErrorAndTheClipStaysSilent) {
    const std::string good = Wav(22050, 1, 16, 400);
    // Keeps the RIFF and fmt parts and stops just before the data chunk.
    std::string noData = good.substr(0, 36);
    std::string compressed = good;
    compressed[20] = 3;  // float samples
    // Half of the 844 bytes is 422, while the header still announces 800 bytes of samples, so the
    // data chunk claims more than the file holds.
    Write("truncated.wav", good.substr(0, good.size() / 2));
    Write("garbage.wav", "this is not a sound at all, just some text");
    Write("empty.wav", "");
    Write("headeronly.wav", noData);
    Write("compressed.wav", compressed);
    std::ofstream(dir / "outside.wav", std::ios::binary) << good;
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"truncated.wav", "runs past the end"},
        {"garbage.wav", "not a WAVE file"},
        {"empty.wav", "not a WAVE file"},
        {"headeronly.wav", "no data chunk"},
        {"compressed.wav", "not uncompressed PCM"},
        {"missing.wav", "cannot open"},
        {"../outside.wav", "may not leave the audio folder"},
        {"/etc/hostname", "inside the audio folder"},
    };
    auto* source = scene().CreateGameObject("Speaker")->AddComponent<engine::AudioSource>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Cleared for each file, so the count of exactly one error below belongs to this load.
        log.Clear();
        engine::AudioClip clip("Broken", 0.f);
        EXPECT_FALSE(clip.LoadFile(c.file));
        EXPECT_EQ(clip.sound(), nullptr);
        const auto errors = log.Texts(engine::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("'Broken'"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        // For the two paths refused for leaving the folder, only the clip name and the reason are
        // required in the message, not the path.
        if (std::string(c.reason) != "may not leave the audio folder" && std::string(c.reason) != "inside the audio folder") {
            EXPECT_NE(errors[0].find(c.file), std::string::npos) << errors[0];
        }
        source->PlayOneShot(&clip);  // silent, recorded, no crash
    }
    // A play is recorded even when the clip has no sound, so there is one entry for each bad file.
    EXPECT_EQ(engine::HeadlessAudio::Get().plays().size(), std::size(cases));
}

// A readable file sets the length itself: 2205 / 11025 is 0.2 s. When the file is missing, the
// asset still loads, keeps the 0.3 from its JSON and has no sound, at the cost of one logged
// error.
TEST_F(AudioClipTest, ClipAssetsReadTheirFileWhenTheyLoad) {
    Write("hit.wav", Wav(11025, 1, 16, 2205));
    const auto data = dir / "Data";
    std::filesystem::create_directories(data);
    std::ofstream(data / "Hit.asset.json") << R"({"type": "AudioClip", "id": "Hit", "file": "hit.wav"})";
    std::ofstream(data / "Gone.asset.json") << R"({"type": "AudioClip", "id": "Gone", "file": "gone.wav", "length": 0.3})";
    std::string error;
    ASSERT_TRUE(engine.assets().LoadDirectory(data, &error)) << "a missing sound does not stop the game: " << error;
    const auto* hit = engine.assets().Get<engine::AudioClip>("Hit");
    const auto* gone = engine.assets().Get<engine::AudioClip>("Gone");
    ASSERT_NE(hit, nullptr);
    ASSERT_NE(gone, nullptr);
    EXPECT_NE(hit->sound(), nullptr);
    EXPECT_FLOAT_EQ(hit->length(), 0.2f);
    EXPECT_EQ(gone->sound(), nullptr);
    EXPECT_FLOAT_EQ(gone->length(), 0.3f);
    EXPECT_EQ(log.Texts(engine::LogLevel::Error).size(), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "gone.wav"));
}

// Unlike a named file that cannot be found, a missing 'file' field makes the asset itself invalid:
// the directory load fails and the asset is not registered.
TEST_F(AudioClipTest, AClipAssetWithoutAFileIsALoadError) {
    const auto data = dir / "Data";
    std::filesystem::create_directories(data);
    std::ofstream(data / "Mute.asset.json") << R"({"type": "AudioClip", "id": "Mute", "length": 0.3})";
    std::string error;
    EXPECT_FALSE(engine.assets().LoadDirectory(data, &error));
    EXPECT_NE(error.find("Mute.asset.json: asset 'Mute', field 'file': missing required value"), std::string::npos) << error;
    EXPECT_EQ(engine.assets().Find("Mute"), nullptr);
}

TEST_F(AudioClipTest, TheGamesOwnClipsLoad) {
    // Replaces the temporary folder with the one in the source tree for this test. TearDown
    // deletes just the temporary folder, so the real clips are not touched.
    engine.Module<engine::AudioLibrary>().SetDirectory(std::filesystem::path(QUORREL_SOURCE_DIR) / "Assets" / "Audio");
    for (const char* file : {"BallStrike.wav", "BallBounce.wav", "UIClick.wav"}) {
        engine::AudioClip clip;
        ASSERT_TRUE(clip.LoadFile(file)) << file;
        EXPECT_GT(clip.length(), 0.02f) << file;
        EXPECT_LT(clip.length(), 0.5f) << file;
    }
}

// The mixer's dummy driver needs no hardware, so this runs everywhere.
TEST_F(AudioClipTest, OneShotsPlayThroughTheMixerWhenADeviceIsOpen) {
    // One second of sound, long enough that the two one-shots started below are both still playing
    // when they are counted.
    Write("beep.wav", Wav(22050, 1, 16, 22050));
    engine::AudioClip beep, silent("Silent", 1.f);
    ASSERT_TRUE(beep.LoadFile("beep.wav"));
    auto* source = scene().CreateGameObject("Speaker")->AddComponent<engine::AudioSource>();

    source->PlayOneShot(&beep);
    EXPECT_EQ(engine::AudioBackend::Playing(), 0) << "no device: silent";

    // SDL picks its audio driver from this variable when audio starts, so it has to be set before
    // the device is opened.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(engine::AudioBackend::OpenDevice()) << testing::PrintToString(log.Texts());
    source->PlayOneShot(&silent);
    EXPECT_EQ(engine::AudioBackend::Playing(), 0) << "a clip without a sound plays nothing";
    source->PlayOneShot(&beep, 0.5f);
    source->PlayOneShot(&beep);
    EXPECT_EQ(engine::AudioBackend::Playing(), 2) << "one-shots overlap";
    // The four are the beep before the device was open, the silent clip, and the two beeps after.
    // Recording does not depend on a device or a sound.
    EXPECT_EQ(engine::HeadlessAudio::Get().plays().size(), 4u) << "and are still recorded";
    engine::AudioBackend::CloseDevice();
    EXPECT_FALSE(engine::AudioBackend::IsOpen());
    EXPECT_EQ(engine::AudioBackend::Playing(), 0);
    EXPECT_TRUE(log.Texts(engine::LogLevel::Warning).empty());

    // A driver that does not exist makes opening fail. The log held no warnings up to here, so the
    // single one expected below comes from this attempt.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(engine::AudioBackend::OpenDevice());
    // The variable belongs to the whole process, so it is cleared for whatever runs after this.
    unsetenv("SDL_AUDIODRIVER");
    const auto warnings = log.Texts(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("runs silent"), std::string::npos) << warnings[0];
    source->PlayOneShot(&beep);
    EXPECT_EQ(engine::AudioBackend::Playing(), 0);
}

}  // namespace
