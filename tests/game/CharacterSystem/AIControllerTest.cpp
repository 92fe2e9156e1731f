// The computer's controller: the batting timeline with its two delays and strike draws (taken
// from the seeded stream in order), routines that end with the role or the controller, and the
// one throw decision per fielder role: to the lead runner's base, or keep the ball.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Scripts/CharacterSystem/Controllers/AIController.h"
#include "Scripts/CharacterSystem/Roles/BatterRole.h"
#include "Scripts/CharacterSystem/Roles/FielderRole.h"
#include "Scripts/CharacterSystem/Roles/OnBenchRole.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "tests/game/CharacterSystem/FigureScene.h"

namespace figures_test {
namespace {

using Tarrowind::CharacterSystem::Controllers::AIController;
using Tarrowind::CharacterSystem::Roles::BatterRole;
using Tarrowind::CharacterSystem::Roles::FielderRole;
using Tarrowind::CharacterSystem::Roles::FielderState;
using Tarrowind::CharacterSystem::Roles::OnBenchRole;
using engine::Vector2;
using engine::Vector3;

using Bounds = std::pair<float, float>;

// The computer's draws, in the order it makes them.
const Bounds kTossDelay{0.5f, 1.5f}, kStrikeDelay{0.2f, 0.5f}, kStrikeX{-1.f, 1.f}, kStrikeY{-0.5f, 1.f};
// The fielder's single draw: seconds between the catch and the throw decision. A forecast from
// Seed matches the controller's own draw only while these bounds equal the ones the controller
// uses, and the same goes for the batting bounds above.
const Bounds kDecisionDelay{0.3f, 0.8f};

// A computer fielder who has just caught the ball while a runner heads for first.
struct HoldingFielder {
    Figure runner;
    Figure fielder;
};

// Figures, ball, log and random stream are shared by a whole test, so a test that loops over cases
// resets them itself and deactivates its figures at the end of each pass. A draw-count check must
// begin with a seeding that comes after any setup it does not want counted.
class AIControllerTest : public FigureScene {
protected:
    HoldingFielder CatchWithARunnerToFirst();

    void SetUp() override {
        FigureScene::SetUp();
        BuildField();
        stats->catchRadius = 2.f;
    }

    // Seeds the stream and tells the values it will give for draws with these bounds, in order.
    static std::vector<float> Seed(std::uint32_t seed, const std::vector<Bounds>& bounds = {}) {
        // The first seeding is for looking ahead: the values are drawn here with the same bounds
        // the controller will use. The order of the bounds matters, because each draw moves the
        // stream on by one place.
        engine::Random::InitState(seed);
        std::vector<float> values;
        for (const auto& [lo, hi] : bounds) values.push_back(engine::Random::Range(lo, hi));
        // Rewinds the stream, so the controller receives the very values just returned. That holds
        // as long as nothing else draws in between.
        engine::Random::InitState(seed);
        return values;
    }
    // How many draws the stream has given since it was seeded with `seed`; leaves it where it was.
    static std::size_t DrawsSince(std::uint32_t seed) {
        // The next value serves as a marker for the stream's position. Replaying from the seed
        // until the marker turns up gives the count: after four draws the marker is the fifth
        // value, so the loop matches at taken = 4. Draws made with bounds count as one step each,
        // like this one.
        const float next = engine::Random::Value();
        engine::Random::InitState(seed);
        for (std::size_t taken = 0; taken < 64; ++taken) {
            if (engine::Random::Value() == next) {
                engine::Random::InitState(seed);
                // Replays the counted draws, which undoes the marker draw above and lets a test
                // count several times without shifting what the controller draws next.
                for (std::size_t i = 0; i < taken; ++i) engine::Random::Value();
                return taken;
            }
        }
        // Only reached when the marker is not among the first 64 values. The stream is then left
        // where the search stopped, not where it was.
        ADD_FAILURE() << "more draws than expected";
        return 64;
    }
    Figure Cpu(const std::string& name, Vector3 at) {
        Figure f = MakeFigure(name, at);
        // The controller goes in before any role, since a batter role that is entered without one
        // reports an error.
        f->SetController(CharacterControllerType::CPU);
        return f;
    }
    // A batter already on the plate spot: in position at the first frame.
    BatterRole* Bat(Figure& f, std::optional<Vector3> plate = std::nullopt) {
        // Without a plate the figure's own position is used, so the distance left to walk is zero.
        auto role = std::make_unique<BatterRole>(plate.value_or(f.object->transform()->position()));
        // The figure takes ownership in SetRole, so the plain pointer is taken before the move. It
        // must not be used once the role has been replaced and the frame has ended.
        BatterRole* raw = role.get();
        f->SetRole(std::move(role));
        return raw;
    }
    FielderRole* Field(Figure& f) {
        auto role = std::make_unique<FielderRole>(f.object->transform()->position());
        FielderRole* raw = role.get();
        f->SetRole(std::move(role));
        // One frame takes the new role to Waiting on its own spot. Tests that count draws seed
        // after this call, and only then bring the ball to the hand.
        Frames(1);
        EXPECT_EQ(raw->CurrentState(), FielderState::Waiting);
        return raw;
    }
    // Steps until `done`, returning the game time it first held.
    float TimeWhen(const std::function<bool()>& done, int maxFrames = 300) {
        // The condition is tested after a frame, never before the first one, so even something
        // already true costs a frame. The 300 frames are 5 s at 60 frames per second, well beyond
        // the longest delay. A failure returns -1, which also upsets the time differences built on
        // it.
        for (int i = 0; i < maxFrames; ++i) {
            Frames(1);
            if (done()) return engine::Time::time();
        }
        ADD_FAILURE() << "never happened";
        return -1.f;
    }
    // Benched where he stands: the bench role places its figure on the given point, so this
    // changes the role without moving him.
    void BenchIt(Figure& f) { f->SetRole(std::make_unique<OnBenchRole>(f.object->transform()->position())); }
};

// The length of a frame, used as the unit of slack in the timing checks. Frame counts in the tests
// convert the same way: 30 frames are 0.5 s.
constexpr float kFrame = 1.f / 60.f;

// ---- batting ------------------------------------------------------------------------------------

TEST_F(AIControllerTest, TheBattingTimelineFollowsItsFourDrawsInOrder) {
    for (const std::uint32_t seed : {3u, 2024u}) {
        SCOPED_TRACE(seed);
        ball = ScriptedBall{};
        Figure f = Cpu("Bateador", {0, 0, 0});
        // Seeded before the role is given, because the routine starts with the role and makes its
        // first draw as soon as the batter is at the plate.
        const std::vector<float> drawn = Seed(seed, {kTossDelay, kStrikeDelay, kStrikeX, kStrikeY});
        const float tossDelay = drawn[0], strikeDelay = drawn[1];
        // The two aim draws are scaled to length one and lie in the x-y plane. Draws of 0.3 and
        // 0.4, for instance, give (0.6, 0.8, 0).
        const Vector3 direction(engine::Math::Normalized(Vector2(drawn[2], drawn[3])), 0.f);
        BatterRole* batter = Bat(f);
        const float atPlate = TimeWhen([&] { return batter->IsInBatPosition(); });
        const float tossed = TimeWhen([&] { return ball.tosses == 1; });
        // A wait can end only on a frame, so the toss may come late but not early. For a drawn
        // delay of 1 s the accepted span runs from 0.9999 s, allowing for rounding, to about 1.033
        // s.
        EXPECT_GE(tossed - atPlate, tossDelay - 1e-4f);
        EXPECT_LE(tossed - atPlate, tossDelay + 2 * kFrame);
        EXPECT_TRUE(log.Contains("Bateador (AIController) hace el toss."));

        // The ball passes the top of its rise.
        Frames(5);
        EXPECT_EQ(ball.hovers, 0) << "no swing while the ball still rises";
        ball.state = BallState::Tossed;
        const float rose = engine::Time::time();
        const float swung = TimeWhen([&] { return ball.hovers == 1; });
        EXPECT_GE(swung - rose, strikeDelay - 1e-4f);
        // One frame more than the toss is allowed, since the state was changed between frames and
        // the routine has to notice it before its delay can begin. A drawn 0.3 s may therefore
        // take up to 0.35 s.
        EXPECT_LE(swung - rose, strikeDelay + 3 * kFrame);

        // The clip's strike: a unit direction, a full-power swipe.
        f->RaiseOnHitTriggered();
        ASSERT_EQ(ball.hits, 1);
        EXPECT_LT(engine::Math::Distance(ball.hitDirection, direction), 1e-5f) << engine::ToString(ball.hitDirection);
        // Two delays and the two parts of the aim. A fifth draw would shift the stream for
        // whatever draws next.
        EXPECT_EQ(DrawsSince(seed), 4u);
        Frames(30);
        EXPECT_EQ(DrawsSince(seed), 4u) << "the routine has ended";
        // The next pass uses the same scene and ball, so this batter must not go on acting in it.
        f.object->SetActive(false);
    }
}

TEST_F(AIControllerTest, ASeededStreamGivesTheSameTimelineAndAUnitStrike) {
    // The same seed draws the same delays: the toss comes at the same frame.
    std::vector<float> tossTimes;
    for (int run = 0; run < 2; ++run) {
        ball = ScriptedBall{};
        engine::Random::InitState(77);
        Figure f = Cpu("Bateador", {0, 0, 0});
        BatterRole* batter = Bat(f);
        const float atPlate = TimeWhen([&] { return batter->IsInBatPosition(); });
        // Measured from the arrival at the plate, because the game clock runs on from the first
        // pass to the second.
        tossTimes.push_back(TimeWhen([&] { return ball.tosses == 1; }) - atPlate);
        ball.state = BallState::Tossed;
        TimeWhen([&] { return ball.hovers == 1; });
        f->RaiseOnHitTriggered();
        EXPECT_NEAR(engine::Math::Magnitude(ball.hitDirection), 1.f, 1e-5f);
        EXPECT_GE(tossTimes.back(), 0.5f - 1e-4f);
        EXPECT_LE(tossTimes.back(), 1.5f + 2 * kFrame);
        f.object->SetActive(false);
    }
    EXPECT_FLOAT_EQ(tossTimes[0], tossTimes[1]);
}

TEST_F(AIControllerTest, LeavingTheBatterRoleDuringAnyWaitEndsTheRoutine) {
    enum class Leave { BeforeThePlate, DuringTheTossDelay, WaitingForTheRise, DuringTheStrikeDelay };
    struct Case {
        const char* what;
        Leave leave;
        int tosses;
        std::size_t draws;
    };
    // The draw count shows how far the routine got. The toss delay is drawn at the plate and the
    // strike delay at the top of the rise, each when its wait begins. The aim is not drawn in any
    // of these cases, as none gets as far as a swing.
    const Case cases[] = {
        {"before the plate", Leave::BeforeThePlate, 0, 0},
        {"during the toss delay", Leave::DuringTheTossDelay, 0, 1},
        {"waiting for the top of the rise", Leave::WaitingForTheRise, 1, 1},
        {"during the strike delay", Leave::DuringTheStrikeDelay, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ball = ScriptedBall{};
        Figure f = Cpu("Bateador", {0, 0, 0});
        // The test leaves 0.5 s into the toss delay: a seed that draws a longer one.
        constexpr std::uint32_t seed = 5;
        // Stops the test here if the seed no longer gives a long enough delay. The exit comes
        // after 31 frames, about 0.52 s, which must fall inside the wait.
        ASSERT_GT(Seed(seed, {kTossDelay})[0], 0.6f);
        BatterRole* batter = Bat(f, c.leave == Leave::BeforeThePlate ? Vector3(20, 0, 0) : Vector3(0, 0, 0));
        Frames(1);
        if (c.leave != Leave::BeforeThePlate) {
            ASSERT_TRUE(batter->IsInBatPosition());
            Frames(30);  // 0.5 s into the 1.5 s delay
        }
        if (c.leave == Leave::WaitingForTheRise || c.leave == Leave::DuringTheStrikeDelay) {
            TimeWhen([&] { return ball.tosses == 1; });
            Frames(3);
        }
        if (c.leave == Leave::DuringTheStrikeDelay) {
            ball.state = BallState::Tossed;
            // The shortest strike delay is 0.2 s, so 0.1 s falls inside it whatever was drawn.
            Frames(6);  // 0.1 s into the 0.5 s delay
        }
        BenchIt(f);
        // Everything the routine waits for now holds, again and again: nothing comes of it.
        for (int i = 0; i < 180; ++i) {
            // From Waiting, i = 0 keeps Waiting for a frame and i = 1 brings Tossed, which then
            // holds. These are the states in which a toss and a swing are accepted, so the ball
            // would refuse neither. The loop lasts 3 s, longer than both delays together.
            if (ball.state != BallState::Tossed) ball.state = i % 2 ? BallState::Tossed : BallState::Waiting;
            Frames(1);
        }
        EXPECT_EQ(ball.tosses, c.tosses);
        EXPECT_EQ(ball.hovers, 0);
        EXPECT_EQ(DrawsSince(seed), c.draws);
        f.object->SetActive(false);
    }
}

TEST_F(AIControllerTest, AControllerDroppedWhileBattingStopsItsRoutine) {
    Figure f = MakeFigure("Bateador", {0, 0, 0});  // no controller of its own
    constexpr std::uint32_t seed = 9;
    Seed(seed);
    BatterRole* batter = Bat(f);
    {
        // This controller lives only inside these braces and the figure does not know it, so the
        // role has to be handed to it directly. The single draw shows that it is in its toss delay
        // when it is destroyed.
        AIController c(f.entity);
        c.OnEnterRole(batter);
        Frames(1);
        ASSERT_TRUE(batter->IsInBatPosition());
        ASSERT_EQ(DrawsSince(seed), 1u);
    }
    // A routine left running would resume on a freed controller.
    Frames(60);
    EXPECT_EQ(ball.tosses, 0);
    EXPECT_EQ(DrawsSince(seed), 1u);
}

// ---- the throw decision -------------------------------------------------------------------------

TEST_F(AIControllerTest, TheDecisionThrowsToTheLeadRunnersBaseOrKeepsTheBall) {
    const Vector3 second{0, 0, 25};
    RegisterBases({{BasementPosition::First, {18, 0, 18}}, {BasementPosition::Second, second}});
    struct Case {
        const char* what;
        std::uint32_t seed;
        bool runner;
    };
    const Case cases[] = {
        {"lead runner", 1u, true},
        {"lead runner, another delay", 2u, true},
        {"no runner", 3u, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ball = ScriptedBall{};
        log.Clear();
        // Runners registered in the previous pass would otherwise still count, and the case
        // without a runner would find one.
        liveGameStatus->ClearState();
        Figure runner = MakeFigure("Corredor", {10, 0, 10});
        Figure trailing = MakeFigure("Otro", {-10, 0, 0});
        if (c.runner) {
            // The trailing runner is registered first, so picking whoever was added first would
            // choose the wrong man. The lead runner is the one bound for the further base.
            liveGameStatus->AddOrUpdateRunnerTarget(engine::Ref<CharacterEntity>(trailing.entity), BasementPosition::First);
            liveGameStatus->AddOrUpdateRunnerTarget(engine::Ref<CharacterEntity>(runner.entity), BasementPosition::Second);
        }
        Figure f = Cpu("Fielder", {5, 0, 5});
        FielderRole* role = Field(f);
        // Seeded after the role has settled and before the ball can be caught, so the decision
        // delay is the first value taken.
        const float delay = Seed(c.seed, {kDecisionDelay})[0];
        ball.state = BallState::Hit;
        ball.position = f.hand->position();
        const float caught = TimeWhen([&] { return role->CurrentState() == FielderState::HasBall; });
        const float decided = TimeWhen([&] { return log.Contains("IA DECISION"); });
        EXPECT_GE(decided - caught, delay - 1e-4f);
        EXPECT_LE(decided - caught, delay + 3 * kFrame);
        EXPECT_EQ(DrawsSince(c.seed), 1u);
        if (c.runner) {
            EXPECT_TRUE(log.Contains("<color=purple>IA DECISION: Fielder ve a Corredor yendo a Second. ¡Lanzando!</color>"));
            EXPECT_TRUE(log.Contains("Fielder (AIController) lanza a Second"));
            EXPECT_EQ(ball.throws, 1);
            // The throw is aimed from the hand, not from the figure's feet, and only its direction
            // is compared.
            const Vector3 toBase = engine::Math::Normalized(second - f.hand->position());
            EXPECT_LT(engine::Math::Distance(ball.throwDirection, toBase), 1e-4f);
        } else {
            EXPECT_TRUE(log.Contains("<color=purple>IA DECISION: Fielder no ve jugadas claras. Retiene la pelota.</color>"));
            EXPECT_EQ(ball.throws, 0);
            EXPECT_EQ(role->CurrentState(), FielderState::HasBall);
            // A runner who sets off later changes nothing: no second decision in this role.
            liveGameStatus->AddOrUpdateRunnerTarget(engine::Ref<CharacterEntity>(runner.entity), BasementPosition::Second);
            // 1.5 s is longer than the longest decision delay of 0.8 s, so a second decision would
            // have shown by now.
            Frames(90);
            EXPECT_EQ(ball.throws, 0);
            EXPECT_EQ(log.Count("IA DECISION"), 1u);
        }
        for (Figure* g : {&runner, &trailing, &f}) g->object->SetActive(false);
    }
}

TEST_F(AIControllerTest, ASecondCatchInTheSameRoleBringsNoNewDecision) {
    RegisterBases({{BasementPosition::First, {18, 0, 18}}});
    Figure runner = MakeFigure("Corredor", {10, 0, 10});
    liveGameStatus->AddOrUpdateRunnerTarget(engine::Ref<CharacterEntity>(runner.entity), BasementPosition::First);
    Figure f = Cpu("Fielder", {5, 0, 5});
    FielderRole* role = Field(f);
    constexpr std::uint32_t seed = 4;
    Seed(seed);
    ball.state = BallState::Hit;
    ball.position = f.hand->position();
    TimeWhen([&] { return ball.throws == 1; });
    // The throw sends him back to his spot, where the ball comes to his hand again.
    ball.state = BallState::InAir;
    // The hand is read again because the fielder may have moved since the first catch.
    ball.position = f.hand->position();
    TimeWhen([&] { return role->CurrentState() == FielderState::HasBall; });
    Frames(90);
    EXPECT_EQ(ball.throws, 1) << "he keeps the ball";
    EXPECT_EQ(log.Count("IA DECISION"), 1u);
    // The count stays at one, so the second catch did not even start a new delay.
    EXPECT_EQ(DrawsSince(seed), 1u);

    // A new fielder role decides afresh.
    f->SetRole(std::make_unique<FielderRole>(f.object->transform()->position()));
    ball.state = BallState::Hit;
    ball.position = f.hand->position();
    // The runner is still registered, so the fresh decision finds him again and ends in a second
    // throw.
    TimeWhen([&] { return ball.throws == 2; });
    EXPECT_EQ(log.Count("IA DECISION"), 2u);
}

// Returns with the decision delay running. The shortest delay is 0.3 s, or 18 frames, so callers
// that act within a few frames are inside it without choosing a seed.
HoldingFielder AIControllerTest::CatchWithARunnerToFirst() {
    RegisterBases({{BasementPosition::First, {18, 0, 18}}});
    Figure runner = MakeFigure("Corredor", {10, 0, 10});
    liveGameStatus->AddOrUpdateRunnerTarget(engine::Ref<CharacterEntity>(runner.entity), BasementPosition::First);
    Figure f = Cpu("Fielder", {5, 0, 5});
    FielderRole* role = Field(f);
    ball.state = BallState::Hit;
    ball.position = f.hand->position();
    TimeWhen([&] { return role->CurrentState() == FielderState::HasBall; });
    return {runner, f};
}

TEST_F(AIControllerTest, LeavingTheFielderRoleDuringTheDelayDropsTheDecision) {
    const HoldingFielder h = CatchWithARunnerToFirst();
    Figure f = h.fielder;
    // About 0.17 s, still short of the earliest possible decision.
    Frames(10);
    BenchIt(f);
    Frames(90);
    EXPECT_FALSE(log.Contains("IA DECISION"));
    EXPECT_EQ(ball.throws, 0);
}

TEST_F(AIControllerTest, ADecisionAfterTheFielderLostTheBallStillLogsAndTheThrowIsRefused) {
    const HoldingFielder h = CatchWithARunnerToFirst();
    Figure f = h.fielder;
    Frames(2);
    // Being sent to cover a base costs him the ball but not his role, so the delay runs on to the
    // decision.
    characterSignal->RaiseAssignBasementToCover(f.entity, BasementPosition::First, {18, 0, 18});
    Frames(60);
    EXPECT_TRUE(log.Contains("<color=purple>IA DECISION: Fielder ve a Corredor yendo a First. ¡Lanzando!</color>"));
    EXPECT_EQ(ball.throws, 0);
    // This line belongs to a throw that was accepted. The decision's own text does not contain it,
    // so the two can be told apart.
    EXPECT_FALSE(log.Contains("lanza a First"));
}

}  // namespace
}  // namespace figures_test
