/*
 * Plays one state of an animation controller at a time: it moves the clip's time on, fires the
 * clip's events and puts the matching sprite on the object's SpriteRenderer. The animation system
 * drives it once a frame, first the evaluation that changes time_, then the showing that turns
 * time_ into a frame. Play only leaves a request in pending_, which the next evaluation with a
 * positive step takes up. controller_ is the controller assigned and playing_ the one in use;
 * where they differ, SetController brings them together before anything is played. Each state
 * start changes the generation, which tells running event code that a handler has switched the
 * clip.
 */
#include "engine/animation/Animator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/animation/AnimationSystem.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {
namespace {
// The name getters return references, so "nothing" needs a string that outlives the call.
const std::string kNone;
}  // namespace

void Animator::Reflect(TypeBuilder<Animator>& t) {
    t.Field("controller", &Animator::controller_, {.tooltip = "Animation controller under Assets/Animation, by id."});
}

// A controller assigned through the reflected field has not been started yet. One already started
// by SetController is left alone, so its clip does not begin again.
void Animator::Awake() {
    if (controller_ != playing_) SetController(controller_);
}

void Animator::OnEnable() {
    Engine* engine = gameObject()->scene() ? gameObject()->scene()->engine() : nullptr;
    if (!engine) engine = Engine::Current();
    if (engine) engine->Module<AnimationSystem>().Register(this);
}

// system_ is null when no engine was found on enabling, or when the animation system was destroyed
// first and cleared it.
void Animator::OnDisable() {
    if (system_) system_->Unregister(this);
}

// Giving the controller already in use restarts its default state. playing_ must be set before
// StartState, which looks the state up there.
void Animator::SetController(AnimatorController* controller) {
    controller_ = controller;
    playing_ = controller;
    pending_ = -1;
    if (controller) {
        StartState(controller->defaultState());
    } else {
        state_ = -1;
        current_ = nullptr;
        plainLoop_ = false;
        steady_ = false;
        time_ = 0.0;
        fresh_ = false;
        // Clearing the controller also counts as a switch, so an event loop that is under way
        // stops.
        NextGeneration();
    }
}

// Needs a controller in playing_ and a valid state index. fresh_ makes the first evaluation stay
// at time 0, and steady_ stays off until that evaluation is done.
void Animator::StartState(int state) {
    state_ = state;
    current_ = &playing_->state(state);
    length_ = current_->length;
    plainLoop_ = current_->loop && current_->events.empty();
    pending_ = -1;
    time_ = 0.0;
    fresh_ = true;
    steady_ = false;
    NextGeneration();
}

// The running clip goes on until the next evaluation. Of several calls before it the last valid
// one wins, and naming the current state restarts it. An unknown name changes nothing but logs a
// warning.
void Animator::Play(std::string_view stateName) {
    if (controller_ != playing_) SetController(controller_);
    if (!playing_) {
        Debug::LogWarning(fmt::format("Animator on '{}': no controller to play '{}'", name(), stateName));
        return;
    }
    const int state = playing_->FindState(stateName);
    if (state < 0) {
        Debug::LogWarning(fmt::format("Animator on '{}': no state '{}' in controller '{}'", name(), stateName,
                                      playing_->id()));
        return;
    }
    pending_ = state;
    // steady_ may hold only while no request waits, so that the request is not passed over.
    steady_ = false;
}

// For a controller assigned but not yet started this answers with its default state, the one it
// will begin in. A waiting Play is not reported.
const std::string& Animator::StateNameWhileNotPlaying() const {
    if (controller_ != playing_)
        return controller_ ? controller_->state(controller_->defaultState()).name : kNone;
    return playing_ && state_ >= 0 ? playing_->state(state_).name : kNone;
}

const std::string& Animator::currentFrame() const {
    if (!playing_ || state_ < 0 || controller_ != playing_) return kNone;
    const AnimatorController::State& s = playing_->state(state_);
    if (s.frames.empty()) return kNone;
    return s.frames[AnimatorController::FrameOf(s, time_)];
}

// ShowFrame comes here unless the same state plays and its time is still inside the span of the
// frame already shown.
void Animator::ShowCurrentFrame() {
    // Cleared first, so a return that does not call remember leaves the span unknown and the frame
    // is looked up again next time.
    knownValid_ = false;
    if (!playing_ || state_ < 0 || controller_ != playing_) return;
    const AnimatorController::State& s = playing_->state(state_);
    // The span of times showing this frame, when the clip's table gives it.
    auto remember = [&](double from, double until) {
        knownValid_ = true;
        knownFrom_ = from;
        knownUntil_ = until;
    };
    constexpr double kAll = HUGE_VAL;
    // With no frames there is nothing to show at any time, so the span is unlimited.
    if (s.frames.empty()) {
        remember(-kAll, kAll);
        return;
    }
    const std::size_t i = AnimatorController::FrameOf(s, time_);
    const std::string& frame = s.frames[i];
    // The table holds the start of every frame but the first. With three frames and starts {0.1,
    // 0.2}, frame 1 spans 0.1 to 0.2, frame 0 has no lower limit and frame 2 no upper one.
    const bool spanKnown = s.frameStarts.size() + 1 == s.frames.size();
    const double from = i > 0 && spanKnown ? s.frameStarts[i - 1] : -kAll;
    const double until = i + 1 < s.frames.size() && spanKnown ? s.frameStarts[i] : kAll;
    if (frame.empty()) return;
    // Compared by address: the strings live in the shared controller, so the address identifies
    // the frame. Two frames with the same file name count as different here.
    if (&frame == shownFrame_) {
        if (spanKnown) remember(from, until);
        return;
    }
    // The renderer found last is still the first usable one while it is usable: components are
    // only appended or removed, and one that became unusable never becomes usable again.
    SpriteRenderer* renderer = renderer_.get();
    if (!renderer || !renderer->isActiveAndEnabled()) {
        renderer = GetComponent<SpriteRenderer>();
        // Leaves before shownFrame_ is set, so the frame is tried again once a usable renderer
        // appears.
        if (!renderer) return;
        renderer_ = renderer;
    }
    shownFrame_ = &frame;
    if (spanKnown) remember(from, until);
    // A frame that failed once is neither loaded nor logged again by this animator; the previous
    // sprite stays up.
    if (!badFrames_.empty() && badFrames_.contains(frame)) return;
    const Sprite* replaced = renderer->sprite().get();
    // The new frame takes the pivot and scale of the sprite it replaces, so the figure keeps its
    // place and size. Without one it gets the centre and 100 pixels per unit.
    const Vector2 pivot = replaced ? replaced->normalizedPivot() : Vector2{0.5f, 0.5f};
    const float pixelsPerUnit = replaced ? replaced->pixelsPerUnit() : 100.f;
    std::string error;
    Engine* engine = gameObject()->scene() ? gameObject()->scene()->engine() : Engine::Current();
    SpriteLibrary* library = nullptr;
    if (engine) {
        library = engine->FindModule<SpriteLibrary>();  // made once, then only found
        if (!library) library = &engine->Module<SpriteLibrary>();
    }
    std::shared_ptr<Sprite> sprite;
    if (library) {
        // A kept sprite is reused only if the library, its generation, the pivot and the scale are
        // all unchanged. The file name is compared too, as an address alone does not prove the
        // text is the same.
        auto same = [&](const GivenSprite& g) {
            return g.frame == &frame && g.library == library && g.libraryGeneration == library->generation() &&
                   std::memcmp(&g.pivot, &pivot, sizeof pivot) == 0 &&
                   std::memcmp(&g.pixelsPerUnit, &pixelsPerUnit, sizeof pixelsPerUnit) == 0 && g.file == frame;
        };
        // At most one kept sprite per frame: the one found by its frame is the only one that can match.
        const auto at = std::find(givenFrames_.begin(), givenFrames_.end(), &frame);
        // given_ and givenFrames_ share their indices, so entries must be erased and appended in
        // both together.
        const std::size_t k = static_cast<std::size_t>(at - givenFrames_.begin());
        if (at != givenFrames_.end() && same(given_[k])) {
            sprite = given_[k].sprite;
        } else {
            sprite = library->Load(frame, pivot, pixelsPerUnit, &error);
            if (sprite) {
                if (at != givenFrames_.end()) {
                    given_.erase(given_.begin() + static_cast<std::ptrdiff_t>(k));
                    givenFrames_.erase(at);
                }
                given_.push_back({&frame, frame, pivot, pixelsPerUnit, library, library->generation(), sprite});
                givenFrames_.push_back(&frame);
            }
        }
    }
    if (!sprite) {
        badFrames_.insert(frame);
        Debug::LogError(fmt::format("Animator on '{}': frame \"{}\" of controller '{}': {}", name(), frame,
                                    playing_ ? playing_->id() : std::string(), error));
        return;
    }
    renderer->SetSprite(std::move(sprite));
}

// A handler without a receiver stays registered: UnregisterEvents removes only those tied to a
// component.
void Animator::RegisterEvent(std::string method, std::function<void()> handler) {
    receivers_.push_back(Receiver{std::move(method), false, {}, std::move(handler)});
}

void Animator::RegisterEvent(std::string method, const Component* receiver, std::function<void()> handler) {
    // Entries whose component has gone are swept out at each registration, so they do not pile up.
    std::erase_if(receivers_, [](const Receiver& r) { return r.hasReceiver && !r.receiver; });
    receivers_.push_back(Receiver{std::move(method), true, Ref<Component>(const_cast<Component*>(receiver)),
                                  std::move(handler)});
}

void Animator::UnregisterEvents(const Component* receiver) {
    std::erase_if(receivers_, [receiver](const Receiver& r) {
        return r.hasReceiver && (!r.receiver || r.receiver.get() == receiver);
    });
}

// False once a handler has called Play, changed the controller, or disabled or destroyed this
// animator.
bool Animator::StillPlaying(std::uint64_t generation) const {
    return generation_ == generation && pending_ < 0 && IsAlive() && isActiveAndEnabled();
}

void Animator::Dispatch(const AnimatorController::State& s, const std::string& method) {
    // A snapshot: handlers may register or drop others.
    std::vector<Receiver> matched;
    for (const Receiver& r : receivers_)
        if (r.method == method && (!r.hasReceiver || r.receiver)) matched.push_back(r);
    if (matched.empty()) {
        // insert reports whether the name is new, so each method is warned about once per
        // animator, whatever the state.
        if (warnedMethods_.insert(method).second)
            Debug::LogWarning(fmt::format("Animator on '{}': no method '{}' registered for the event of state '{}'",
                                          name(), method, s.name));
        return;
    }
    for (const Receiver& r : matched) {
        // Checked again because an earlier handler in this round may have destroyed the receiver.
        if (r.hasReceiver && !r.receiver) continue;
        if (r.handler) r.handler();
    }
}

// Fires the events after `from` up to and including `to`, and at `from` itself only when asked. An
// event at 0.3 thus fires in the step from 0.2 to 0.3 and not again in the next. The early break
// relies on events sorted by time. On false the caller must leave time_ alone, as it may belong to
// another state.
bool Animator::Fire(const AnimatorController::State& s, double from, double to, bool fromIncluded) {
    const std::uint64_t generation = generation_;
    for (const AnimatorController::ClipEvent& e : s.events) {
        const double t = e.time;
        if (t > to) break;
        if (t < from || (t == from && !fromIncluded)) continue;
        // Handlers that ask for the current frame see the one at the event's time, not at the end
        // of the step.
        time_ = t;
        Dispatch(s, e.method);
        if (!StillPlaying(generation)) return false;
    }
    return true;
}

void Animator::EvaluateFully(float dt) {
    if (controller_ != playing_) SetController(controller_);
    // Written as a negation so that NaN is turned away too. A waiting Play stays waiting through a
    // frozen frame.
    if (!playing_ || !(dt > 0.0f)) return;
    if (pending_ >= 0) StartState(pending_);
    // `s` stays valid: controllers live as long as the animation system.
    const AnimatorController::State& s = playing_->state(state_);
    const std::uint64_t generation = generation_;
    // The first evaluation adds no time: it fires the events at 0 and lets the first frame be
    // shown.
    if (fresh_) {
        fresh_ = false;
        steady_ = plainLoop_;  // no Play waits: StartState above took it
        if (Fire(s, 0.0, 0.0, true)) time_ = 0.0;
        return;
    }
    if (!s.loop) {
        // A clip that does not loop stops at its end. With length 0.5, time 0.45 and a step of 0.1
        // it lands on 0.5, fires an event there once, and later calls return here.
        if (time_ >= s.length) return;
        const double from = time_;
        const double to = std::min<double>(time_ + dt, s.length);
        if (Fire(s, from, to, false)) time_ = to;
        return;
    }
    if (s.events.empty()) {
        WrapLoopTime(s, dt);
        return;
    }
    // Lap by lap, so each lap fires its events once.
    double from = time_;
    // With length 1, time 0.9 and a step of 1.3, the laps fire 0.9 to 1, then 0 to 1, then 0 to
    // 0.2, and time_ ends at 0.2.
    double left = dt;
    bool fromIncluded = false;
    while (generation == generation_) {
        const double end = from + left;
        if (end < s.length) {
            if (Fire(s, from, end, fromIncluded)) time_ = end;
            return;
        }
        if (!Fire(s, from, s.length, fromIncluded)) return;
        left = end - s.length;
        from = 0.0;
        // Time 0 belongs to the new lap, so its event must fire; on the first lap the starting
        // time was already dealt with by the step before.
        fromIncluded = true;
        time_ = 0.0;
    }
}

ENGINE_REGISTER_TYPE(Animator);

}  // namespace engine
