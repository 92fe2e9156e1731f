/*
 * Drives a real engine frame by frame and checks what an Animator does with it: which events fire,
 * which state runs, the clip time, and the sprite shown. The fixture puts one Animator on an
 * object and registers handlers that append their method names to a shared trace, which the tests
 * empty between checks. Play requests wait for a later step, so a test plays a state, runs one
 * frame that starts it at time 0, and measures from there. Steps stay mostly below a third of a
 * second, because the engine caps longer frames.
 */
#include "engine/animation/Animator.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Animator;
using engine::AnimatorController;
using engine::Json;
using Trace = std::vector<std::string>;

// Times are binary fractions, so clip times land on event times exactly.
constexpr const char* kController = R"({
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "length": 1, "loop": true},
    {"name": "Swing", "length": 1, "events": [
        {"time": 1, "method": "End"}, {"time": 0, "method": "Start"},
        {"time": 0.25, "method": "Quarter"}, {"time": 0.5, "method": "Half"}]},
    {"name": "Spin", "length": 0.25, "loop": true, "events": [
        {"time": 0, "method": "Lap"}, {"time": 0.125, "method": "Mid"}]},
    {"name": "Switcher", "length": 1, "events": [
        {"time": 0.125, "method": "Early"}, {"time": 0.25, "method": "Switch"}, {"time": 0.25, "method": "Same"},
        {"time": 0.375, "method": "Late"}]},
    {"name": "Other", "length": 1, "events": [{"time": 0, "method": "OtherStart"}]}
  ]})";

// Writes the update phases into a trace it does not own, so a test can see where animator events
// fall between them. With no trace set it records nothing and serves as a plain event receiver.
class Probe : public engine::Component {
public:
    Trace* trace = nullptr;
    void Update() override {
        if (trace) trace->push_back("Update");
    }
    void LateUpdate() override {
        if (trace) trace->push_back("LateUpdate");
    }
};

class AnimatorTest : public testing_support::EngineTest {
protected:
    // The animator is handed the raw pointer, so this has to stay alive for as long as the
    // animator plays from it.
    std::unique_ptr<AnimatorController> controller;
    Animator* animator = nullptr;
    Trace trace;
    // What the next event handler does besides recording itself.
    std::function<void(const std::string&)> onEvent;

    void SetUp() override {
        std::string error;
        controller = AnimatorController::FromJson(Json::parse(kController), "Test", "Test.json", &error);
        ASSERT_TRUE(controller) << error;
        auto* go = scene().CreateGameObject("Figure");
        animator = go->AddComponent<Animator>();
        // These are the event methods named in kController. An event whose method has no handler
        // would log a warning instead of reaching the trace.
        for (const char* m : {"End", "Start", "Quarter", "Half", "Lap", "Mid", "Early", "Switch", "Same", "Late",
                              "OtherStart"}) {
            // The captured m points to a string literal, so it stays valid after the loop. The
            // name is recorded before onEvent runs, so an event that changes the state from its
            // own handler still shows up in the trace.
            animator->RegisterEvent(m, [this, m] {
                trace.push_back(m);
                if (onEvent) onEvent(m);
            });
        }
        animator->SetController(controller.get());
    }
    // Plays a state and runs the frame that starts it.
    void Start(const char* state) {
        // Play only files a request; the step carries it out. The frame that starts a state does
        // not advance it, so the 1/64 s is not counted and the time is exactly 0 afterwards. A
        // failed ASSERT leaves this helper but not the calling test.
        animator->Play(state);
        engine.Step(1 / 64.f);
        ASSERT_EQ(animator->CurrentStateName(), state);
        ASSERT_EQ(animator->stateTime(), 0.0f);
    }
    // One looping second of two frames: the first half shows Idle_0, the second Idle_1.
    std::unique_ptr<AnimatorController> StandingClip() {
        std::string error;
        auto c = AnimatorController::FromJson(Json::parse(R"({"defaultState": "Stand", "states": [
            {"name": "Stand", "length": 1, "loop": true,
             "frames": ["Characters/Player1/Idle_0.png", "Characters/Player1/Idle_1.png"]}]})"),
                                              "Frames", "Frames.json", &error);
        // ASSERT macros need a function returning void, so this one only records the failure;
        // callers assert on the returned pointer themselves.
        EXPECT_TRUE(c) << error;
        return c;
    }
    // Swapping leaves the trace empty, so the next check sees just the events fired since this
    // call.
    Trace Take() {
        Trace t;
        t.swap(trace);
        return t;
    }
};

// An event fires when a step moves the clip from before its time to that time or past it, so
// landing exactly on 0.25 fires Quarter once and the following step does not repeat it. Swing
// lists its events out of order in the JSON, so the expected traces also show that firing follows
// time and not list order.
TEST_F(AnimatorTest, EventsFireOnceWhenTheirTimeIsReachedOrCrossed) {
    const struct {
        const char* name;
        const char* state;
        std::vector<float> frames;
        std::vector<Trace> fired;  // per frame
        float endTime;
    } cases[] = {
        {"exact bounds", "Swing", {0.25f, 0.125f, 0.125f, 0.25f, 0.25f, 0.25f},
         {{"Quarter"}, {}, {"Half"}, {}, {"End"}, {}}, 1.0f},
        {"just short, then over", "Swing", {0.2499f, 0.0002f, 0.2498f, 0.0002f},
         {{}, {"Quarter"}, {}, {"Half"}}, 0.5001f},
        {"a long frame crosses several, in order", "Swing", {0.1875f, 0.3125f}, {{}, {"Quarter", "Half"}}, 0.5f},
        {"the end stops a one-shot clip", "Swing", {0.3125f, 0.3125f, 0.3125f, 0.3125f, 0.3125f},
         {{"Quarter"}, {"Half"}, {}, {"End"}, {}}, 1.0f},
        {"a loop fires every lap, lap ends included", "Spin", {0.125f, 0.125f, 0.3125f, 0.0625f},
         {{"Mid"}, {"Lap"}, {"Mid", "Lap"}, {"Mid"}}, 0.125f},
        {"more than a lap in one frame", "Spin", {0.3125f, 0.3125f}, {{"Mid", "Lap"}, {"Mid", "Lap", "Mid"}}, 0.125f},
    };
    // Worked case, "more than a lap in one frame": Spin lasts 0.25. The first 0.3125 passes Mid at
    // 0.125 and Lap at 0.25, leaving 0.0625. The second reaches 0.375 before wrapping, which
    // passes Mid, Lap and Mid again and ends at 0.125.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.state);
        const Trace started = Take();
        // Time 0 fires as the state starts.
        EXPECT_EQ(started, Trace{std::string(c.state) == "Swing" ? "Start" : "Lap"});
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            engine.Step(c.frames[i]);
            EXPECT_EQ(Take(), c.fired[i]) << "frame " << i;
        }
        // A tolerance is needed because steps such as 0.2499 have no exact binary form, unlike
        // those of the other cases.
        EXPECT_NEAR(animator->stateTime(), c.endTime, 1e-5f);
    }
}

// The probe and the event handler write to the same list, so the position of Start between Update
// and LateUpdate shows when in the frame the request is carried out.
TEST_F(AnimatorTest, PlayTakesEffectInTheAnimatorPhaseNeverInsideTheCall) {
    Trace order;
    auto* probe = scene().CreateGameObject("Probe")->AddComponent<Probe>();
    probe->trace = &order;
    onEvent = [&](const std::string& m) { order.push_back(m); };
    Frames(1);
    // Drops what the warm-up frame recorded, so the list compared below covers exactly one frame.
    order.clear();

    animator->Play("Swing");
    EXPECT_TRUE(trace.empty()) << "no event inside Play";
    EXPECT_EQ(animator->CurrentStateName(), "Idle") << "until the next evaluation";
    engine.Step(1 / 64.f);
    EXPECT_EQ(order, (Trace{"Update", "Start", "LateUpdate"}));
    EXPECT_EQ(animator->CurrentStateName(), "Swing");

    // Playing the running state again restarts it.
    Frames(20, 1 / 64.f);
    // Twenty steps of 1/64 s bring Swing to 0.3125, past Quarter. Dropping that event leaves the
    // trace to the restart alone, which has to fire Start again and go back to time 0.
    Take();
    animator->Play("Swing");
    engine.Step(1 / 64.f);
    EXPECT_EQ(Take(), Trace{"Start"});
    EXPECT_EQ(animator->stateTime(), 0.0f);
}

// The old clip's remaining events are dropped when the handler changes what plays, and kept when
// the request is refused. Each row makes its change from inside Switch, which has both a same-time
// event and a later one behind it.
TEST_F(AnimatorTest, AStateChangeInsideAnEventDropsTheOldClipsRemainingEvents) {
    const struct {
        const char* name;
        // A plain function pointer is enough because the row lambdas capture nothing; the animator
        // and controller come in as arguments.
        void (*inSwitch)(Animator&, AnimatorController*);
        Trace nextFrame;
        const char* stateAfter;
    } cases[] = {
        {"Play from the event", [](Animator& a, AnimatorController*) { a.Play("Other"); }, {"OtherStart"}, "Other"},
        {"Play the same state", [](Animator& a, AnimatorController*) { a.Play("Switcher"); }, {}, "Switcher"},
        {"controller swapped", [](Animator& a, AnimatorController* c) { a.SetController(c); }, {}, "Idle"},
        {"animator disabled", [](Animator& a, AnimatorController*) { a.SetEnabled(false); }, {}, "Switcher"},
        {"unknown state: nothing changes", [](Animator& a, AnimatorController*) { a.Play("Nope"); }, {"Late"}, "Switcher"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The "animator disabled" row leaves the component off, and the row after it needs it
        // running again before Start steps the engine.
        animator->SetEnabled(true);
        Start("Switcher");
        Take();
        onEvent = [&](const std::string& m) {
            if (m == "Switch") c.inSwitch(*animator, controller.get());
        };
        engine.Step(0.3125f);  // crosses Early, Switch, Same (same time as Switch) and nearly Late
        onEvent = nullptr;
        // "Same" shares Switch's time but is an event of its own: it goes with the old clip.
        if (std::string(c.name).starts_with("unknown"))
            EXPECT_EQ(Take(), (Trace{"Early", "Switch", "Same"}));
        else
            EXPECT_EQ(Take(), (Trace{"Early", "Switch"}));
        // Moves an undisturbed clip from 0.3125 to 0.4375, past Late at 0.375. Only the refused
        // Play still has the old clip running there. A Play of Other starts now and fires its time
        // 0 event, while a restarted Switcher stands at 0, where it has no event.
        engine.Step(0.125f);
        EXPECT_EQ(Take(), c.nextFrame);
        EXPECT_EQ(animator->CurrentStateName(), c.stateAfter);
    }
}

// An animator that leaves inside its own event, and comes back, is held once, not once per leave.
TEST_F(AnimatorTest, AnAnimatorDisabledInItsEventsIsListedOnce) {
    auto& animation = engine.Module<engine::AnimationSystem>();
    ASSERT_EQ(animation.animatorCount(), 1u);
    for (int i = 0; i < 20; ++i) {
        animator->SetEnabled(true);
        // Re-enabling alone would leave the clip beyond Switch; playing it again goes back to 0,
        // so the next 0.3125 step crosses Switch at 0.25 and triggers another leave.
        Start("Switcher");
        onEvent = [&](const std::string& m) {
            if (m == "Switch") animator->SetEnabled(false);
        };
        engine.Step(0.3125f);
        onEvent = nullptr;
        EXPECT_EQ(animation.animatorCount(), 0u) << "leave " << i;
    }
    // Twenty leaves and returns have gone by. An entry left behind by one of them would make this
    // count larger than 1.
    animator->SetEnabled(true);
    EXPECT_EQ(animation.animatorCount(), 1u);
}

TEST_F(AnimatorTest, UnknownStatesAndMissingMethodsWarnWithoutChangingAnything) {
    animator->Play("Swing");
    // The refused request must not replace the one already waiting: Swing is still pending here
    // and starts in the next step.
    animator->Play("Jump");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Animator on 'Figure': no state 'Jump' in controller 'Test'"));
    engine.Step(1 / 64.f);
    EXPECT_EQ(animator->CurrentStateName(), "Swing") << "the earlier Play still holds";

    // A method nobody registered warns once, however often its event fires.
    auto* bare = scene().CreateGameObject("Bare")->AddComponent<Animator>();
    bare->SetController(controller.get());
    bare->Play("Spin");
    // The first frame starts Spin and the other 19 cover 1.1875 s, so Lap and Mid each come up
    // five times, yet each may be logged just once.
    Frames(20, 1 / 16.f);
    EXPECT_EQ(log.Count("Animator on 'Bare': no method 'Lap' registered for the event of state 'Spin'"), 1u);
    EXPECT_EQ(log.Count("Animator on 'Bare': no method 'Mid'"), 1u);

    auto* none = scene().CreateGameObject("Empty")->AddComponent<Animator>();
    none->Play("Idle");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Animator on 'Empty': no controller to play 'Idle'"));
    EXPECT_EQ(none->CurrentStateName(), "");
}

// A frozen frame neither moves the clip nor carries out a waiting Play. The request is kept, not
// lost: Other starts in the first frame after time runs again.
TEST_F(AnimatorTest, TimeScaleZeroFreezesClipsAndPendingPlays) {
    Start("Swing");
    Take();
    engine::Time::SetTimeScale(0);
    animator->Play("Other");
    Frames(30);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(animator->CurrentStateName(), "Swing");
    EXPECT_EQ(animator->stateTime(), 0.0f);
    engine::Time::SetTimeScale(0.5f);
    engine.Step(1 / 64.f);
    EXPECT_EQ(Take(), Trace{"OtherStart"});
    engine.Step(0.5f);  // capped to a third of a second, then halved
    EXPECT_NEAR(animator->stateTime(), 1 / 6.f, 1e-5f);
}

// A looping clip without events moves on by each frame's scaled step, added in double and
// wrapped, and not at all in a frozen frame; its frame follows the time.
TEST_F(AnimatorTest, ALoopWithoutEventsMovesOnByEachScaledStepAndStandsStillWhenFrozen) {
    std::string error;
    // 0.3 s and steps that are not binary fractions: every addition rounds.
    auto c = AnimatorController::FromJson(Json::parse(R"({"defaultState": "Run", "states": [
        {"name": "Run", "length": 0.3, "loop": true, "frames": ["a.png", "b.png", "c.png"]}]})"),
                                          "Frames", "Frames.json", &error);
    ASSERT_TRUE(c) << error;
    animator->SetController(c.get());
    engine.Step(1 / 60.f);  // starts at time 0
    ASSERT_EQ(animator->stateTime(), 0.0f);
    const AnimatorController::State& run = c->states()[0];
    const struct {
        float timeScale;
        float step;
    } frames[] = {{1.f, 1 / 60.f}, {1.f, 0.07f}, {0.f, 0.1f}, {1.f, 0.29f}, {0.37f, 0.2f}, {1.f, 0.31f},
                  {0.f, 1 / 60.f}, {2.5f, 0.11f}, {1.f, 0.5f},  {1.f, 1 / 30.f}, {0.f, 0.2f}, {1.f, 0.013f}};
    // Kept in double like the time it models. A float sum would round differently at each step,
    // and the gap would grow over the run.
    double plain = 0.0;
    // A lap here is one pass over the table, not one round of the clip: 20 passes of 12 steps, 9
    // of them moving, give 180 additions in which a rounding difference can show.
    for (int lap = 0; lap < 20; ++lap) {
        for (const auto& f : frames) {
            engine::Time::SetTimeScale(f.timeScale);
            engine.Step(f.step);
            // Read back from the engine so that scale and cap are already applied: the 0.5 s row
            // arrives as a third of a second, and a step of 0.2 at scale 0.37 as 0.074.
            const float dt = engine.time().deltaTime;
            if (dt > 0.0f) plain = AnimatorController::WrapTime(plain + dt, run.length);
            const float expected = static_cast<float>(plain);
            // Comparing the bits asks for the identical float, with no tolerance to hide a small
            // drift.
            ASSERT_EQ(std::bit_cast<std::uint32_t>(animator->stateTime()), std::bit_cast<std::uint32_t>(expected))
                << "lap " << lap << ", step " << f.step << " at scale " << f.timeScale;
            // Three frames share 0.3 s, about 0.1 s each. The index is taken from the double,
            // since a time rounded to float could fall on the other side of a frame boundary.
            ASSERT_EQ(animator->currentFrame(), run.frames[AnimatorController::FrameOf(run, plain)]) << plain;
        }
    }
    engine::Time::SetTimeScale(1.f);
}

TEST_F(AnimatorTest, HandlersOfADestroyedReceiverAreDropped) {
    auto* go = scene().CreateGameObject("Listener");
    auto* receiver = go->AddComponent<Probe>();
    int calls = 0;
    // This joins the fixture's own Quarter handler instead of replacing it. The receiver argument
    // ties the handler to that component's life.
    animator->RegisterEvent("Quarter", receiver, [&calls] { ++calls; });
    Start("Swing");
    engine.Step(0.25f);
    EXPECT_EQ(calls, 1);

    engine::Object::Destroy(go);
    Frames(1);
    Start("Swing");
    engine.Step(0.25f);
    EXPECT_EQ(calls, 1);
    // The trace spans both plays, so it reads Start, Quarter, Start, Quarter. Had the fixture's
    // handler been dropped along with the receiver's, the last entry would be Start.
    EXPECT_EQ(Take().back(), "Quarter") << "the other handler still runs";

    animator->RegisterEvent("Half", animator, [&calls] { calls += 10; });
    // Removes handlers by receiver. The next step takes Swing from 0.25 to 0.5 and crosses Half,
    // so a handler that survived would raise calls from 1 to 11.
    animator->UnregisterEvents(animator);
    engine.Step(0.25f);
    EXPECT_EQ(calls, 1);
}

// Four frames over one second last 0.25 s each, and a boundary belongs to the later frame. The
// steps reach 1/64, then 0.25 - 1/64, still a.png, then exactly 0.25, which is b.png. The last one
// arrives at 1.0, wraps to 0 and shows a.png again.
TEST_F(AnimatorTest, SpriteFramesSpreadEvenlyOverTheClip) {
    std::string error;
    auto c = AnimatorController::FromJson(Json::parse(R"({"defaultState": "Run", "states": [
        {"name": "Run", "length": 1, "loop": true, "frames": ["a.png", "b.png", "c.png", "d.png"]}]})"),
                                          "Frames", "Frames.json", &error);
    ASSERT_TRUE(c) << error;
    animator->SetController(c.get());
    const struct {
        float step;
        const char* frame;
    } steps[] = {{1 / 64.f, "a.png"}, {0.25f - 2 / 64.f, "a.png"}, {1 / 64.f, "b.png"},
                 {0.25f, "c.png"},  {0.25f, "d.png"},           {0.25f, "a.png"}};
    engine.Step(1 / 64.f);  // starts at time 0
    for (const auto& s : steps) {
        engine.Step(s.step);
        EXPECT_EQ(animator->currentFrame(), s.frame) << animator->stateTime();
    }
    // Idle has no frames, so the swap has to clear the current frame by itself, without a step in
    // between.
    animator->SetController(controller.get());
    EXPECT_EQ(animator->currentFrame(), "");
}

// The frames land on the object's sprite renderer, keeping the replaced sprite's pivot and scale;
// a frame that cannot be read is named once and the last good picture stays.
TEST_F(AnimatorTest, FramesShowOnTheSpriteRendererAndABadFrameIsNamedOnce) {
    std::string error;
    auto c = AnimatorController::FromJson(Json::parse(R"({"defaultState": "Stand", "states": [
        {"name": "Stand", "length": 1, "loop": true,
         "frames": ["Characters/Player1/Idle_0.png", "Characters/Player1/Idle_1.png"]},
        {"name": "Broken", "length": 1, "loop": true, "frames": ["Characters/NoSuchFrame.png"]}]})"),
                                          "Frames", "Frames.json", &error);
    ASSERT_TRUE(c) << error;
    auto& library = engine.Module<engine::SpriteLibrary>();
    auto* renderer = animator->gameObject()->AddComponent<engine::SpriteRenderer>();
    // The pivot and scale given here are what the animator must carry over to the frames it loads.
    // The later Load calls repeat them, and comparing sprite pointers then checks file, pivot and
    // scale together.
    renderer->SetSprite(library.Load("Characters/Player1.png", {0.5f, 0.f}, 50.f, &error));
    ASSERT_TRUE(renderer->sprite()) << error;
    animator->SetController(c.get());

    engine.Step(1 / 64.f);
    const auto first = library.Load("Characters/Player1/Idle_0.png", {0.5f, 0.f}, 50.f, &error);
    EXPECT_EQ(renderer->sprite(), first) << "same file, pivot and scale: the shared sprite";
    // Two quarter steps are needed to get to 0.5, where the second frame begins. A single step of
    // 0.5 would be capped to a third of a second and stay on the first frame.
    engine.Step(0.25f);
    engine.Step(0.25f);
    EXPECT_EQ(renderer->sprite(), library.Load("Characters/Player1/Idle_1.png", {0.5f, 0.f}, 50.f, &error));
    const auto shown = renderer->sprite();

    animator->Play("Broken");
    // The clip's one frame cannot be read. Twenty frames give the load twenty chances to be tried
    // and logged again, while the log may name the file once.
    Frames(20);
    EXPECT_EQ(renderer->sprite(), shown);
    EXPECT_EQ(log.Count("Characters/NoSuchFrame.png"), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Characters/NoSuchFrame.png"));
}

// Animators keep the sprites they were given; once the art folder moves, a frame shown again is
// read from the new folder.
TEST_F(AnimatorTest, AFrameShownAgainAfterTheArtFolderMovesComesFromTheNewFolder) {
    std::string error;
    auto c = StandingClip();
    ASSERT_TRUE(c);
    auto& library = engine.Module<engine::SpriteLibrary>();
    const std::filesystem::path art = library.directory();
    auto* renderer = animator->gameObject()->AddComponent<engine::SpriteRenderer>();
    renderer->SetSprite(library.Load("Characters/Player1.png", {0.5f, 0.f}, 50.f, &error));
    ASSERT_TRUE(renderer->sprite()) << error;
    animator->SetController(c.get());
    engine.Step(1 / 64.f);
    ASSERT_TRUE(renderer->sprite());
    EXPECT_EQ(renderer->sprite()->texture()->width(), 80);

    // The same frame names, other pictures: the ball (32 wide) and a base (64 wide).
    const std::filesystem::path other = std::filesystem::temp_directory_path() / "quorrel-animator-art";
    // The folder name is fixed, so remains of an interrupted run are cleared first; copy_file
    // would fail on files that already exist.
    std::filesystem::remove_all(other);
    std::filesystem::create_directories(other / "Characters/Player1");
    std::filesystem::copy_file(art / "Field/Ball.png", other / "Characters/Player1/Idle_0.png");
    std::filesystem::copy_file(art / "Field/Base.png", other / "Characters/Player1/Idle_1.png");
    // The switch comes while Idle_0 from the old folder is on show, so the animator already holds
    // an 80 wide sprite for that name.
    library.SetDirectory(other);
    engine.Step(0.25f);
    engine.Step(0.25f);
    ASSERT_TRUE(renderer->sprite());
    EXPECT_EQ(renderer->sprite()->texture()->width(), 64);
    // Another half second wraps the clip from 0.5 back to 0. Idle_0 returns, and a sprite kept
    // from its first showing would still be 80 wide instead of 32.
    engine.Step(0.25f);
    engine.Step(0.25f);
    ASSERT_TRUE(renderer->sprite());
    EXPECT_EQ(renderer->sprite()->texture()->width(), 32) << "the first frame again, from the new folder";
    // The library is pointed back at the real art before the temporary folder it was reading from
    // is deleted.
    library.SetDirectory(art);
    std::filesystem::remove_all(other);
}

// Frames go to the object's first usable sprite renderer, as GetComponent finds it at each change:
// a disabled one still takes them, a destroyed one hands over to the next.
TEST_F(AnimatorTest, FramesFollowTheObjectsFirstUsableSpriteRenderer) {
    std::string error;
    auto c = StandingClip();
    ASSERT_TRUE(c);
    auto& library = engine.Module<engine::SpriteLibrary>();
    // These renderers start without a sprite, so there is no pivot or scale to carry over; the
    // frames are expected with a centred pivot and a scale of 100.
    auto frame = [&](int i) {
        return library.Load(i ? "Characters/Player1/Idle_1.png" : "Characters/Player1/Idle_0.png", {0.5f, 0.5f}, 100.f,
                            &error);
    };
    // Two quarter steps, because one of 0.5 would be capped. From time 0, successive calls show
    // frame 1, frame 0 and frame 1.
    auto half = [&] {  // the other frame
        engine.Step(0.25f);
        engine.Step(0.25f);
    };
    auto* go = animator->gameObject();
    auto* first = go->AddComponent<engine::SpriteRenderer>();
    auto* second = go->AddComponent<engine::SpriteRenderer>();
    animator->SetController(c.get());
    engine.Step(1 / 64.f);
    ASSERT_EQ(first->sprite(), frame(0));
    EXPECT_EQ(second->sprite(), nullptr);

    first->SetEnabled(false);
    half();
    EXPECT_EQ(first->sprite(), frame(1)) << "a disabled renderer is still the object's renderer";
    EXPECT_EQ(second->sprite(), nullptr);

    engine::Object::Destroy(first);
    half();
    EXPECT_EQ(second->sprite(), frame(0)) << "the next renderer once the first is gone";

    auto* third = go->AddComponent<engine::SpriteRenderer>();
    half();
    EXPECT_EQ(second->sprite(), frame(1));
    EXPECT_EQ(third->sprite(), nullptr) << "a renderer added later comes after";
}

// The sprite follows every change of what plays, also where the new frame spans the same clip
// times as the one shown.
TEST_F(AnimatorTest, TheSpriteFollowsPlaysAndControllerSwapsAtOnce) {
    std::string error;
    // Stand and Walk get the same length and frame count, so the frame index and its time span
    // match between states and controllers. Only the file names differ, and a check on index or
    // time alone would miss the change.
    auto clips = [&](const char* stand, const char* walk) {
        auto c = AnimatorController::FromJson(
            Json{{"defaultState", "Stand"},
                 {"states", Json::array({{{"name", "Stand"}, {"length", 1}, {"loop", true},
                                          {"frames", {std::string(stand) + "_0.png", std::string(stand) + "_1.png"}}},
                                         {{"name", "Walk"}, {"length", 1}, {"loop", true},
                                          {"frames", {std::string(walk) + "_0.png", std::string(walk) + "_1.png"}}}})}},
            "Frames", "Frames.json", &error);
        EXPECT_TRUE(c) << error;
        return c;
    };
    auto one = clips("Characters/Player1/Idle", "Characters/Player1/RunningUp");
    auto two = clips("Characters/Player2/Idle", "Characters/Player2/RunningUp");
    auto* renderer = animator->gameObject()->AddComponent<engine::SpriteRenderer>();
    auto& library = engine.Module<engine::SpriteLibrary>();
    // The rows run in sequence on one animator and each continues from the one before, so their
    // order matters. After a swap or Play the 1/64 s step starts the clip at 0; Walk then needs
    // two steps of 1/4 to reach its second frame at 0.5.
    const struct {
        std::function<void()> change;
        float step;
        const char* shown;
    } cases[] = {
        {[&] { animator->SetController(one.get()); }, 1 / 64.f, "Characters/Player1/Idle_0.png"},
        {[] {}, 1 / 8.f, "Characters/Player1/Idle_0.png"},
        {[&] { animator->SetController(two.get()); }, 1 / 64.f, "Characters/Player2/Idle_0.png"},
        {[&] { animator->SetController(one.get()); }, 1 / 64.f, "Characters/Player1/Idle_0.png"},
        {[&] { animator->Play("Walk"); }, 1 / 64.f, "Characters/Player1/RunningUp_0.png"},
        {[&] { animator->SetController(two.get()); }, 1 / 64.f, "Characters/Player2/Idle_0.png"},
        {[] {}, 1 / 8.f, "Characters/Player2/Idle_0.png"},
        {[&] { animator->Play("Walk"); }, 1 / 64.f, "Characters/Player2/RunningUp_0.png"},
        {[] {}, 1 / 4.f, "Characters/Player2/RunningUp_0.png"},
        {[] {}, 1 / 4.f, "Characters/Player2/RunningUp_1.png"},
        {[&] { animator->Play("Walk"); }, 1 / 64.f, "Characters/Player2/RunningUp_0.png"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        cases[i].change();
        engine.Step(cases[i].step);
        EXPECT_EQ(renderer->sprite(), library.Load(cases[i].shown, {0.5f, 0.5f}, 100.f, &error)) << "case " << i;
    }
}

// Taking the controller away stops everything at once; giving it back starts its default state.
TEST_F(AnimatorTest, WithoutAControllerNothingPlays) {
    Start("Spin");
    engine.Step(1 / 64.f);
    animator->SetController(nullptr);
    EXPECT_EQ(animator->CurrentStateName(), "");
    // Drops the Lap recorded when Spin started, so the check for an empty trace below covers just
    // the time without a controller.
    Take();
    engine.Step(1 / 64.f);
    EXPECT_EQ(animator->CurrentStateName(), "");
    EXPECT_EQ(animator->stateTime(), 0.0f);
    EXPECT_TRUE(Take().empty());
    animator->SetController(controller.get());
    // The default state's name is there as soon as the controller is set, without a step, unlike a
    // state asked for with Play.
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
}

}  // namespace
