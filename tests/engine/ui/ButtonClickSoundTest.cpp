// A button with a click sound plays its clip once per real click, through the shared source it
// names or its own.
#include "engine/ui/ButtonClickSound.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/HeadlessAudio.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "tests/support/EngineFixture.h"

namespace {

// The clicks are made by calling Button::Click and the results read from the headless audio's list
// of plays, in the order they happened.
class ButtonClickSoundTest : public testing_support::EngineTest {
protected:
    engine::AudioClip click{"Click", 0.05f};
    engine::AudioSource* shared = nullptr;

    // The object's name is what a play reports as its source, hence the distinct "UIAudio".
    void SetUp() override { shared = scene().CreateGameObject("UIAudio")->AddComponent<engine::AudioSource>(); }

    engine::Button* MakeButton(const char* name, bool useShared) {
        engine::GameObject* go = scene().CreateGameObject(name);
        auto* button = go->AddComponent<engine::Button>();
        auto* sound = go->AddComponent<engine::ButtonClickSound>();
        sound->clip = &click;
        sound->volume = 0.5f;
        // Without the shared source, audioSource stays unset and the object gets its own
        // AudioSource, added after the click sound, so the sound cannot pick it up while being
        // added itself.
        if (useShared) sound->audioSource = engine::Ref<engine::AudioSource>(shared);
        else go->AddComponent<engine::AudioSource>();
        return button;
    }
    const std::vector<engine::HeadlessAudio::Play>& Plays() { return engine::HeadlessAudio::Get().plays(); }
};

TEST_F(ButtonClickSoundTest, EachClickPlaysTheClipOnceThroughItsSource) {
    engine::Button* pause = MakeButton("Pause", true);
    engine::Button* own = MakeButton("Own", false);
    int listened = 0;
    pause->onClick.Add(engine::Handler<>::Function(this, 1, [&] { ++listened; }));

    pause->Click();
    pause->Click();
    own->Click();
    // Two plays from the pause button, then one from the other; the indexes below need all three,
    // hence ASSERT.
    ASSERT_EQ(Plays().size(), 3u);
    EXPECT_EQ(Plays()[0].source, "UIAudio");
    EXPECT_EQ(Plays()[0].clip, "Click");
    EXPECT_FLOAT_EQ(Plays()[0].volume, 0.5f);
    EXPECT_EQ(Plays()[2].source, "Own") << "no source named: the button's own";
    EXPECT_EQ(listened, 2) << "the button's other listeners still run";
}

TEST_F(ButtonClickSoundTest, NoSoundWithoutARealClickOrAClip) {
    engine::Button* button = MakeButton("Restart", true);
    button->interactable = false;
    button->Click();
    EXPECT_TRUE(Plays().empty()) << "a button that cannot be clicked makes no sound";

    button->interactable = true;
    auto* sound = button->GetComponent<engine::ButtonClickSound>();
    sound->SetEnabled(false);
    button->Click();
    EXPECT_TRUE(Plays().empty()) << "a disabled click sound is silent";
    // Disabling and enabling must leave one subscription: a second one would make this click count
    // 2.
    sound->SetEnabled(true);
    button->Click();
    EXPECT_EQ(Plays().size(), 1u) << "and sounds again once enabled";

    sound->clip = nullptr;
    button->Click();
    EXPECT_EQ(Plays().size(), 1u);

    // Hidden and shown again (the throw panel does this every play): still one sound a click.
    sound->clip = &click;
    // The count stood at 1, so one click must bring it to 2; a subscription doubled by hiding and
    // showing would give 3.
    button->gameObject()->SetActive(false);
    button->gameObject()->SetActive(true);
    button->Click();
    EXPECT_EQ(Plays().size(), 2u);
}

}  // namespace
