/*
 * Drives pointer and axis input through a real engine, frame by frame, and checks when input
 * actions change value, raise callbacks or stay silent. ScriptedInput queues events, and Frames
 * runs the input phase that applies them in queue order. A probe component turns what its
 * callbacks and Update read into strings and vectors, so that order and timing can be compared
 * after the frame. The later tests cover actions whose listener or engine is gone, and bindings
 * loaded from scene JSON or refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::InputAction;
using engine::ScriptedInput;
using engine::Vector2;

// A component that listens the way the game's touch handler does: both actions enabled at
// creation, hooks on the press, and a record of what each callback read.
class PointerProbe : public engine::Component {
public:
    InputAction position;
    InputAction press;
    std::vector<std::string> events;

    void Awake() override {
        position.Enable();
        press.Enable();
        press.started.Add(this, &PointerProbe::OnStarted);
        press.canceled.Add(this, &PointerProbe::OnCanceled);
    }
    // The actions are members and die with the component, so they are disabled here first. Each
    // Remove names the same object and method pair that Awake added.
    void OnDestroy() override {
        position.Disable();
        press.Disable();
        press.started.Remove(this, &PointerProbe::OnStarted);
        press.canceled.Remove(this, &PointerProbe::OnCanceled);
    }
    // Kept apart from the callback record, so a test can check that gameplay code later in the
    // frame reads the same position as the press callback did.
    void Update() override { seenInUpdate.push_back(position.ReadVector2()); }

    std::vector<Vector2> seenInUpdate;

    // The names given here are the keys a scene's JSON uses for the two actions, as in
    // InputBindingTest.
    static void Reflect(engine::TypeBuilder<PointerProbe>& t) {
        t.Field("position", &PointerProbe::position).Field("press", &PointerProbe::press);
    }

private:
    // The text captures both the position and the pressed state at the moment of the callback. A
    // press at (100, 50) must end in " held", so the pressed state has to change before started is
    // raised.
    void OnStarted() { events.push_back("started " + engine::ToString(position.ReadVector2()) + (press.IsPressed() ? " held" : "")); }
    void OnCanceled() { events.push_back("canceled " + engine::ToString(position.ReadVector2()) + (press.IsPressed() ? " held" : "")); }
};
ENGINE_REGISTER_TYPE(PointerProbe);

class InputTest : public testing_support::EngineTest {
protected:
    PointerProbe* MakeProbe() {
        auto* go = engine.NewScene("Input").CreateGameObject("Probe");
        auto* p = go->AddComponent<PointerProbe>();
        p->position.SetBinding("<Pointer>/position");
        p->press.SetBinding("<Pointer>/press");
        return p;
    }
};

TEST_F(InputTest, QueuedPointerEventsApplyInTheNextInputPhaseInOrder) {
    PointerProbe* p = MakeProbe();
    ScriptedInput input(engine);
    input.PressPointerAt({100, 50});
    EXPECT_EQ(p->position.ReadVector2(), Vector2(0, 0)) << "nothing applies before the next frame";
    EXPECT_TRUE(p->events.empty());

    Frames(1);
    // The position queued before the press is what the press callback reads; Update (later in
    // the frame) sees the same point.
    ASSERT_EQ(p->events, (std::vector<std::string>{"started " + engine::ToString(Vector2(100, 50)) + " held"}));
    EXPECT_EQ(p->seenInUpdate.back(), Vector2(100, 50));

    // All three events land in one frame. The release callback must read (180, 50), because the
    // move to (999, 999) is queued behind it; that last move shows only once the frame is over.
    input.MovePointer({180, 50});
    input.ReleasePointer();
    input.MovePointer({999, 999});
    Frames(1);
    ASSERT_EQ(p->events.size(), 2u);
    EXPECT_EQ(p->events[1], "canceled " + engine::ToString(Vector2(180, 50)));
    EXPECT_EQ(p->position.ReadVector2(), Vector2(999, 999));
    EXPECT_FALSE(p->press.IsPressed());
}

TEST_F(InputTest, RepeatedPressOrReleaseRaisesOnce) {
    PointerProbe* p = MakeProbe();
    ScriptedInput input(engine);
    input.PressPointer();
    input.PressPointer();
    Frames(1);
    input.ReleasePointer();
    input.ReleasePointer();
    Frames(1);
    // A release in a frame of its own, with the pointer already up, must add nothing either.
    input.ReleasePointer();
    Frames(1);
    ASSERT_EQ(p->events.size(), 2u);
    // rfind with position 0 matches only at the start of the string, so this is a prefix test that
    // ignores the recorded position.
    EXPECT_EQ(p->events[0].rfind("started", 0), 0u);
    EXPECT_EQ(p->events[1].rfind("canceled", 0), 0u);
}

TEST_F(InputTest, DisabledActionsReadIdleAndRaiseNothing) {
    PointerProbe* p = MakeProbe();
    ScriptedInput input(engine);
    // Disabled before the press is queued, so the pointer itself goes down at (10, 20) while
    // neither action takes notice.
    p->press.Disable();
    p->position.Disable();
    input.PressPointerAt({10, 20});
    Frames(1);
    EXPECT_TRUE(p->events.empty());
    EXPECT_FALSE(p->press.IsPressed());
    EXPECT_EQ(p->position.ReadVector2(), Vector2(0, 0));

    // Enabled again, the action follows the live pointer (still held) and hears the release.
    p->press.Enable();
    p->position.Enable();
    EXPECT_TRUE(p->press.IsPressed());
    EXPECT_EQ(p->position.ReadVector2(), Vector2(10, 20));
    input.ReleasePointer();
    Frames(1);
    // The record holds the release alone: enabling an action while the pointer is already held
    // makes it read as pressed but raises no started.
    EXPECT_EQ(p->events, (std::vector<std::string>{"canceled " + engine::ToString(Vector2(10, 20))}));
}

TEST_F(InputTest, ReadsDependOnTheBindingsControl) {
    PointerProbe* p = MakeProbe();
    ScriptedInput input(engine);
    // Both coordinates are nonzero, so the (0, 0) read through the press action cannot be the
    // pointer's real position.
    input.PressPointerAt({7, 8});
    Frames(1);
    EXPECT_EQ(p->press.ReadVector2(), Vector2(0, 0)) << "a press binding has no position";
    EXPECT_FALSE(p->position.IsPressed()) << "a position binding is never pressed";
    EXPECT_TRUE(p->press.IsPressed());
}

TEST_F(InputTest, InputRunsWhileTimeIsStopped) {
    PointerProbe* p = MakeProbe();
    engine::Time::SetTimeScale(0.f);
    ScriptedInput input(engine);
    input.PressPointerAt({3, 4});
    input.SetAxis("Horizontal", -1.f);
    Frames(1);
    EXPECT_EQ(p->events.size(), 1u);
    EXPECT_FLOAT_EQ(engine::Input::GetAxis("Horizontal"), -1.f);
}

TEST_F(InputTest, AxesAreNamedAndZeroUntilWritten) {
    ScriptedInput input(engine);
    EXPECT_EQ(engine::Input::GetAxis("Horizontal"), 0.f);
    input.SetAxis("Horizontal", 0.5f);
    input.SetAxis("Vertical", -0.25f);
    EXPECT_EQ(engine::Input::GetAxis("Horizontal"), 0.f) << "queued until the next frame";
    Frames(1);
    EXPECT_FLOAT_EQ(engine::Input::GetAxis("Horizontal"), 0.5f);
    EXPECT_FLOAT_EQ(engine::Input::GetAxis("Vertical"), -0.25f);
    // An axis nobody has written reads as zero instead of failing.
    EXPECT_EQ(engine::Input::GetAxis("Jump"), 0.f);
    engine::Input::SetAxis("Horizontal", 0.f);  // a widget writes at once
    EXPECT_EQ(engine::Input::GetAxis("Horizontal"), 0.f);
}

TEST_F(InputTest, AFrameScriptDrivesAPressAndRelease) {
    PointerProbe* p = MakeProbe();
    ScriptedInput input(engine);
    std::vector<std::int64_t> frames;
    // The script is called once per frame, counting from 1, before that frame's queue is applied.
    // It holds frames by reference, so the vector must outlive its use.
    input.SetScript([&](ScriptedInput& in, std::int64_t frame) {
        frames.push_back(frame);
        if (frame == 2) in.PressPointerAt({1, 1});
        if (frame == 4) {
            // Queued before the release, so the canceled callback reads (301, 1) and not the press
            // point (1, 1).
            in.MovePointer({301, 1});
            in.ReleasePointer();
        }
    });
    Frames(3);
    EXPECT_EQ(p->events.size(), 1u) << "the press of frame 2 applies in frame 2";
    Frames(2);
    ASSERT_EQ(p->events.size(), 2u);
    EXPECT_EQ(p->events[1], "canceled " + engine::ToString(Vector2(301, 1)));
    EXPECT_EQ(frames, (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
    // A null script stops the calls: the sixth frame runs, yet the list stays at five entries.
    input.SetScript(nullptr);
    Frames(1);
    EXPECT_EQ(frames.size(), 5u);
}

TEST_F(InputTest, ACallbackThatDisablesAnotherActionSkipsIt) {
    InputAction first, second;
    first.SetBinding("<Pointer>/press");
    second.SetBinding("<Pointer>/press");
    first.Enable();
    second.Enable();
    int secondCalls = 0;
    // Both actions listen to the same control, and second is still enabled when the press is
    // applied. Its handler must be passed over because first's handler disables it while that
    // press is being delivered.
    first.started.Add(engine::Handler<>::Function(&first, 0, [&] { second.Disable(); }));
    second.started.Add(engine::Handler<>::Function(&second, 0, [&] { ++secondCalls; }));
    ScriptedInput(engine).PressPointer();
    Frames(1);
    EXPECT_EQ(secondCalls, 0);
}

TEST_F(InputTest, ADestroyedListenerLeavesNoActionBehind) {
    PointerProbe* p = MakeProbe();
    engine::Object::Destroy(p->gameObject());
    Frames(1);
    ScriptedInput input(engine);
    input.PressPointer();
    Frames(1);  // would touch freed actions if they stayed registered
    SUCCEED();
}

TEST(InputActionTest, AnActionThatOutlivesItsEngineIsSafe) {
    InputAction a;
    a.SetBinding("<Pointer>/position");
    {
        engine::Engine e;
        // Left enabled when the engine is destroyed at the end of the scope, so the read and the
        // Disable below run with no engine alive.
        a.Enable();
    }
    EXPECT_EQ(a.ReadVector2(), Vector2(0, 0));
    a.Disable();
}

// ---- bindings as scene data ------------------------------------------------------------------

struct BindingCase {
    // Spliced in unquoted as the value of the position field, so it must be a complete JSON value
    // with its own braces or quotes.
    std::string json;
    bool ok;
    // Looked for only when ok is false.
    std::string errorFragment;
};

class InputBindingTest : public testing_support::EngineTest, public ::testing::WithParamInterface<BindingCase> {};

TEST_P(InputBindingTest, LoadsOrNamesTheField) {
    const BindingCase& c = GetParam();
    const engine::Json json = engine::Json::parse(
        R"({"objects": [{"name": "Touch", "components": [{"type": "PointerProbe", "position": )" + c.json +
        R"(, "press": {"binding": "<Pointer>/press"}}]}]})");
    std::string error;
    auto loaded = engine::SceneLoader::LoadJson(engine, json, "T", "T.scene.json", &error);
    if (c.ok) {
        ASSERT_TRUE(loaded) << error;
        engine.ActivateScene(std::move(loaded));
        auto* p = scene().FindObjectOfType<PointerProbe>();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->position.binding(), "<Pointer>/position");
        // The ScriptedInput is a temporary, gone before the frame runs; the queued press still has
        // to arrive.
        ScriptedInput(engine).PressPointerAt({5, 6});
        Frames(1);
        EXPECT_EQ(p->position.ReadVector2(), Vector2(5, 6));
        EXPECT_EQ(p->events.size(), 1u);
    } else {
        EXPECT_FALSE(loaded);
        // A refused scene must give an error that leads to the spot: the file, the object, the
        // field and then the reason.
        EXPECT_NE(error.find("T.scene.json"), std::string::npos) << error;
        EXPECT_NE(error.find("Touch"), std::string::npos) << error;
        EXPECT_NE(error.find("position"), std::string::npos) << error;
        EXPECT_NE(error.find(c.errorFragment), std::string::npos) << error;
    }
}

// One good binding, then an unknown control name, a number in place of the name, and a bare string
// where an object is expected.
INSTANTIATE_TEST_SUITE_P(Bindings, InputBindingTest,
                         ::testing::Values(BindingCase{R"({"binding": "<Pointer>/position"})", true, ""},
                                           BindingCase{R"({"binding": "<Mouse>/leftButton"})", false, "unknown binding"},
                                           BindingCase{R"({"binding": 3})", false, "binding"},
                                           BindingCase{R"("<Pointer>/position")", false, "binding"}));

TEST(InputActionTest, AnUnknownBindingLeavesTheOldOne) {
    InputAction a;
    EXPECT_TRUE(a.SetBinding("<Pointer>/press"));
    EXPECT_FALSE(a.SetBinding("<Pointer>/scroll"));
    EXPECT_EQ(a.binding(), "<Pointer>/press");
    // Checked along with the text, since a refused name must change neither the stored string nor
    // the control it selects.
    EXPECT_EQ(a.control(), InputAction::Control::PointerPress);
}

}  // namespace
