#pragma once
// Plays an authored sequence of timed effects (scene data, see FeedbackEffect) on game time.
// Play starts it from the beginning, also while it plays. What an effect comes back to (the
// scale of a punch, the colour of a flash) is taken once, before the first play, so restarting
// mid-effect never makes a swollen or flashed look the new rest.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/ui/FeedbackEffect.h"

namespace engine {

class FeedbackPlayer : public Component {
public:
    std::vector<FeedbackEffect> effects;

    void Play();
    // Stops where it is: the effects keep the look they have.
    void Stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    // Seconds of game time since the last Play.
    float elapsed() const { return elapsed_; }
    float totalDuration() const;

    void Awake() override { CaptureRest(); }
    void Update() override;

    static void Reflect(TypeBuilder<FeedbackPlayer>& t) { t.Field("effects", &FeedbackPlayer::effects); }

private:
    struct Progress {
        bool begun = false;
        bool done = false;
        Vector3 restScale{1.f};
        Color restColor = Color::White();
        float fadeFrom = 1.f;
    };
    void CaptureRest();
    void Apply();
    void ApplyEffect(const FeedbackEffect& e, Progress& p, float t);

    std::vector<Progress> progress_;
    bool captured_ = false;
    bool playing_ = false;
    float elapsed_ = 0.f;
};

}  // namespace engine
