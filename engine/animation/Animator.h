#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

class AnimationSystem;
class Sprite;
class SpriteLibrary;
class SpriteRenderer;

// Plays the states of an AnimatorController by name and fires their clip events.
//
// Clip events call methods registered by name on the animator (the figure registers its own, e.g.
// RegisterEvent("RaiseOnHitTriggered", this, [this] { RaiseOnHitTriggered(); })). They fire only in
// FramePhase::Animators, in time order, each event time crossed once per lap, also several in one
// long frame; an event at time 0 fires when the state starts. When a handler plays another state,
// swaps the controller or disables the animator, the old clip's remaining events are dropped.
// Time is scaled: a time scale of 0 freezes the animator, pending Play included.
class alignas(64) Animator : public Component {
public:
    static void Reflect(TypeBuilder<Animator>& t);

    AnimatorController* controller() const { return controller_; }
    // Starts in the controller's default state at time 0 (its events at 0 fire at the next
    // evaluation). Null stops playing.
    void SetController(AnimatorController* controller);

    // The state restarts at time 0 at the next evaluation, also when it is the one playing; until
    // then CurrentStateName() stays the old one. An unknown name logs a warning and changes nothing.
    void Play(std::string_view stateName);
    // The state being played; empty without a controller.
    const std::string& CurrentStateName() const {
        if (controller_ == playing_ && current_) return current_->name;
        return StateNameWhileNotPlaying();
    }
    // Seconds into the current clip.
    float stateTime() const { return static_cast<float>(time_); }
    // The current sprite frame's image file; empty when the state has no frames.
    const std::string& currentFrame() const;
    // Shows the current frame on the object's SpriteRenderer, with the pivot and scale of the sprite
    // it replaces, so frames stand where the figure's own sprite stood. Done after every evaluation;
    // a frame that cannot be read logs one error naming it and the old sprite stays.
    void ShowFrame() {
        if (!KnownFrameStillShown()) ShowCurrentFrame();
    }

    // `method` runs whenever a clip event names it, in registration order. With a receiver, the
    // handler is dropped once the receiver is destroyed.
    void RegisterEvent(std::string method, std::function<void()> handler);
    void RegisterEvent(std::string method, const Component* receiver, std::function<void()> handler);
    void UnregisterEvents(const Component* receiver);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AnimationSystem;
    struct Receiver {
        std::string method;
        bool hasReceiver = false;
        Ref<Component> receiver;
        std::function<void()> handler;
    };

    // Most frames: a looping clip without events, already started, only moves on in time by a
    // step over zero (the phase checks it once for all animators).
    // Otherwise EvaluateFully applies a pending Play, advances by dt and fires the events crossed.
    bool AdvanceLoopWithoutEvents(double step) {
        if (!steady_ || controller_ != playing_) return false;
        time_ = AnimatorController::WrapTime(time_ + step, length_);
        return true;
    }
    void WrapLoopTime(const AnimatorController::State& s, double step) {
        time_ = AnimatorController::WrapTime(time_ + step, s.length);
    }
    [[gnu::noinline]] void EvaluateFully(float dt);
    [[gnu::noinline]] void ShowCurrentFrame();
    const std::string& StateNameWhileNotPlaying() const;
    void StartState(int state);
    // Fires the state's events with from < time <= to (from included when `fromIncluded`); false
    // when a handler changed the state or stopped the animator.
    bool Fire(const AnimatorController::State& s, double from, double to, bool fromIncluded);
    void Dispatch(const AnimatorController::State& s, const std::string& method);
    bool StillPlaying(std::uint64_t generation) const;

    std::vector<Receiver> receivers_;
    int pending_ = -1;
    int state_ = -1;
    // What the phase reads for every animator each frame, and what figures ask of the playing state,
    // fill the one cache line at offset 128 (the class is line-aligned; a component takes 96 bytes).
    AnimatorController* controller_ = nullptr;  // as set in the scene or by SetController
    AnimatorController* playing_ = nullptr;     // the one the state below belongs to
    const AnimatorController::State* current_ = nullptr;  // playing_'s state state_, while there is one
    double time_ = 0.0;
    // plainLoop_, started (not fresh_) and no Play pending: one flag for the common frame, set
    // wherever one of the three changes.
    bool steady_ = false;
    // What ShowFrame last found already shown: the span of clip times of the frame of the state then
    // playing. Every change of the playing controller or state goes through NextGeneration, which
    // forgets it, so a known frame always belongs to the state still playing.
    bool knownValid_ = false;
    bool plainLoop_ = false;  // current_ loops and has no events
    bool fresh_ = false;      // just started: the next evaluation fires time 0 and does not advance
    float length_ = 0.f;      // current_->length, read with the time
    double knownFrom_ = 0.0;
    double knownUntil_ = 0.0;
    std::uint64_t generation_ = 0;
    void NextGeneration() {
        ++generation_;
        knownValid_ = false;
    }
    bool KnownFrameStillShown() const { return controller_ == playing_ && KnownFrameStillShownWhilePlaying(); }
    bool KnownFrameStillShownWhilePlaying() const { return knownValid_ && time_ >= knownFrom_ && time_ < knownUntil_; }
    const std::string* shownFrame_ = nullptr;  // the frame last handed to the sprite renderer
    std::set<std::string, std::less<>> warnedMethods_;
    Ref<SpriteRenderer> renderer_;              // the one GetComponent gave last
    std::set<std::string, std::less<>> badFrames_;
    // Sprites the library gave for our frames: a frame shown again takes the same one without
    // asking, while the library has not changed folder since.
    struct GivenSprite {
        const std::string* frame;
        std::string file;
        Vector2 pivot;
        float pixelsPerUnit;
        const SpriteLibrary* library;
        std::uint64_t libraryGeneration;
        std::shared_ptr<Sprite> sprite;
    };
    std::vector<GivenSprite> given_;
    std::vector<const std::string*> givenFrames_;  // given_'s frames, in its order: one line to search
    AnimationSystem* system_ = nullptr;
};

}  // namespace engine
