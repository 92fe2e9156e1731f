/*
 * Subscribes Play to the object's Button while enabled and unsubscribes when disabled, so that
 * repeated enabling does not stack up sounds.
 */
#include "engine/ui/ButtonClickSound.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Button.h"

namespace engine {

void ButtonClickSound::Reflect(TypeBuilder<ButtonClickSound>& t) {
    t.Field("clip", &ButtonClickSound::clip, {.required = true})
        .Field("audioSource", &ButtonClickSound::audioSource, {.tooltip = "Unset: the object's own AudioSource"})
        .Field("volume", &ButtonClickSound::volume, {.range = std::pair{0.f, 1.f}});
}

void ButtonClickSound::OnEnable() {
    Button* button = GetComponent<Button>();
    if (!button) return;
    button->onClick.Add(this, &ButtonClickSound::Play);
    // Remembers which button was subscribed to, so OnDisable removes the listener from that same
    // one, or skips it when the button is gone.
    button_ = Ref<Button>(button);
}

void ButtonClickSound::OnDisable() {
    if (Button* button = button_.get()) button->onClick.Remove(this, &ButtonClickSound::Play);
    button_ = Ref<Button>();
}

void ButtonClickSound::Play() {
    // The source is looked up at each click, so a changed `audioSource` takes effect at once; with
    // no source the click is silent.
    AudioSource* source = audioSource ? audioSource.get() : GetComponent<AudioSource>();
    if (source) source->PlayOneShot(clip, volume);
}

ENGINE_REGISTER_TYPE(ButtonClickSound);

}  // namespace engine
