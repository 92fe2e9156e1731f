/*
 * Holds the play button locked while the intro video plays, then loads the next scene on a click.
 * Start hooks up the handlers and starts playback; a loop point or a playback error unlocks the
 * button through the same method. The subscribed references are kept apart from the scene fields,
 * and OnDestroy works only from them.
 */
#include "Scripts/UISystem/Managers/MainMenuUIManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/ui/FeedbackPlayer.h"
#include "engine/video/VideoPlayer.h"

namespace Tarrowind::UISystem::Managers {

void MainMenuUIManager::Reflect(engine::TypeBuilder<MainMenuUIManager>& t) {
    const engine::FieldOptions required{.required = true};
    t.Field("sceneToLoad", &MainMenuUIManager::sceneToLoad, required)
        .Field("videoPlayer", &MainMenuUIManager::videoPlayer, required)
        .Field("playButton", &MainMenuUIManager::playButton, required)
        .Field("startButtonAppearFeedbacks", &MainMenuUIManager::startButtonAppearFeedbacks, required);
}

void MainMenuUIManager::Start() {
    engine::Button* button = playButton.get();
    engine::VideoPlayer* video = videoPlayer.get();
    // Checked before the first handler is added, so a menu lacking either object subscribes to
    // nothing and OnDestroy finds nothing to remove.
    if (!button || !video) return;
    button->onClick.Add(this, &MainMenuUIManager::GoToScene);
    subscribedButton_ = playButton;
    video->loopPointReached.Add(this, &MainMenuUIManager::VideoPlayerOnSeekCompleted);
    video->errorReceived.Add(this, &MainMenuUIManager::VideoPlayerOnError);
    subscribedVideo_ = videoPlayer;
    // Lock and handlers come before Play: an error raised during the call is then heard, and its
    // unlocking is not undone by a later lock.
    button->interactable = false;
    video->Play();
}

void MainMenuUIManager::OnDestroy() {
    if (engine::Button* b = subscribedButton_.get()) b->onClick.Remove(this, &MainMenuUIManager::GoToScene);
    if (engine::VideoPlayer* v = subscribedVideo_.get()) {
        v->loopPointReached.Remove(this, &MainMenuUIManager::VideoPlayerOnSeekCompleted);
        v->errorReceived.Remove(this, &MainMenuUIManager::VideoPlayerOnError);
    }
    subscribedButton_.Reset();
    subscribedVideo_.Reset();
}

void MainMenuUIManager::GoToScene() { engine::Engine::Get().RequestSceneLoad(sceneToLoad); }

void MainMenuUIManager::VideoPlayerOnSeekCompleted(engine::VideoPlayer&) { OfferPlayButton(); }

void MainMenuUIManager::VideoPlayerOnError(engine::VideoPlayer&, const std::string&) { OfferPlayButton(); }

// The handlers stay until OnDestroy, so a further loop point plays the feedback again.
void MainMenuUIManager::OfferPlayButton() {
    if (engine::Button* b = playButton.get()) b->interactable = true;
    if (engine::FeedbackPlayer* f = startButtonAppearFeedbacks.get()) f->Play();
}

ENGINE_REGISTER_TYPE(MainMenuUIManager);

}  // namespace Tarrowind::UISystem::Managers
