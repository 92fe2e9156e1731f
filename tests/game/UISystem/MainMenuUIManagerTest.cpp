// The main menu: the play button is offered from the intro's first loop point on, with its
// appear effect at every loop point, and at once when the intro cannot be played.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "engine/core/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/FeedbackPlayer.h"
#include "engine/video/VideoPlayer.h"
#include "tests/support/EngineFixture.h"

namespace {

// The committed intro lasts 4 s: 16 frames of a quarter second.
constexpr float kFrame = 0.25f;
// 4 s / 0.25 s = 16. The frame counts in the tests are worked out by hand from this and kFrame, so
// a change to either means redoing them.
constexpr int kIntroFrames = 16;

// Loads the menu from scene JSON, so the manager gets its references through the scene loader as
// it would from a scene file. The pointers stay null until Load has succeeded.
class MainMenuUIManagerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        // Records the requested name and hands back an empty scene, so a click on play can be
        // checked without the real target scene.
        engine.SetSceneLoader([this](engine::Engine& e, const std::string& name) {
            loaded.push_back(name);
            return std::make_unique<engine::Scene>(&e, name);
        });
    }
    void Load(const std::string& clip) {
        // This is a format string: doubled braces print as single ones, and the one plain pair
        // takes the clip name. The name goes in unescaped, so it must not hold quotes or
        // backslashes.
        const std::string json = fmt::format(R"({{"objects": [
          {{"name": "Intro", "components": [{{"type": "VideoPlayer", "clip": "{}", "isLooping": true}}]}},
          {{"name": "Play", "components": [{{"type": "Button"}}]}},
          {{"name": "Appear", "components": [{{"type": "FeedbackPlayer", "effects": [
            {{"effect": "ScalePunch", "target": {{"object": "Play"}}, "duration": 0.5}}]}}]}},
          {{"name": "Menu", "components": [{{"type": "MainMenuUIManager", "sceneToLoad": "CharacterSelection",
            "videoPlayer": {{"object": "Intro"}}, "playButton": {{"object": "Play"}},
            "startButtonAppearFeedbacks": {{"object": "Appear"}}}}]}}]}})",
                                             clip);
        std::string error;
        auto s = engine::SceneLoader::LoadJson(engine, engine::Json::parse(json), "MainMenu", "MainMenu.scene.json", &error);
        ASSERT_TRUE(s) << error;
        engine.ActivateScene(std::move(s));
        // Looking up by type is unambiguous only because the JSON holds one component of each of
        // these types.
        play = scene().FindObjectOfType<engine::Button>();
        appear = scene().FindObjectOfType<engine::FeedbackPlayer>();
        video = scene().FindObjectOfType<engine::VideoPlayer>();
    }

    std::vector<std::string> loaded;
    engine::Button* play = nullptr;
    engine::FeedbackPlayer* appear = nullptr;
    engine::VideoPlayer* video = nullptr;
};

TEST_F(MainMenuUIManagerTest, ThePlayButtonWaitsForTheFirstLoopPointAndEveryLoopPointPlaysTheAppearEffect) {
    Load("Intro.mp4");
    Frames(1, kFrame);
    EXPECT_TRUE(video->isPlaying());
    EXPECT_FALSE(play->interactable);
    // 1 + 13 = 14 frames, or 3.5 s of the 4 s. The click and one more frame bring the count to 15,
    // the last frame before the loop point.
    Frames(kIntroFrames - 3, kFrame);  // half a second before the end
    play->Click();
    Frames(1, kFrame);
    EXPECT_TRUE(loaded.empty()) << "not usable before the loop point";
    EXPECT_FALSE(play->interactable);
    EXPECT_FALSE(appear->isPlaying());

    struct Pass {
        int frames;  // more frames
        bool interactable, appearing;
    };
    // Running totals are 16, 19, 32 and 35 frames: loop points fall at 16 and 32, and the 0.5 s
    // effect lasts two frames, so three frames after each it is over.
    const Pass passes[] = {
        {1, true, true},    // the first loop point
        {3, true, false},   // the effect is over; the button stays usable
        {13, true, true},   // the second loop point plays it again
        {3, true, false},
    };
    // Absolute frame number, used only in the failure messages.
    int at = kIntroFrames - 1;
    for (const Pass& p : passes) {
        Frames(p.frames, kFrame);
        at += p.frames;
        EXPECT_EQ(play->interactable, p.interactable) << "frame " << at;
        EXPECT_EQ(appear->isPlaying(), p.appearing) << "frame " << at;
    }
    EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty());
    play->Click();
    Frames(1, kFrame);
    EXPECT_EQ(loaded, (std::vector<std::string>{"CharacterSelection"}));
}

TEST_F(MainMenuUIManagerTest, AnIntroThatCannotBePlayedOffersThePlayButtonAtOnce) {
    Load("Missing.mp4");
    Frames(1, kFrame);
    EXPECT_TRUE(play->interactable);
    // One frame is 0.25 s and the effect lasts 0.5 s, so an effect started at once is still
    // running here.
    EXPECT_TRUE(appear->isPlaying());
    // Exactly one error: the failure is reported once, not on every frame.
    ASSERT_EQ(log.Texts(engine::LogLevel::Error).size(), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Missing.mp4"));
    play->Click();
    Frames(1, kFrame);
    EXPECT_EQ(loaded, (std::vector<std::string>{"CharacterSelection"}));
}

}  // namespace
