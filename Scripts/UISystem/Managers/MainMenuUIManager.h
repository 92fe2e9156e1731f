#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "Scripts/GameForward.h"

namespace engine {
class FeedbackPlayer;
class VideoPlayer;
}  // namespace engine

namespace Tarrowind::UISystem::Managers {

// The main menu: plays the intro and lets the play button be pressed from the intro's first loop
// point on; the button loads the next scene (the character selection).
class MainMenuUIManager : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<MainMenuUIManager>& t);

    void Start() override;
    void OnDestroy() override;

private:
    void GoToScene();
    void VideoPlayerOnSeekCompleted(engine::VideoPlayer& source);
    // An intro that cannot be played must not keep the player in the menu: the button is
    // offered at once, as at a loop point.
    void VideoPlayerOnError(engine::VideoPlayer& source, const std::string& message);
    void OfferPlayButton();

    std::string sceneToLoad;
    engine::Ref<engine::VideoPlayer> videoPlayer;
    engine::Ref<engine::Button> playButton;
    engine::Ref<engine::FeedbackPlayer> startButtonAppearFeedbacks;

    // What our listeners were added to, so that they leave the same ones.
    engine::Ref<engine::VideoPlayer> subscribedVideo_;
    engine::Ref<engine::Button> subscribedButton_;
};

}  // namespace Tarrowind::UISystem::Managers
