// The human's controller: swipes by ball state and the hint while batting; joystick steering
// (rate, dead zone, renewal, stuck recovery, valid targets), the throw panel's edges and the
// chosen base's throw while fielding; and no handler left behind by a dropped controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "Scripts/CharacterSystem/Controllers/HumanController.h"
#include "Scripts/CharacterSystem/Roles/BatterRole.h"
#include "Scripts/CharacterSystem/Roles/FielderRole.h"
#include "Scripts/CharacterSystem/Roles/OnBenchRole.h"
#include "engine/core/Math.h"
#include "engine/input/ScriptedInput.h"
#include "tests/game/CharacterSystem/FigureScene.h"

namespace figures_test {
namespace {

using Tarrowind::CharacterSystem::Controllers::HumanController;
using Tarrowind::CharacterSystem::Roles::BatterRole;
using Tarrowind::CharacterSystem::Roles::FielderRole;
using Tarrowind::CharacterSystem::Roles::FielderState;
using Tarrowind::CharacterSystem::Roles::OnBenchRole;
using engine::Vector2;
using engine::Vector3;

// Where the ball lies when no fielder is to catch it.
const Vector3 kFarAway{35, 0, 35};

// Fixture for a figure driven from outside: a test builds it with Human, gives it a role with
// Field or Bat, then sets stick axes, raises signals and runs frames by hand. SetUp must come
// first, because Human wires the joystick created there into the figure. The ball, the stats, the
// signals and the log come from FigureScene; this class adds the input, the joystick object and
// the two panel counters.
class HumanControllerTest : public FigureScene {
protected:
    void SetUp() override {
        FigureScene::SetUp();
        joystick = scene().CreateGameObject("Joystick");
        // Starts switched off, so a joystick found active later was switched on by a controller,
        // or by the test itself.
        joystick->SetActive(false);
        // The two handlers share an owner and differ in their number, 0 and 1. They do nothing but
        // count, which lets a test tell one announcement from a repeated one.
        throwUIStateSignal->AddOnShowThrowUI(engine::Handler<>::Function(this, 0, [this] { ++shows; }));
        throwUIStateSignal->AddOnHideThrowUI(engine::Handler<>::Function(this, 1, [this] { ++hides; }));
        // Wide enough for a ball placed at the hand, while kFarAway, about 49 m from the origin,
        // is out of reach. A fielder therefore stays without the ball until a test calls
        // BallAtHand.
        stats->catchRadius = 2.f;
        ball.position = kFarAway;
    }

    // Builds a figure under human control. The joystick reference is written before the controller
    // is set, so that it is in place as soon as the controller starts to work.
    Figure Human(const std::string& name, Vector3 at, bool markers = false) {
        Figure f = MakeFigure(name, at, {.markers = markers});
        Set(*f.entity, "movementJoystick", engine::Ref<engine::GameObject>(joystick));
        f->SetController(CharacterControllerType::Human);
        return f;
    }
    // A human fielder on his own spot, Waiting after the first frame.
    FielderRole* Field(Figure& f) {
        // The role is handed over with the unique_ptr, so the raw pointer has to be taken before
        // the move. It may be used only while this role is still the figure's current one.
        auto role = std::make_unique<FielderRole>(f.object->transform()->position());
        FielderRole* raw = role.get();
        f->SetRole(std::move(role));
        Frames(1);
        // EXPECT and not ASSERT: a gtest ASSERT returns without a value, which does not compile in
        // a function that returns a pointer.
        EXPECT_EQ(raw->CurrentState(), FielderState::Waiting);
        return raw;
    }
    // Unlike Field this runs no frame, so a test can check what entering the role does by itself.
    BatterRole* Bat(Figure& f) {
        auto role = std::make_unique<BatterRole>(f.object->transform()->position());
        BatterRole* raw = role.get();
        f->SetRole(std::move(role));
        return raw;
    }
    // The values stay until they are set again, so one call holds the stick for as many frames as
    // the test runs. Loops over cases set it back to 0 before the next figure is built.
    void Stick(float h, float v) {
        input.SetAxis("Horizontal", h);
        input.SetAxis("Vertical", v);
    }
    // The ball at the fielder's hand, batted: he catches it in his next update.
    void BallAtHand(const Figure& f) {
        // The hand's point is read once, at this call. Call this right before the frame that is to
        // make the catch, or a moving figure leaves the point behind.
        ball.state = BallState::Hit;
        ball.position = f.hand->position();
    }
    // A walkable square of `size` metres centred on `centre`.
    void BuildFieldAt(Vector3 centre, float size) {
        engine::GameObject* ground = scene().CreateGameObject("FarGround");
        ground->transform()->SetPosition(centre);
        auto& nav = engine.Module<engine::NavigationWorld>();
        nav.SetWalkable(*ground, {engine::NavigationWorld::Walkable::Shape::Quad, {size, 0.f, size}});
        // A failed ASSERT leaves this helper only; the calling test goes on, without the ground it
        // needs.
        ASSERT_TRUE(nav.Rebuild(scene()));
    }
    // Drops the height, so that a destination on the navigation surface compares with a point
    // given at y = 0.
    static Vector3 Flat(Vector3 v) { return {v.x, 0.f, v.z}; }
    // Counts messages that contain the fragment, not occurrences: a message holding it twice adds
    // 1.
    std::size_t CountAt(engine::LogLevel level, std::string_view fragment) const {
        std::size_t n = 0;
        for (const std::string& t : log.Texts(level)) n += t.find(fragment) != std::string::npos;
        return n;
    }

    // Built from the base fixture's engine, which C++ constructs before this member and destroys
    // after it.
    engine::ScriptedInput input{engine};
    engine::GameObject* joystick = nullptr;
    int shows = 0, hides = 0;
};

// ---- batting ------------------------------------------------------------------------------------

TEST_F(HumanControllerTest, ASwipeTossesOnlyAWaitingBallAndStrikesOnlyATossedOne) {
    BuildField();
    // The number of calls expected on the ball from a single swipe in the given state.
    struct Case {
        BallState state;
        int tosses;
        int hovers;
    };
    const Case cases[] = {
        {BallState::Waiting, 1, 0},   {BallState::PreTossed, 0, 0}, {BallState::Tossed, 0, 1},
        {BallState::Hovering, 0, 0},  {BallState::Hit, 0, 0},       {BallState::InAir, 0, 0},
        {BallState::HeldByCatcher, 0, 0},
    };
    Figure f = Human("Bateador", {0, 0, 0});
    Bat(f);
    for (const Case& c : cases) {
        const std::string what = engine::EnumName(c.state);
        // Assigning a new value sets the counters back to 0 but keeps the same object, so pointers
        // to the ball stay valid and the counts below belong to one swipe.
        ball = ScriptedBall{};
        ball.state = c.state;
        // Without this the toss line of the Waiting case would still be in the log for the cases
        // after it.
        log.Clear();
        touchSignal->RaiseSwipe({0.3f, 0.4f});
        EXPECT_EQ(ball.tosses, c.tosses) << what;
        EXPECT_EQ(ball.hovers, c.hovers) << what;
        EXPECT_EQ(log.Contains("Bateador (HumanController) hace el toss."), c.tosses == 1) << what;
    }
    // The swipe vector is handed on as it came: the clip's strike uses it.
    ball = ScriptedBall{};
    // A strike has two steps: the swipe in the Tossed state and then the figure's hit trigger. The
    // trigger carries no direction, so the one from the swipe has to be kept in between. (0.3,
    // 0.4) has length 0.5 and arrives as (0.3, 0.4, 0); a normalised vector would be (0.6, 0.8,
    // 0).
    ball.state = BallState::Tossed;
    touchSignal->RaiseSwipe({0.3f, 0.4f});
    f->RaiseOnHitTriggered();
    EXPECT_EQ(ball.hits, 1);
    EXPECT_EQ(ball.hitDirection, Vector3(0.3f, 0.4f, 0.f));

    // Once the batter role is left, swipes do nothing.
    f->SetRole(std::make_unique<OnBenchRole>(Vector3(5, 0, 5)));
    // The two states in which a swipe did something above, so a count of 0 here comes from the
    // change of role and not from the state.
    for (BallState s : {BallState::Waiting, BallState::Tossed}) {
        ball = ScriptedBall{};
        ball.state = s;
        touchSignal->RaiseSwipe({0.f, 1.f});
        EXPECT_EQ(ball.tosses + ball.hovers, 0) << engine::EnumName(s);
    }
}

// Follows the hint through the whole time at bat. It is shown again just before the role is left,
// so that being hidden afterwards is a real change, and one more Waiting signal then checks that
// the batter's subscription has ended.
TEST_F(HumanControllerTest, TheHintFollowsTheBallWhileBattingOnly) {
    BuildField();
    Figure f = Human("Bateador", {0, 0, 0}, true);
    // Switched on by hand, as SetUp left it off: otherwise finding it off after Bat would prove
    // nothing.
    joystick->SetActive(true);
    Frames(1);
    EXPECT_FALSE(f.hint->activeSelf()) << "hidden at the figure's first frame";
    Bat(f);
    EXPECT_FALSE(joystick->activeSelf()) << "a batter has no joystick";
    EXPECT_FALSE(f.hint->activeSelf()) << "entering does not touch the hint";
    // The state travels as the signal's argument; ball.state is not changed here.
    ballStateSignal->RaiseBallStateChanged(&ball, BallState::Waiting);
    EXPECT_TRUE(f.hint->activeSelf());
    ballStateSignal->RaiseBallStateChanged(&ball, BallState::PreTossed);
    EXPECT_FALSE(f.hint->activeSelf());
    ballStateSignal->RaiseBallStateChanged(&ball, BallState::Waiting);
    f->SetRole(std::make_unique<OnBenchRole>(Vector3(5, 0, 5)));
    EXPECT_FALSE(f.hint->activeSelf()) << "hidden when the batter role is left";
    ballStateSignal->RaiseBallStateChanged(&ball, BallState::Waiting);
    EXPECT_FALSE(f.hint->activeSelf());
}

// ---- joystick steering --------------------------------------------------------------------------

TEST_F(HumanControllerTest, TheFirstPushStartsAtOnceAndOnlyASharpTurnRenewsAFarTarget) {
    BuildField();
    struct Case {
        float degrees;
        bool renewed;
    };
    // The angles lie on both sides of the limit: a turn of 20 degrees keeps the target and one of
    // 30 degrees replaces it. Where exactly between them the limit lies is not pinned down.
    const Case cases[] = {{0.f, false}, {20.f, false}, {30.f, true}, {90.f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        // A new figure for each case, because the last direction and the target belong to the one
        // that walked before.
        Figure f = Human("Fielder", {0, 0, 0});
        FielderRole* role = Field(f);
        log.Clear();
        Stick(1.f, 0.f);
        Frames(1);
        // At once: the last direction is zero, so this first step always starts a movement.
        EXPECT_EQ(role->CurrentState(), FielderState::MovingFree);
        const Vector3 first = f.agent->destination();
        // One push to the right from the origin: (0, 0, 0) + (1, 0, 0) * 8 = (8, 0, 0).
        EXPECT_LT(engine::Math::Distance(Flat(first), {8, 0, 0}), 0.01f);
        EXPECT_TRUE(log.Contains("Fielder: Cambiando animación a RunningDown")) << "sideways plays RunningDown";
        // Six frames are about 0.1 s. The figure has to be still more than 2 m from the target, or
        // coming close to it would renew the target without a turn.
        Frames(6);  // well short of the target
        const float rad = c.degrees * engine::Math::Deg2Rad;
        // A stick of length 1 at the angle of the case: 90 degrees gives (0, 1), straight up.
        Stick(std::cos(rad), std::sin(rad));
        Frames(1);
        // Steps come every second frame, so the turn is taken up in one of the two frames around
        // this line. If it was the first, the figure has walked for one frame since then; the
        // tolerance of 0.2 m covers that.
        const Vector3 from = f.object->transform()->position();
        Frames(1);
        const Vector3 now = f.agent->destination();
        if (c.renewed) {
            const Vector3 expected = Flat(from) + Vector3(std::cos(rad), 0, std::sin(rad)) * 8.f;
            EXPECT_LT(engine::Math::Distance(Flat(now), expected), 0.2f) << engine::ToString(now);
        } else {
            // Exact equality is enough to catch a renewal even at 0 degrees: the figure has walked
            // on, so a target set anew 8 m ahead would have moved with it.
            EXPECT_EQ(now, first) << "no new target";
        }
        // The old figure is switched off, not destroyed, and the stick is released. The next
        // figure then gets through Field's frame without input and has to start from Waiting.
        f.object->SetActive(false);
        Stick(0.f, 0.f);
        Frames(1);
    }
}

// With the stick held steady the 8 m target is pushed ahead only once the figure is within 2 m
// of it, at the next step (every second frame at 60 frames a second).
TEST_F(HumanControllerTest, AStickHeldSteadyRenewsTheTargetOnlyWithinTwoMetresOfIt) {
    BuildField();
    Figure f = Human("Fielder", {-25, 0, 0});
    Field(f);
    Stick(1.f, 0.f);
    Frames(1);
    Vector3 target = f.agent->destination();
    // -25 + 8 = -17. The loop below depends on this first target being right.
    ASSERT_LT(engine::Math::Distance(Flat(target), {-17, 0, 0}), 0.01f);
    Vector3 before = f.object->transform()->position();  // where the figure stood at the last step
    std::vector<float> renewedAt;                        // distance to the old target at each renewal
    float closest = std::numeric_limits<float>::max();   // nearest approach without a renewal
    // The frame limit, 10 s at 60 frames a second, ends the test if the figure does not get as far
    // as x = 15.
    for (int frame = 0; frame < 600 && f.object->transform()->position().x < 15.f; ++frame) {
        Frames(1);
        const Vector3 now = f.agent->destination();
        // Measured from the place before this frame's walk, because that is where the controller
        // saw the figure when it decided about the target.
        const float distance = engine::Math::Distance(before, target);
        if (now != target) {
            renewedAt.push_back(distance);
            EXPECT_LT(engine::Math::Distance(Flat(now), Flat(before) + Vector3(8, 0, 0)), 0.01f)
                << "8 m ahead of where he stood: " << engine::ToString(now);
            target = now;
        } else {
            // Frames without a due step count as well, so this is the nearest he came to a target
            // that was kept.
            closest = std::min(closest, distance);
        }
        before = f.object->transform()->position();
    }
    // From -25, renewals roughly 6 m apart fall near -19, -13, -7, -1, 5 and 11, so a minimum of 4
    // leaves room. The check must stop the test, since the loop below would pass on an empty list.
    ASSERT_GE(renewedAt.size(), 4u) << "about every 6 m over 40 m";
    for (float d : renewedAt) {
        // The range from 1.5 m to 2 m allows for the way walked between two steps: the figure can
        // cross the 2 m line just after one step and is noticed at the next.
        EXPECT_LT(d, 2.f);
        EXPECT_GT(d, 1.5f) << "renewed at the first step within 2 m, not later";
    }
    EXPECT_GE(closest, 1.5f) << "no step within 2 m went by without a renewal";
}

// Tells a stick at exactly 0 from one that is merely too weak to steer. The first stops the agent,
// the second leaves it walking, and neither touches the destination.
TEST_F(HumanControllerTest, ReleasingToExactlyZeroStopsWithIdleAndTheDeadZoneWalksOn) {
    BuildField();
    struct Case {
        const char* what;
        Vector2 stick;
        bool stopped;
    };
    // The last case has a length of about 0.042, so it tries a small push on both axes together
    // and not just on one.
    const Case cases[] = {
        {"released to 0", {0.f, 0.f}, true},
        {"0.04: inside the dead zone, not released", {0.04f, 0.f}, false},
        {"0.03 up and 0.03 sideways", {0.03f, 0.03f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Figure f = Human("Fielder", {0, 0, 0});
        Field(f);
        Stick(0.f, 1.f);
        // About 0.2 s of walking straight up, so there is a movement to stop and the target at z =
        // 8 is still well ahead.
        Frames(12);
        const Vector3 target = f.agent->destination();
        log.Clear();
        Stick(c.stick.x, c.stick.y);
        // Two frames are about 0.033 s, longer than the step interval of 0.025 s, so the
        // controller has read the new stick value once at least.
        Frames(2);
        EXPECT_EQ(f.agent->isStopped(), c.stopped);
        EXPECT_EQ(log.Contains("Fielder: Cambiando animación a Idle"), c.stopped);
        EXPECT_EQ(f.agent->destination(), target) << "the target stays";
        const Vector3 before = f.object->transform()->position();
        Frames(10);
        const float walked = engine::Math::Distance(before, f.object->transform()->position());
        if (c.stopped)
            EXPECT_LT(walked, 0.01f);
        else
            EXPECT_GT(walked, 0.3f) << "walks on to the last target";
        // Pushing again starts afresh from where he stands.
        Stick(1.f, 0.f);
        // He has walked along z, so his x is still near 0. The new target lies near x = 8, while
        // the old one had x near 0: more than 7 can only be the new push.
        Frames(2);
        EXPECT_FALSE(f.agent->isStopped());
        EXPECT_GT(f.agent->destination().x, 7.f);
        f.object->SetActive(false);
        Stick(0.f, 0.f);
        Frames(1);
    }
}

// Uses engine.Step with chosen frame lengths, since at 60 frames a second the interval and the
// frame count cannot be told apart.
TEST_F(HumanControllerTest, StepsRunAtMostOncePerFrameAndAfterTheInterval) {
    BuildField();
    Figure f = Human("Fielder", {0, 0, 0});
    FielderRole* role = Field(f);
    Stick(1.f, 0.f);
    Frames(1);
    // Without a first movement there would be no destination to compare with.
    ASSERT_EQ(role->CurrentState(), FielderState::MovingFree);
    const Vector3 first = f.agent->destination();
    // 0.02 s later the next step is not due: a sharp turn waits for it.
    Stick(0.f, 1.f);
    engine.Step(0.02f);
    EXPECT_EQ(f.agent->destination(), first);
    // 0.02 + 0.01 = 0.03 s since the first step, past the 0.025 s. The turn to straight up then
    // puts the target about 8 m along z.
    engine.Step(0.01f);
    EXPECT_GT(f.agent->destination().z, 7.f) << "due after 0.025 s";
}

TEST_F(HumanControllerTest, AFrozenFigureIsDeclaredStuckAfterAboutOneSecondOfStepsAndSentAlongPlusX) {
    BuildField();
    // The agent still gets a destination but cannot get nearer to it, which is what being stuck
    // looks like to the controller.
    stats->runningFieldSpeed = 0.f;  // moving free, he cannot move at all
    Figure f = Human("Fielder", {0, 0, 0});
    Field(f);
    log.Clear();
    Stick(0.f, 1.f);
    // A step every second frame adds one frame's delta: about 60 steps, 120 frames.
    Frames(110);
    // 110 frames hold about 55 steps of 1/60 s, 0.92 s on the timer. The 16 frames after this
    // bring it to about 63 steps, 1.05 s, so the second of waiting ends between the two checks.
    EXPECT_EQ(CountAt(engine::LogLevel::Warning, "Fielder: Personaje parece estar atascado. Intentando recuperación."), 0u);
    Frames(16);
    EXPECT_EQ(CountAt(engine::LogLevel::Warning, "Fielder: Personaje parece estar atascado. Intentando recuperación."), 1u);
    // The stick points along +z, so a recovery along +x is a direction the player did not ask for.
    const std::string recovery = "Fielder: Probando dirección alternativa: " + engine::ToString(Vector3(1, 0, 0));
    EXPECT_EQ(CountAt(engine::LogLevel::Info, recovery), 1u);
    const auto texts = log.Texts();
    // Both searches run over the same list, so comparing the iterators compares places in the log.
    // The counts above have shown that both lines exist; a missing one would give end().
    const auto warning = std::find_if(texts.begin(), texts.end(), [](const std::string& t) { return t.find("atascado") != std::string::npos; });
    const auto info = std::find(texts.begin(), texts.end(), recovery);
    EXPECT_LT(warning, info) << "the warning comes first";
    // The timer starts again: no second warning right after.
    Frames(20);
    // 20 frames add about 0.17 s, far from another second.
    EXPECT_EQ(CountAt(engine::LogLevel::Warning, "atascado"), 1u);
}

TEST_F(HumanControllerTest, ATargetBeyond200MetresFallsBackToHalfTheDistance) {
    // The ground reaches past 200 m on purpose: targets at 201 m and 203 m are walkable, so they
    // are refused for their distance and not for lack of ground.
    BuildFieldAt({180, 0, 0}, 50.f);  // from 155 m to 205 m along x
    struct Case {
        float x;
        bool warned;
        bool moved;
        float expectedX;
    };
    // From 170 the target is 178 and is taken. From 195 it is 203, beyond 200, so half the
    // distance is tried: 195 + 4 = 199 is taken. From 197 it is 205, and the half, 201, is beyond
    // the limit too, so he stays.
    const Case cases[] = {{170.f, false, true, 178.f}, {195.f, true, true, 199.f}, {197.f, true, false, 0.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Figure f = Human("Fielder", {c.x, 0, 0});
        FielderRole* role = Field(f);
        // Read after Field's frame, because the warning quotes the target in full and has to be
        // built from the place where the figure really stands.
        const Vector3 p = f.object->transform()->position();
        log.Clear();
        Stick(1.f, 0.f);
        Frames(1);
        // The text names the full 8 m target, also when the half distance is then taken.
        const std::string warning =
            fmt::format("Posición objetivo inválida: {0}. Manteniendo posición actual.", engine::ToString(p + Vector3(8, 0, 0)));
        EXPECT_EQ(CountAt(engine::LogLevel::Warning, warning), c.warned ? 1u : 0u);
        EXPECT_EQ(role->CurrentState(), c.moved ? FielderState::MovingFree : FielderState::Waiting);
        if (c.moved) {
            EXPECT_NEAR(f.agent->destination().x, c.expectedX, 0.05f);
        } else {
            Frames(2);
            // A refused target does not block the controller: the two frames above hold one more
            // step, and it warns again.
            EXPECT_EQ(CountAt(engine::LogLevel::Warning, "Posición objetivo inválida"), 2u) << "the next step tries again";
        }
        f.object->SetActive(false);
        Stick(0.f, 0.f);
        Frames(1);
    }
}

// ---- throw panel and throw choice ---------------------------------------------------------------

TEST_F(HumanControllerTest, ThePanelIsShownOnceOnACatchAndHiddenOnceOnABaseClick) {
    BuildField();
    RegisterBases({{BasementPosition::Second, {0, 0, 30}}});
    Figure f = Human("Fielder", {0, 0, 0});
    FielderRole* role = Field(f);
    EXPECT_TRUE(joystick->activeSelf()) << "a human fielder has the joystick";

    // A choice without the ball is dropped.
    basementSignal->RaiseTryThrowBallToBasement(BasementPosition::Second);
    EXPECT_EQ(ball.throws, 0);

    BallAtHand(f);
    Frames(1);  // caught in the role's update, after the controller's
    ASSERT_EQ(role->CurrentState(), FielderState::HasBall);
    // The controller looks at the role before the role catches, so the panel comes one frame after
    // the ball.
    EXPECT_EQ(shows, 0);
    Frames(1);
    EXPECT_EQ(shows, 1);
    Frames(3);
    EXPECT_EQ(shows, 1) << "edge-triggered";
    EXPECT_EQ(hides, 0);

    basementSignal->RaiseTryThrowBallToBasement(BasementPosition::Second);
    ball.position = kFarAway;  // on its way
    EXPECT_EQ(ball.throws, 1);
    EXPECT_TRUE(log.Contains("Fielder (HumanController) lanza a Second"));
    // The direction runs from the hand, not from the figure's feet, and has length 1. No frame has
    // run since the throw, so the hand is still where it was.
    const Vector3 toBase = engine::Math::Normalized(Vector3(0, 0, 30) - f.hand->position());
    EXPECT_LT(engine::Math::Distance(ball.throwDirection, toBase), 1e-4f);
    // Checked before another frame runs: the choice itself hides the panel. The frames below then
    // see the ball gone and must not hide it a second time.
    EXPECT_EQ(hides, 1);
    Frames(3);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(hides, 1) << "nothing more once thrown";
}

// Here the ball is lost through an order and not through a throw, so the panel is hidden by the
// controller's next update, when it finds the role no longer in HasBall.
TEST_F(HumanControllerTest, LosingTheBallHidesThePanel) {
    BuildField();
    Figure f = Human("Fielder", {0, 0, 0});
    FielderRole* role = Field(f);
    BallAtHand(f);
    // One frame for the catch and one for the panel.
    Frames(2);
    ASSERT_EQ(shows, 1);
    characterSignal->RaiseAssignPursuitBall(f.entity, &ball);  // an order takes him out of HasBall
    ASSERT_EQ(role->CurrentState(), FielderState::PursuingBall);
    Frames(1);
    EXPECT_EQ(hides, 1);
    Frames(2);
    EXPECT_EQ(hides, 1);
}

TEST_F(HumanControllerTest, LeavingTheFielderRoleWithTheBallHidesStopsAndIdles) {
    BuildField();
    Figure f = Human("Fielder", {0, 0, 0});
    Field(f);
    BallAtHand(f);
    Frames(2);
    ASSERT_EQ(shows, 1);
    // Puts a moving animation on first, so that the change to Idle on leaving is one the log can
    // show.
    f->ChangeMovementYAnimation(-1.f);
    Frames(1);
    log.Clear();
    // Only the controller is exchanged. The checks below run before the next frame, so the old
    // controller has to clean up during this call.
    f->SetController(CharacterControllerType::CPU);
    EXPECT_EQ(hides, 1);
    EXPECT_FALSE(joystick->activeSelf());
    EXPECT_TRUE(f.agent->isStopped());
    EXPECT_TRUE(log.Contains("Fielder: Cambiando animación a Idle"));
    Frames(2);
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(shows, 1);
}

// ---- subscriptions never outlive the controller -------------------------------------------------

TEST_F(HumanControllerTest, ARestartWhileBattingOrFieldingLeavesNoHandler) {
    BuildField();
    RegisterBases({{BasementPosition::First, {10, 0, 0}}});
    // Together the two figures subscribe to all three signals raised below: the batter to swipes
    // and ball states, the fielder to the base choice.
    Figure batter = Human("Bateador", {0, 0, 0}, true);
    Bat(batter);
    Figure fielder = Human("Fielder", {5, 0, 5});
    Field(fielder);
    BallAtHand(fielder);
    Frames(2);
    ASSERT_EQ(shows, 1);

    engine.NewScene("Match");  // the director's restart loads the scene again
    Frames(1);
    // Clears the counters, so that a toss or throw counted below can only come from a handler that
    // is still registered.
    ball = ScriptedBall{};
    log.Clear();
    touchSignal->RaiseSwipe({0, 1});
    ballStateSignal->RaiseBallStateChanged(&ball, BallState::Waiting);
    basementSignal->RaiseTryThrowBallToBasement(BasementPosition::First);
    EXPECT_EQ(ball.tosses + ball.throws, 0);
    // Catches a handler that writes a line without touching the ball, which the counters would
    // miss.
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(HumanControllerTest, AControllerDroppedWithoutAnExitLeavesTheChannels) {
    BuildField();
    Figure f = MakeFigure("Bateador", {0, 0, 0}, {.markers = true});
    Frames(1);
    // The roles are plain locals declared outside the block, so they outlive the controller that
    // is given pointers to them.
    BatterRole batter({0, 0, 0});
    FielderRole fielder({0, 0, 0});
    {
        auto c = std::make_unique<HumanController>(f.entity);
        // Both roles are entered with no exit between them or after them. The hint check below
        // shows that the batter's subscription is still there after the second entry, so the
        // destructor has to release what both entries added.
        c->OnEnterRole(&batter);
        c->OnEnterRole(&fielder);
        ballStateSignal->RaiseBallStateChanged(&ball, BallState::Waiting);
        ASSERT_TRUE(f.hint->activeSelf()) << "subscribed";
        // Hidden by hand: a leftover handler would show it again, and the last check would see
        // that.
        f.hint->SetActive(false);
    }
    // A handler left behind would run on a freed controller.
    ballStateSignal->RaiseBallStateChanged(&ball, BallState::Waiting);
    touchSignal->RaiseSwipe({0, 1});
    basementSignal->RaiseTryThrowBallToBasement(BasementPosition::First);
    EXPECT_FALSE(f.hint->activeSelf());
}

}  // namespace
}  // namespace figures_test
