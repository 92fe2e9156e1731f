// The video player: its clock and loop points headless, the committed intro decoded for real, and
// clips that cannot be played.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Image.h"
#include "engine/video/VideoPlayer.h"
#include "engine/video/VideoSystem.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::VideoPlayer;

// The committed intro: 4 s of 640 x 360. Its title (yellow block letters) fades in from 1.8 s and
// is whole from 2.5 s; this point lies on the first letter's left stroke, in sky before then.
constexpr double kIntroLength = 4.0;
// Row 359 is the top of the 360 rows, so this is 95 rows down from it, at 264.
constexpr int kTitleX = 120, kTitleY = 359 - 95;  // texture rows count from the bottom
const engine::Color kSky{0.35f, 0.55f, 0.82f};
const engine::Color kTitle{250 / 255.f, 210 / 255.f, 60 / 255.f};

bool Near(const engine::Color& a, const engine::Color& b, float tolerance = 0.12f) {
    return std::abs(a.r - b.r) < tolerance && std::abs(a.g - b.g) < tolerance && std::abs(a.b - b.b) < tolerance;
}

// Keeps what the player reports: its handlers append to loopFrames and errors, which the tests
// read after stepping frames. Clear them between cases where an exact count matters.
class VideoPlayerTest : public testing_support::EngineTest {
protected:
    void SetUp() override { engine::Engine::Get().Module<engine::VideoSystem>(); }
    void TearDown() override {
        // Replaces the player's scene before deleting the folder its clip may lie in; the error
        // code overload keeps a failed removal from throwing in teardown.
        engine.NewScene("Empty");
        std::error_code ec;
        if (!tmp_.empty()) std::filesystem::remove_all(tmp_, ec);
    }

    // Builds a fresh scene with one player and attaches both handlers before returning, since Play
    // can raise an error before it returns. The caller starts playback.
    VideoPlayer* MakePlayer(const std::string& clip, bool loop) {
        auto* go = engine.NewScene("V").CreateGameObject("Intro");
        auto* p = go->AddComponent<VideoPlayer>();
        p->clip.file = clip;
        p->isLooping = loop;
        p->loopPointReached.Add(engine::Handler<VideoPlayer&>::Function(this, 0, [this](VideoPlayer& v) {
            loopFrames.push_back(engine::Time::frameCount());
            EXPECT_EQ(&v, player);
        }));
        p->errorReceived.Add(engine::Handler<VideoPlayer&, const std::string&>::Function(
            this, 0, [this](VideoPlayer&, const std::string& why) { errors.push_back(why); }));
        player = p;
        return p;
    }
    // A folder of this test process's own, as the video folder.
    std::filesystem::path TempVideoFolder() {
        tmp_ = std::filesystem::temp_directory_path() / fmt::format("quorrel-video-{}", ::getpid());
        std::filesystem::create_directories(tmp_);
        engine.Module<engine::VideoSystem>().SetDirectory(tmp_);
        return tmp_;
    }
    static std::vector<char> IntroBytes() {
        // Asks a separate VideoSystem for its directory, so a redirect of the engine's module
        // doesn't matter here. A file that can't be opened gives an empty vector, which the caller
        // has to check.
        std::ifstream in(engine::VideoSystem(*engine::Engine::Current()).directory() / "Intro.mp4", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    VideoPlayer* player = nullptr;
    std::vector<std::int64_t> loopFrames;
    std::vector<std::string> errors;
    std::filesystem::path tmp_;
};

TEST_F(VideoPlayerTest, HeadlessTheClockRunsOverTheLengthInTheHeaderAndFollowsGameTime) {
    struct Case {
        const char* what;
        bool loop;
        float timeScale;
        std::vector<std::int64_t> loopFrames;  // frames of a quarter second each, 40 of them
        bool playingAfter;
    };
    // 4 s at 0.25 s a frame ends on frame 16, and 40 frames cover 10 s, so a looping clip ends
    // twice, on 16 and 32. At half speed each frame adds 0.125 s and the first end comes on 32.
    const Case cases[] = {
        {"once", false, 1.f, {16}, false},
        {"looping: every pass", true, 1.f, {16, 32}, true},
        {"half speed", true, 0.5f, {32}, true},
        {"time stopped", true, 0.f, {}, true},
    };
    for (const Case& c : cases) {
        // loopFrames records Time::frameCount(), so the count restarts with each case to keep the
        // expected frames relative to its start.
        engine.time().frameCount = 0;
        loopFrames.clear();
        MakePlayer("Intro.mp4", c.loop)->Play();
        engine::Time::SetTimeScale(c.timeScale);
        ASSERT_TRUE(player->isPlaying()) << c.what;
        EXPECT_DOUBLE_EQ(player->length(), kIntroLength) << c.what;
        Frames(40, 0.25f);
        engine::Time::SetTimeScale(1.f);
        EXPECT_EQ(loopFrames, c.loopFrames) << c.what;
        EXPECT_EQ(player->isPlaying(), c.playingAfter) << c.what;
        EXPECT_EQ(player->texture(), nullptr) << c.what << ": nothing is decoded headless";
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(VideoPlayerTest, AClipThatCannotBePlayedLogsOneErrorNamingTheFileAndSaysSoAtOnce) {
    // Redirects the video folder before any player is made. Each stream below closes at the end of
    // its block, so the files are on disk when Play looks for them.
    const std::filesystem::path dir = TempVideoFolder();
    { std::ofstream(dir / "Garbage.mp4") << "this is not a video file at all"; }
    { std::ofstream(dir / "Empty.mp4"); }
    struct Case {
        const char* what;
        std::string clip;
    };
    const Case cases[] = {
        {"missing", "Missing.mp4"},
        {"not a video", "Garbage.mp4"},
        {"empty file", "Empty.mp4"},
        {"no clip set", ""},
    };
    for (const Case& c : cases) {
        log.Clear();
        errors.clear();
        loopFrames.clear();
        MakePlayer(c.clip, true)->Play();
        EXPECT_EQ(errors.size(), 1u) << c.what << ": raised inside Play";
        EXPECT_FALSE(player->isPlaying()) << c.what;
        // 30 frames are 7.5 s, longer than the 4 s intro: a failed player must stay silent, with
        // no loop and no second error.
        Frames(30, 0.25f);
        EXPECT_TRUE(loopFrames.empty()) << c.what;
        // Leaves the test on a wrong count, because the message below indexes the first log text.
        // For the empty clip the path looked for is the folder itself with a trailing separator.
        ASSERT_EQ(log.Texts(engine::LogLevel::Error).size(), 1u) << c.what;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, (dir / c.clip).string())) << c.what << ": " << log.Texts()[0];
        EXPECT_EQ(errors.size(), 1u) << c.what;
    }
}

TEST_F(VideoPlayerTest, ADecodedIntroShowsTheFrameDueAndLoopsAtItsEnd) {
    engine.Module<engine::VideoSystem>().SetDecodeFrames(true);
    MakePlayer("Intro.mp4", true);
    auto* image = player->gameObject()->AddComponent<engine::Image>();
    player->targetImage = image;
    player->Play();
    ASSERT_NE(player->texture(), nullptr);
    // Held for the whole test, as new pictures go into this same texture and show up as a rising
    // content version.
    const engine::Texture2D& tex = *player->texture();
    EXPECT_EQ(tex.width(), 640);
    EXPECT_EQ(tex.height(), 360);
    ASSERT_NE(image->sprite, nullptr);
    EXPECT_EQ(image->sprite->texture().get(), &tex);

    struct Step {
        float seconds;  // stepped in quarter seconds
        engine::Color titlePixel;
        const char* what;
    };
    // At 0.25 s a frame these are 2, 12 and 4 frames, reaching 0.5 s, 3.5 s and 4.5 s; the loop
    // point falls on frame 16, inside the last step.
    const Step steps[] = {
        {0.5f, kSky, "before the title"},
        {3.0f, kTitle, "title whole at 3.5 s"},
        {1.0f, kSky, "half a second into the second pass"},
    };
    std::uint64_t version = tex.contentVersion();
    for (const Step& s : steps) {
        Frames(static_cast<int>(s.seconds / 0.25f), 0.25f);
        // Stepping game time doesn't guarantee the picture is there yet, so the test waits for it,
        // up to 10 s.
        ASSERT_TRUE(player->WaitForFrame(std::chrono::seconds(10))) << s.what;
        EXPECT_GT(tex.contentVersion(), version) << s.what << ": a new frame arrived";
        version = tex.contentVersion();
        const engine::Color c = tex.GetPixel(kTitleX, kTitleY);
        EXPECT_TRUE(Near(c, s.titlePixel)) << s.what << ": " << engine::ToString(c);
    }
    EXPECT_EQ(loopFrames, (std::vector<std::int64_t>{16}));
    EXPECT_EQ(player->pass(), 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(VideoPlayerTest, WithExactFramesEveryFrameShowsTheFrameDue) {
    engine.Module<engine::VideoSystem>().SetDecodeFrames(true);
    // With exact frames the picture is due by the end of each step, so the pixel is read straight
    // away with no WaitForFrame.
    engine.Module<engine::VideoSystem>().SetExactFrames(true);
    MakePlayer("Intro.mp4", true)->Play();
    ASSERT_NE(player->texture(), nullptr);
    const struct {
        int frames;  // more quarter seconds
        engine::Color titlePixel;
    } steps[] = {{2, kSky}, {12, kTitle}, {4, kSky}};  // 0.5 s, 3.5 s, then 0.5 s into the second pass
    for (const auto& s : steps) {
        Frames(s.frames, 0.25f);
        const engine::Color c = player->texture()->GetPixel(kTitleX, kTitleY);
        EXPECT_TRUE(Near(c, s.titlePixel)) << player->pass() << " " << player->time() << ": " << engine::ToString(c);
    }
}

TEST_F(VideoPlayerTest, AClipWhosePicturesCannotBeDecodedFailsWhileDecoding) {
    // The intro's header (kept at the front) with the second half of its picture data overwritten.
    std::vector<char> bytes = IntroBytes();
    ASSERT_GT(bytes.size(), 10000u);
    const std::string mdat = "mdat";
    // In an MP4 file mdat marks the box holding the media data. Overwriting starts halfway from
    // there to the end, so a header in front of it stays intact and Play can succeed.
    const auto at = std::search(bytes.begin(), bytes.end(), mdat.begin(), mdat.end());
    ASSERT_NE(at, bytes.end());
    for (auto it = at + (bytes.end() - at) / 2; it != bytes.end(); ++it) *it = static_cast<char>(0xA5);
    const std::filesystem::path dir = TempVideoFolder();
    std::ofstream(dir / "Broken.mp4", std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    engine.Module<engine::VideoSystem>().SetDecodeFrames(true);
    MakePlayer("Broken.mp4", true)->Play();
    ASSERT_TRUE(errors.empty()) << "the header reads well: " << (errors.empty() ? "" : errors[0]);
    // The error turns up only while decoding, so this steps up to 10 s of clip time, more than two
    // passes, and stops at the first error. The result of the wait is ignored, since errors
    // decides the outcome.
    for (int i = 0; i < 40 && errors.empty(); ++i) {
        Frames(1, 0.25f);
        player->WaitForFrame(std::chrono::seconds(2));
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_FALSE(player->isPlaying());
    ASSERT_EQ(log.Texts(engine::LogLevel::Error).size(), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, (dir / "Broken.mp4").string()));
}

TEST_F(VideoPlayerTest, AClipOutsideTheVideoFolderIsALoadError) {
    // A path climbing out of the folder, an absolute one and an empty one. Loading returns no
    // scene and an error naming file, object, component and field, whereas a bad clip set in code
    // is reported by Play.
    for (const char* clip : {"../Scenes/Match.scene.json", "/etc/passwd", ""}) {
        const auto json = engine::Json::parse(
            fmt::format(R"({{"objects": [{{"name": "Intro", "components": [{{"type": "VideoPlayer", "clip": "{}"}}]}}]}})", clip));
        std::string error;
        EXPECT_EQ(engine::SceneLoader::LoadJson(engine, json, "V", "V.scene.json", &error), nullptr) << clip;
        EXPECT_TRUE(error.starts_with("V.scene.json: object 'Intro': component 'VideoPlayer', field 'clip': ")) << error;
    }
}

}  // namespace
