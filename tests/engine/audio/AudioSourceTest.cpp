/*
 * Checks that sounds played through an audio source are recorded both on the source and in the
 * shared headless log, and that clips can be loaded from JSON asset files. Both tests take their
 * engine and scene from the fixture; the second also writes its asset into a temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/HeadlessAudio.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/GameObject.h"
#include "tests/support/EngineFixture.h"

namespace {

class AudioSourceTest : public testing_support::EngineTest {};

TEST_F(AudioSourceTest, OneShotsAreRecordedWithTheirVolume) {
    engine::AudioClip bounce("Bounce", 0.3f);
    engine::AudioClip hit("Hit", 0.5f);
    auto* source = scene().CreateGameObject("Ball")->AddComponent<engine::AudioSource>();
    source->PlayOneShot(&hit);
    source->PlayOneShot(&bounce, 0.71f);
    // Leaves no entry, so the last bounce lands at index 2 of the lists checked below.
    source->PlayOneShot(nullptr, 1.f);
    source->SetVolume(0.5f);
    source->PlayOneShot(&bounce, 0.5f);

    ASSERT_EQ(source->oneShots().size(), 3u) << "a null clip plays nothing";
    EXPECT_EQ(source->oneShots()[0].clip, &hit);
    EXPECT_FLOAT_EQ(source->oneShots()[0].volumeScale, 1.f);
    EXPECT_FLOAT_EQ(source->oneShots()[1].volumeScale, 0.71f);

    const auto& plays = engine::HeadlessAudio::Get().plays();
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_EQ(plays[1].source, "Ball");
    EXPECT_EQ(plays[1].clip, "Bounce");
    EXPECT_FLOAT_EQ(plays[2].volume, 0.25f) << "the source's volume times the scale";
}

TEST_F(AudioSourceTest, ClipsLoadAsDataAssets) {
    const auto dir = std::filesystem::temp_directory_path() / "quorrel_audio_clips";
    std::filesystem::create_directories(dir);
    // The stream is a temporary, closed at the end of this statement, so the text is written out
    // before LoadDirectory reads the folder.
    std::ofstream(dir / "BallHit.asset.json") << R"({"type": "AudioClip", "id": "BallHit", "file": "Audio/hit.wav", "length": 0.4})";
    std::string error;
    ASSERT_TRUE(engine.assets().LoadDirectory(dir, &error)) << error;
    auto* clip = engine.assets().Get<engine::AudioClip>("BallHit");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "BallHit");
    EXPECT_EQ(clip->file(), "Audio/hit.wav");
    EXPECT_FLOAT_EQ(clip->length(), 0.4f);
    std::filesystem::remove_all(dir);
}

}  // namespace
