#pragma once
// Plays a clip when the Button on its object is clicked (a real click: an interactable button's
// listeners ran). The clip sounds through `audioSource`, or the object's own AudioSource when that
// is unset, so many buttons can share one source.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class AudioClip;
class AudioSource;
class Button;
template <class T>
class TypeBuilder;

class ButtonClickSound final : public Component {
public:
    static void Reflect(TypeBuilder<ButtonClickSound>& t);

    AudioClip* clip = nullptr;
    Ref<AudioSource> audioSource;
    float volume = 1.f;

    void OnEnable() override;
    void OnDisable() override;

private:
    void Play();
    Ref<Button> button_;  // the button listened to
};

}  // namespace engine
