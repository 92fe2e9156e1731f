// Feedback players: timed effects authored in the scene, restarted by every Play.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "engine/ui/FeedbackPlayer.h"
#include "engine/ui/Image.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Color;
using engine::FeedbackPlayer;

// A punch of +50 % over the first half second, a red flash over the second, and a fade to
// nothing over the whole second.
constexpr const char* kScene = R"({"objects": [
  {"name": "Card", "components": [{"type": "Image", "color": [1, 1, 1, 1]}]},
  {"name": "Feedback", "components": [{"type": "FeedbackPlayer", "effects": [
    {"effect": "ScalePunch", "target": {"object": "Card"}, "duration": 0.5, "punch": [0.5, 0.5, 0]},
    {"effect": "ColorFlash", "target": {"object": "Card"}, "delay": 0.5, "duration": 0.5, "color": [1, 0, 0, 1]},
    {"effect": "Fade", "target": {"object": "Card"}, "duration": 1.0, "alpha": 0}]}]}]})";

class FeedbackPlayerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        std::string error;
        auto s = engine::SceneLoader::LoadJson(engine, engine::Json::parse(kScene), "F", "F.scene.json", &error);
        ASSERT_TRUE(s) << error;
        engine.ActivateScene(std::move(s));
        player = scene().FindObjectOfType<FeedbackPlayer>();
        card = scene().Find("Card");
        image = card->GetComponent<engine::Image>();
    }
    // Reading x is enough, as the punch is the same in x and y.
    float Scale() const { return card->transform()->localScale().x; }
    // Steps of 0.125 s are exact in binary, so times add up without rounding. The cast cuts off
    // the rest: s must be a multiple of 0.125, as 0.3 would run only 2 frames, 0.25 s.
    void Seconds(float s) { Frames(static_cast<int>(s / 0.125f), 0.125f); }

    FeedbackPlayer* player = nullptr;
    engine::GameObject* card = nullptr;
    engine::Image* image = nullptr;
};

TEST_F(FeedbackPlayerTest, EffectsRunOnGameTimeInTheirOwnWindows) {
    // The latest end counts, not the sum: the punch ends at 0.5, the flash at 0.5 + 0.5 = 1 and
    // the fade at 1.
    EXPECT_FLOAT_EQ(player->totalDuration(), 1.f);
    player->Play();
    struct Step {
        float after;  // seconds more
        float scale;
        Color color;
        bool playing;
    };
    // At 0.25 the punch is halfway and at its peak, 1 + 0.5. At 0.75 it is over, the flash is
    // halfway and fully red, and alpha is the fade's 1 - 0.75 = 0.25, not the flash's 1. At 1 the
    // red is gone and playing ends; at 1.5 nothing has moved.
    const Step steps[] = {
        {0.25f, 1.5f, {1, 1, 1, 0.75f}, true},
        {0.5f, 1.f, {1, 0, 0, 0.25f}, true},
        {0.25f, 1.f, {1, 1, 1, 0.f}, false},
        {0.5f, 1.f, {1, 1, 1, 0.f}, false},
    };
    float at = 0.f;
    for (const Step& s : steps) {
        Seconds(s.after);
        at += s.after;
        EXPECT_NEAR(Scale(), s.scale, 1e-4) << at;
        EXPECT_EQ(image->color, s.color) << at << ": " << engine::ToString(image->color);
        EXPECT_EQ(player->isPlaying(), s.playing) << at;
    }
}

TEST_F(FeedbackPlayerTest, PlayRestartsFromTheStartWhilePlayingAndKeepsTheRestItFirstHad) {
    player->Play();
    Seconds(0.25f);
    ASSERT_NEAR(Scale(), 1.5f, 1e-4);
    // Called at scale 1.5: if that were taken as the rest, the next peak would be 1.5 x 1.5 =
    // 2.25.
    player->Play();
    EXPECT_FLOAT_EQ(player->elapsed(), 0.f);
    EXPECT_NEAR(Scale(), 1.f, 1e-4) << "back to the rest scale, not the swollen one";
    Seconds(0.25f);
    EXPECT_NEAR(Scale(), 1.5f, 1e-4) << "a punch of +50 % of the rest";
    // The fade goes on from where it stood (0.75) to 0 over its second.
    EXPECT_NEAR(image->color.a, 0.5625f, 1e-4);
    Seconds(0.75f);
    EXPECT_NEAR(image->color.a, 0.f, 1e-4);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(FeedbackPlayerTest, ABadEffectIsALoadErrorNamingFileObjectAndField) {
    struct Case {
        const char* effect;
        const char* message;
    };
    // Every case breaks one rule and leaves the rest of the effect valid, so the message has to
    // come from that rule; [0] is the effect's index in the list.
    const Case cases[] = {
        {R"({"effect": "Wobble", "target": {"object": "Card"}})", "[0]: \"effect\": unknown value \"Wobble\" for FeedbackEffectKind"},
        {R"({"effect": "Fade"})", "[0]: \"target\" missing"},
        {R"({"effect": "Fade", "target": {"object": "Nowhere"}})", "[0]: \"target\": dangling reference: no object \"Nowhere\""},
        {R"({"effect": "Fade", "target": {"object": "Card"}, "duration": 0})", "[0]: \"duration\": must be above 0"},
        {R"({"effect": "Fade", "target": {"object": "Card"}, "speed": 2})", "[0]: \"speed\": unknown key of an effect"},
    };
    for (const Case& c : cases) {
        // The player sits on object "F", the name the message must give, not the target "Card".
        const auto json = engine::Json::parse(std::string(R"({"objects": [{"name": "Card"}, {"name": "F", "components": [
            {"type": "FeedbackPlayer", "effects": [)") + c.effect + "]}]}]}");
        std::string error;
        EXPECT_EQ(engine::SceneLoader::LoadJson(engine, json, "B", "B.scene.json", &error), nullptr) << c.effect;
        EXPECT_EQ(error, std::string("B.scene.json: object 'F': component 'FeedbackPlayer', field 'effects': ") + c.message);
    }
}

}  // namespace
