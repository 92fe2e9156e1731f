// The ball's state machine: every operation from every state, the toss routine, the strike, the
// camera switch, the bounce flag, and what listeners see in the middle of an operation.
#include <functional>
#include <map>
#include <optional>

#include "BallRigFixture.h"
#include "engine/render/CameraBrain.h"

namespace ball_test {
namespace {

// The table test starts each operation from these states in turn. A state added to BallState must
// be added here too, and the rows below then need an expected outcome for it.
const BallState kAllStates[] = {BallState::Waiting, BallState::PreTossed, BallState::Tossed, BallState::Hovering,
                                BallState::Hit,     BallState::InAir,     BallState::HeldByCatcher};

using Journal = std::vector<std::string>;

// What one call must leave behind. Events and log lines are compared as whole lists, so an extra
// entry or a changed order fails as much as a missing one.
struct Outcome {
    BallState end;
    Journal events;
    std::vector<std::string> logs;
};

// One row of the table. The run lambdas capture the fixture and read `controller` when called, so
// the table is built once although each round replaces the controller.
struct Operation {
    const char* name;
    std::function<void()> run;
    // The outcome per starting state; a state not listed changes nothing.
    std::function<std::optional<Outcome>(BallState)> acts;
};

class BallControllerTest : public BallRig {
protected:
    // Looks the hand up by name in the current scene and makes it on first use. Each round opens a
    // new scene, so a pointer kept from an earlier round would no longer fit.
    engine::Transform* Hand() {
        auto* h = scene().Find("Hand");
        if (!h) h = scene().CreateGameObject("Hand");
        return h->transform();
    }
};

// Follows from the arguments in the Hit row: force 10 printed with one decimal, direction {1, 0,
// 0} with two.
const char* kHitLog = "Pelota golpeada - Fuerza: 10.0, Dirección: (1.00, 0.00, 0.00)";

// Runs 8 operations from 7 states, 56 rounds, each on a fresh scene and rig so that nothing
// carries over. A row answers nullopt for a refused call, which must then leave state, journal,
// log and cameras alone.
TEST_F(BallControllerTest, EveryOperationFromEveryState) {
    const Operation ops[] = {
        {"Toss", [this] { controller->Toss(); },
         [](BallState s) -> std::optional<Outcome> {
             // A toss starts from Waiting and nowhere else. The channel hears the new state before
             // the controller's own listeners do.
             if (s != BallState::Waiting) return std::nullopt;
             return Outcome{BallState::PreTossed, {"channel:state:PreTossed", "own:state:PreTossed"}, {}};
         }},
        {"StopAndHover", [this] { controller->StopAndHover(); },
         [](BallState s) -> std::optional<Outcome> {
             if (s != BallState::Tossed) return std::nullopt;
             return Outcome{BallState::Hovering,
                            {"channel:state:Hovering", "own:state:Hovering"},
                            {"Pelota detenida para bateo"}};
         }},
        {"Hit", [this] { controller->Hit(nullptr, {1, 0, 0}, 10.f); },
         [](BallState s) -> std::optional<Outcome> {
             // A strike on a tossed ball stops it first, so Hovering is announced and logged
             // before Hit. From Hovering that first half is already done and just the strike
             // remains.
             if (s == BallState::Tossed)
                 return Outcome{BallState::Hit,
                                {"channel:state:Hovering", "own:state:Hovering", "channel:state:Hit", "own:state:Hit",
                                 "channel:hit", "own:hit"},
                                {"Pelota detenida para bateo", kHitLog}};
             if (s == BallState::Hovering)
                 return Outcome{BallState::Hit, {"channel:state:Hit", "own:state:Hit", "channel:hit", "own:hit"}, {kHitLog}};
             return std::nullopt;
         }},
        {"ResetBall", [this] { controller->ResetBall({0, 1, 0}); },
         [](BallState s) -> std::optional<Outcome> {
             // PreTossed is the one state that refuses a reset. A ball that is already Waiting
             // still announces Waiting again, so listeners must cope with the repeat.
             if (s == BallState::PreTossed) return std::nullopt;
             return Outcome{BallState::Waiting,
                            {"channel:state:Waiting", "own:state:Waiting"},
                            {"BallView: ResetView", "Pelota reseteada"}};
         }},
        {"Catch", [this] { controller->Catch(nullptr, Hand()); },
         [](BallState) -> std::optional<Outcome> { return Outcome{BallState::HeldByCatcher, {"channel:caught"}, {}}; }},
        {"Throw", [this] { controller->Throw({0, 0, 1}, 20.f); },
         [](BallState s) -> std::optional<Outcome> {
             // Throwing needs a held ball. Like Catch in the row above, it reaches the channel but
             // gives no entry from the controller's own state event.
             if (s != BallState::HeldByCatcher) return std::nullopt;
             return Outcome{BallState::InAir, {"channel:state:InAir"}, {}};
         }},
        {"HitWithLastResult", [this] { controller->HitWithLastResult(); },
         [](BallState s) -> std::optional<Outcome> {
             // The state stays as it was and one line is logged. The row still returns an Outcome
             // because nullopt would demand an empty log.
             return Outcome{s, {}, {"Evento de animación recibido. Golpeando la pelota..."}};
         }},
        {"PrepareAndAnimateHit", [this] { controller->PrepareAndAnimateHit({1, 1}, 2.f); },
         [](BallState s) -> std::optional<Outcome> { return Outcome{s, {}, {}}; }},
    };
    for (const Operation& op : ops) {
        for (BallState from : kAllStates) {
            SCOPED_TRACE(testing::Message() << op.name << " from " << Name(from));
            engine.NewScene("T");
            Build();
            PutInState(from);
            // Read after PutInState and before the call, so the comparison below covers the
            // operation alone.
            const int handBefore = handCam->priority(), ballBefore = ballCam->priority();
            // Drops whatever building the rig and setting the state have written, since the lists
            // below are compared in full.
            journal.clear();
            log.Clear();
            op.run();
            const std::optional<Outcome> expected = op.acts(from);
            // For a refused call the expectation becomes the starting state with no events and no
            // log lines.
            const Outcome o = expected.value_or(Outcome{from, {}, {}});
            EXPECT_EQ(Name(controller->CurrentState()), Name(o.end));
            EXPECT_EQ(journal, o.events);
            EXPECT_EQ(log.Texts(), o.logs);
            // Cameras are compared for refused calls alone, because a strike or a reset is
            // expected to switch them.
            if (!expected) {
                EXPECT_EQ(handCam->priority(), handBefore) << "a refused call leaves the cameras";
                EXPECT_EQ(ballCam->priority(), ballBefore);
            }
        }
    }
}

// Follows one toss from the impulse to the announcement. With a mass of 0.145 the start speed is
// 0.9 / 0.145 = 6.21 m/s, and gravity uses that up in 6.21 / 9.81 = 0.63 s.
TEST_F(BallControllerTest, TossRoutineAnnouncesTossedAtTheTopOfTheRise) {
    Set(*controller, "tossUpwardForce", 0.9f);  // about 6.2 m/s: the top after some 0.63 s
    controller->Toss();
    EXPECT_EQ(controller->CurrentState(), BallState::PreTossed);
    EXPECT_NEAR(rb->velocity().y, 0.9f / 0.145f, 1e-3f) << "an impulse, not a velocity";

    double tossedAt = -1;
    float vyWhenTossed = 0;
    // Time and speed are taken inside the handler, at the moment of the announcement. Number 9
    // keeps this handler apart from the rig's own, which use 1 to 7.
    controller->AddOnStateChanged(BallController::StateChangedHandler::Function(this, 9, [&](IBall*, BallState s) {
        if (s == BallState::Tossed) {
            tossedAt = engine.time().time;
            vyWhenTossed = rb->velocity().y;
        }
    }));
    float previousVy = rb->velocity().y;
    const double start = engine.time().time;
    // The limit of 3 simulated seconds ends the loop if Tossed never comes; the ASSERT below then
    // reports it.
    while (controller->CurrentState() == BallState::PreTossed && engine.time().time - start < 3.0) {
        // Sampled before each step, so after the loop it holds the speed one step ahead of the
        // announcement. A 0.02 s step takes off about 0.2 m/s, enough to cross the 0.1 limit from
        // just above it.
        previousVy = rb->velocity().y;
        Steps(1);
    }
    ASSERT_EQ(controller->CurrentState(), BallState::Tossed);
    EXPECT_LE(vyWhenTossed, 0.1f);
    EXPECT_GT(previousVy, 0.1f) << "announced at the first step at or past the top";
    // The tolerance of 0.05 s is two and a half physics steps.
    EXPECT_NEAR(tossedAt - start, 6.2 / 9.81, 0.05);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Pelota en estado Tossed - Lista para batear"));
}

TEST_F(BallControllerTest, TossedNeedsAtLeastATenthOfASecond) {
    // Thrown with no upward speed at all, the body is at its top at once; the routine still waits.
    Set(*controller, "tossUpwardForce", 0.f);
    controller->Toss();
    // The three steps add up to 0.05, 0.09 and 0.11 s, so the last one is the first to pass the
    // tenth of a second.
    engine.Step(0.05f);
    EXPECT_EQ(controller->CurrentState(), BallState::PreTossed);
    engine.Step(0.04f);
    EXPECT_EQ(controller->CurrentState(), BallState::PreTossed);
    engine.Step(0.02f);
    EXPECT_EQ(controller->CurrentState(), BallState::Tossed);
}

TEST_F(BallControllerTest, SecondTossAndResetWhileRisingAreDropped) {
    controller->Toss();
    const std::size_t routines = engine.RunningRoutineCount();
    controller->Toss();
    EXPECT_EQ(engine.RunningRoutineCount(), routines) << "no second routine";
    // Moves the ball off its start, so that a reset wrongly carried out would show in both
    // position and speed.
    Steps(3);
    const Vector3 where = view->transform()->position();
    const Vector3 speed = rb->velocity();
    journal.clear();
    log.Clear();
    // Goes through the channel rather than calling ResetBall, which also covers the controller's
    // subscription to reset requests. Position and speed are then compared exactly, since a
    // refused request must not touch the body at all.
    signal->RaiseRequestBallReset({5, 5, 5});
    EXPECT_EQ(controller->CurrentState(), BallState::PreTossed);
    EXPECT_EQ(view->transform()->position(), where);
    EXPECT_EQ(rb->velocity(), speed);
    EXPECT_EQ(handCam->priority(), 1);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(log.Texts().empty());
}

TEST_F(BallControllerTest, CatchWhileRisingEndsTheRoutineWithoutTossed) {
    Set(*controller, "tossUpwardForce", 0.9f);
    controller->Toss();
    // Five steps are 0.1 s, well short of the top at 0.63 s, so the routine is still waiting when
    // the catch comes.
    Steps(5);
    controller->Catch(nullptr, scene().CreateGameObject("Hand")->transform());
    journal.clear();
    // Two seconds go far past the time of the top. A routine that had survived the catch would
    // have announced Tossed by then.
    Steps(100);
    EXPECT_EQ(controller->CurrentState(), BallState::HeldByCatcher);
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(log.Contains("Tossed - Lista"));
    EXPECT_EQ(engine.RunningRoutineCount(), 0u);
}

TEST_F(BallControllerTest, HitComposesTheDirectionWithTheOffset) {
    struct Case {
        const char* name;
        Vector3 inc, direction;
        float force;
        Vector3 impulse;
        const char* line;
    } cases[] = {
        {"offset gives the forward part", {0, 0.2f, 1}, {0.5f, 0.8f, 0.3f}, 4.f, {2, 4, 4},
         "Pelota golpeada - Fuerza: 4.0, Dirección: (0.50, 0.80, 0.30)"},
        {"no offset, no forward part", {0, 0, 0}, {-0.6f, 0.4f, 0.f}, 12.5f, {-7.5f, 5, 0},
         "Pelota golpeada - Fuerza: 12.5, Dirección: (-0.60, 0.40, 0.00)"},
        {"the direction's own z is not used", {0, 0, 0}, {1, 0, 5}, 10.f, {10, 0, 0},
         "Pelota golpeada - Fuerza: 10.0, Dirección: (1.00, 0.00, 5.00)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.NewScene("T");
        Build();
        // Has to follow Build, which makes a new controller with default fields.
        Set(*controller, "modificationInc", c.inc);
        // Starting from Hovering keeps the line about stopping the ball out of the log, so exactly
        // one line is expected below.
        PutInState(BallState::Hovering);
        std::optional<Vector3> heard;
        signal->AddOnBallHit(BallStateSignalScriptable::BallHitHandler::Function(
            this, 20, [&](CharacterEntity*, IBall*, Vector3 v) { heard = v; }));
        log.Clear();
        controller->Hit(nullptr, c.direction, c.force);
        // An impulse changes speed by impulse over mass: 2 / 0.145 gives about 13.8 m/s along x in
        // the first case.
        const Vector3 expected = c.impulse / 0.145f;
        EXPECT_NEAR(glm::distance(rb->velocity(), expected), 0.f, 1e-3f);
        ASSERT_TRUE(heard);
        EXPECT_NEAR(glm::distance(*heard, expected), 0.f, 1e-3f) << "the channel carries the struck velocity";
        EXPECT_EQ(log.Texts(), std::vector<std::string>{c.line});
        // The channel asset is reused by the next Build, while the handler writes to a local of
        // this loop round. Owner and number identify it, so an empty function is enough for
        // removal.
        signal->RemoveOnBallHit(BallStateSignalScriptable::BallHitHandler::Function(this, 20, {}));
    }
}

// The controller must work alone on its object: position comes from the transform, velocity reads
// as zero, and a strike still reports a vector to the channel.
TEST_F(BallControllerTest, WithoutABodyEveryBodyCallIsSkipped) {
    engine.NewScene("Bare");
    Build(false, {3, 4, 5});
    EXPECT_EQ(controller->View(), nullptr);
    EXPECT_EQ(controller->WorldPosition(), Vector3(3, 4, 5));
    EXPECT_EQ(controller->Velocity(), Vector3(0.f));
    controller->Toss();
    // 60 steps are 1.2 s, far more than the tenth of a second a toss needs, so time alone must not
    // bring on Tossed.
    Steps(60);
    EXPECT_EQ(controller->CurrentState(), BallState::PreTossed) << "keeps checking, never tossed";
    EXPECT_EQ(engine.RunningRoutineCount(), 1u);

    // A null hand has to be accepted here, as there is no body to put into it.
    controller->Catch(nullptr, nullptr);
    PutInState(BallState::Hovering);
    std::optional<Vector3> heard;
    signal->AddOnBallHit(BallStateSignalScriptable::BallHitHandler::Function(
        this, 21, [&](CharacterEntity*, IBall*, Vector3 v) { heard = v; }));
    controller->Hit(nullptr, {1, 2, 0}, 3.f);
    ASSERT_TRUE(heard);
    // With no body there is no mass to divide by: (1, 2, 0) * 3 = (3, 6, 0).
    EXPECT_EQ(*heard, Vector3(3, 6, 0)) << "lastHitDirection times the force";
    signal->RemoveOnBallHit(BallStateSignalScriptable::BallHitHandler::Function(this, 21, {}));
}

TEST_F(BallControllerTest, CamerasSwitchAtAStrikeAndAtAReset) {
    PutInState(BallState::Hovering);
    controller->Hit(nullptr, {1, 0.5f, 0}, 5.f);
    EXPECT_EQ(handCam->priority(), 0);
    EXPECT_EQ(ballCam->priority(), 1);
    // The priorities change during the call itself, but the brain's choice is checked after a
    // frame has run.
    Frames(1);
    EXPECT_EQ(engine::CameraBrain::Get().ActiveVirtualCamera(), ballCam);

    controller->ResetBall({0, 1, 0});
    EXPECT_EQ(handCam->priority(), 1);
    EXPECT_EQ(ballCam->priority(), 0);
    Frames(1);
    EXPECT_EQ(engine::CameraBrain::Get().ActiveVirtualCamera(), handCam);

    // Unset cameras are skipped.
    Set(*controller, "handCamera", engine::Ref<engine::VirtualCamera>());
    // With both references empty, the strike and the reset must run to their end; the final
    // Waiting shows that they did.
    Set(*controller, "ballCamera", engine::Ref<engine::VirtualCamera>());
    PutInState(BallState::Hovering);
    controller->Hit(nullptr, {1, 0, 0}, 5.f);
    controller->ResetBall({0, 1, 0});
    EXPECT_EQ(controller->CurrentState(), BallState::Waiting);
}

// The steps share one ball and run in order, so each inherits the flag from the one before. The
// three "keeps it" steps prove something because a bounce has already set it to true.
TEST_F(BallControllerTest, BounceFlagLifecycle) {
    struct Step {
        const char* what;
        std::function<void()> act;
        bool hasBounced;
    };
    // Calls OnCollisionEnter directly with a made-up contact, so no fall has to be simulated.
    // FlyingAt restarts the bounce count beforehand, which makes this contact a first bounce
    // again.
    auto bounce = [&] {
        FlyingAt({0, -8, 0});
        view->OnCollisionEnter(FloorContact());
    };
    auto* hand = scene().CreateGameObject("Hand")->transform();
    const std::vector<Step> steps = {
        {"starts false", [] {}, false},
        {"first counted bounce", bounce, true},
        {"toss keeps it", [&] { PutInState(BallState::Waiting), controller->Toss(); }, true},
        {"catch keeps it", [&] { controller->Catch(nullptr, hand); }, true},
        {"throw keeps it", [&] { controller->Throw({1, 0, 0}, 5.f); }, true},
        {"strike clears it", [&] { PutInState(BallState::Hovering), controller->Hit(nullptr, {1, 1, 0}, 2.f); }, false},
        {"a bounce in any state sets it", [&] { PutInState(BallState::InAir), bounce(); }, true},
        {"reset clears it", [&] { controller->ResetBall({0, 1, 0}); }, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(controller->HasBounced(), s.hasBounced);
    }
}

TEST_F(BallControllerTest, FirstBounceGoesToTheChannelThenTheOwnEvent) {
    std::optional<Vector3> at;
    signal->AddOnFirstBounce(BallStateSignalScriptable::FirstBounceHandler::Function(this, 22, [&](Vector3 p) { at = p; }));
    // Ball and contact point differ in y and z, so the value that is heard shows which of the two
    // was sent.
    view->transform()->SetPosition({2, 0.05f, 7});
    journal.clear();
    FlyingAt({1, -6, 0});
    view->OnCollisionEnter(FloorContact({0, 1, 0}, {2, 0, 7.1f}));
    EXPECT_EQ(journal, (Journal{"channel:first", "own:first"}));
    ASSERT_TRUE(at);
    EXPECT_EQ(*at, Vector3(2, 0.05f, 7)) << "the ball's own position, not the contact point";
    signal->RemoveOnFirstBounce(BallStateSignalScriptable::FirstBounceHandler::Function(this, 22, {}));
}

// Pins the order of steps inside strike, catch and reset by reading the ball from within a
// handler. Moving a step to the other side of its announcement changes what listeners can see and
// fails here.
TEST_F(BallControllerTest, ListenersRunBetweenTheStepsOfAnOperation) {
    // During a strike: state Hit and the body struck, cameras and log still to come.
    PutInState(BallState::Hovering);
    // A snapshot taken inside a handler. Members that a handler does not sample get a filler value
    // and are not checked for that operation.
    struct Seen {
        BallState state;
        float speed;
        int handPriority;
        std::size_t logLines;
        bool hasBounced;
        bool attached;
        Vector3 position;
    };
    // An empty optional means the handler never ran; each is asserted before it is read.
    std::optional<Seen> onHit, onCatch, onWaiting;
    log.Clear();
    signal->AddOnBallHit(BallStateSignalScriptable::BallHitHandler::Function(this, 30, [&](CharacterEntity*, IBall* b, Vector3) {
        onHit = Seen{b->CurrentState(), glm::length(b->Velocity()), handCam->priority(), log.Lines().size(), b->HasBounced(),
                     false, {}};
    }));
    controller->Hit(nullptr, {1, 0, 0}, 10.f);
    ASSERT_TRUE(onHit);
    EXPECT_EQ(onHit->state, BallState::Hit);
    EXPECT_NEAR(onHit->speed, 10.f / 0.145f, 1e-2f);
    EXPECT_EQ(onHit->handPriority, 1) << "cameras change after the listeners";
    EXPECT_EQ(onHit->logLines, 0u) << "the strike is logged last";

    // During a catch: the flag as it was, the body not yet in the hand.
    FlyingAt({0, -5, 0});
    // Sets the bounce flag before the catch, so the handler can tell that a catch leaves it
    // standing.
    view->OnCollisionEnter(FloorContact());
    auto* hand = scene().CreateGameObject("Hand")->transform();
    signal->AddOnBallCaught(BallStateSignalScriptable::BallCaughtHandler::Function(this, 31, [&](CharacterEntity*, IBall* b) {
        onCatch = Seen{b->CurrentState(), 0, 0, 0, b->HasBounced(), view->transform()->parent() == hand, {}};
    }));
    controller->Catch(nullptr, hand);
    ASSERT_TRUE(onCatch);
    EXPECT_EQ(onCatch->state, BallState::HeldByCatcher);
    EXPECT_TRUE(onCatch->hasBounced);
    EXPECT_FALSE(onCatch->attached);
    EXPECT_EQ(view->transform()->parent(), hand);

    // During a reset: Waiting heard before the body moves and the flag clears.
    signal->AddOnBallStateChanged(BallStateSignalScriptable::BallStateChangedHandler::Function(this, 32, [&](IBall* b, BallState s) {
        if (s == BallState::Waiting) onWaiting = Seen{s, 0, 0, 0, b->HasBounced(), false, b->WorldPosition()};
    }));
    // The reset target is a different place, so hearing the old position proves that Waiting is
    // announced before the move.
    const Vector3 before = controller->WorldPosition();
    controller->ResetBall({9, 1, 9});
    ASSERT_TRUE(onWaiting);
    EXPECT_TRUE(onWaiting->hasBounced);
    EXPECT_EQ(onWaiting->position, before);
    EXPECT_EQ(controller->WorldPosition(), Vector3(9, 1, 9));
    EXPECT_FALSE(controller->HasBounced());

    // These handlers write to locals of this test through references, so they must leave the
    // channel before those locals go.
    signal->RemoveOnBallHit(BallStateSignalScriptable::BallHitHandler::Function(this, 30, {}));
    signal->RemoveOnBallCaught(BallStateSignalScriptable::BallCaughtHandler::Function(this, 31, {}));
    signal->RemoveOnBallStateChanged(BallStateSignalScriptable::BallStateChangedHandler::Function(this, 32, {}));
}

TEST_F(BallControllerTest, DestroyedControllerLeavesNoHandlerBehind) {
    engine::Object::DestroyImmediate(ball);
    Frames(1);  // its memory is gone now
    // A reset request after the ball is gone reaches nobody (a stale handler would touch freed memory).
    log.Clear();
    journal.clear();
    // The rig's own channel listeners are still subscribed. A controller that answered would
    // therefore show up as a Waiting entry in the journal or as a reset line in the log.
    signal->RaiseRequestBallReset({0, 1, 0});
    EXPECT_TRUE(log.Texts().empty());
    EXPECT_TRUE(journal.empty());
}

}  // namespace
}  // namespace ball_test
