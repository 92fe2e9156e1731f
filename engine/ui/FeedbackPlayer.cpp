/*
 * Drives a list of timed effects from a clock that adds up frame times. Play takes the rest looks
 * if they are not yet known, clears the progress and applies the effects at time 0; each Update
 * while playing moves the clock on and applies them again, until all are done. An effect and its
 * progress are matched by index, so both lists must have the same length whenever Apply runs.
 */
#include "engine/ui/FeedbackPlayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEventRegistry.h"

namespace engine {
namespace {

// The colour an effect changes: its target's Image's, else its Text's; null without either.
Color* ColorOf(GameObject& go) {
    if (Image* i = go.GetComponent<Image>()) return &i->color;
    if (Text* t = go.GetComponent<Text>()) return &t->color;
    return nullptr;
}

}  // namespace

float FeedbackPlayer::totalDuration() const {
    float end = 0.f;
    for (const FeedbackEffect& e : effects) end = std::max(end, e.end());
    return end;
}

// An empty list returns before `captured_` is set, so effects added later are still captured by
// the next Play.
void FeedbackPlayer::CaptureRest() {
    if (captured_ || effects.empty()) return;
    captured_ = true;
    progress_.assign(effects.size(), Progress{});
    for (std::size_t i = 0; i < effects.size(); ++i) {
        GameObject* go = effects[i].target.get();
        if (!go) continue;
        progress_[i].restScale = go->transform()->localScale();
        if (const Color* c = ColorOf(*go)) progress_[i].restColor = *c;
    }
}

void FeedbackPlayer::Play() {
    CaptureRest();
    if (progress_.size() != effects.size()) {  // effects set in code after the first play
        // Without this reset CaptureRest would return at once and leave the old progress list in
        // place.
        captured_ = false;
        CaptureRest();
    }
    // Only the run state is cleared; the rest scale and colour stay, so a restart returns to the
    // same look.
    for (Progress& p : progress_) p.begun = p.done = false;
    elapsed_ = 0.f;
    playing_ = true;
    Apply();
}

void FeedbackPlayer::Update() {
    if (!playing_) return;
    elapsed_ += Time::deltaTime();
    Apply();
}

void FeedbackPlayer::Apply() {
    bool running = false;
    for (std::size_t i = 0; i < effects.size(); ++i) {
        const FeedbackEffect& e = effects[i];
        Progress& p = progress_[i];
        // With delay 0.1 and duration 0.3, 0.25 seconds give t = 0.5. The clamp makes a long frame
        // that jumps past the end still apply the final state at t = 1.
        if (!p.done && elapsed_ >= e.delay) ApplyEffect(e, p, std::min((elapsed_ - e.delay) / e.duration, 1.f));
        // An effect still waiting for its delay counts as running, which keeps the clock going
        // until it starts.
        running = running || !p.done;
    }
    playing_ = running;
}

void FeedbackPlayer::ApplyEffect(const FeedbackEffect& e, Progress& p, float t) {
    GameObject* go = e.target.get();
    if (!go) {
        // An effect whose target is gone ends here, or it would keep the player running for good.
        p.done = true;
        return;
    }
    if (!p.begun) {
        p.begun = true;
        const Color* c = ColorOf(*go);
        // Taken at the effect's first step and not in CaptureRest, so a fade carries on from the
        // alpha an earlier one left.
        p.fadeFrom = c ? c->a : 1.f;
    }
    // Half a sine wave: 0 at t = 0, 1 at t = 0.5 and back to 0. The end is set to exactly 0
    // because the sine of a float pi is not, and the target would stop slightly off its rest look.
    const float bump = t >= 1.f ? 0.f : std::sin(std::numbers::pi_v<float> * t);
    switch (e.kind) {
        case FeedbackEffectKind::ScalePunch:
            // A punch of 0.2 takes a rest scale of 2 to 2.4 at the peak.
            go->transform()->SetLocalScale(p.restScale * (Vector3(1.f) + e.punch * bump));
            break;
        case FeedbackEffectKind::ColorFlash:
            if (Color* c = ColorOf(*go)) {
                c->r = p.restColor.r + (e.color.r - p.restColor.r) * bump;
                c->g = p.restColor.g + (e.color.g - p.restColor.g) * bump;
                c->b = p.restColor.b + (e.color.b - p.restColor.b) * bump;
            }
            break;
        case FeedbackEffectKind::Fade:
            if (Color* c = ColorOf(*go)) c->a = p.fadeFrom + (e.alpha - p.fadeFrom) * t;
            break;
    }
    if (t >= 1.f) p.done = true;
}

ENGINE_REGISTER_TYPE(FeedbackPlayer);
UI_EVENT_METHOD(FeedbackPlayer, Play);

}  // namespace engine
