/*
 * Puts batter, runner, base and bench roles on figures in a built field and checks how each one
 * starts, acts and hands over to the next. A test gives a figure its role, then either calls the
 * role directly or steps frames, and reads the outcome from the scripted ball's counters, the log,
 * the agent and the animator. The batter tests follow the path from walking to the plate, through
 * toss and swing, to the strike raised by the clip. The runner tests follow an arrival from its
 * signal to the role that comes after it, including a role change made inside the signal.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Scripts/CharacterSystem/Roles/BatterRole.h"
#include "Scripts/CharacterSystem/Roles/OnBaseRole.h"
#include "Scripts/CharacterSystem/Roles/OnBenchRole.h"
#include "Scripts/CharacterSystem/Roles/RunnerRole.h"
#include "engine/core/Math.h"
#include "tests/game/CharacterSystem/FigureScene.h"

namespace figures_test {
namespace {

using Tarrowind::CharacterSystem::Roles::BatterRole;
using Tarrowind::CharacterSystem::Roles::OnBaseRole;
using Tarrowind::CharacterSystem::Roles::OnBenchRole;
using Tarrowind::CharacterSystem::Roles::RunnerRole;

class RolesTest : public FigureScene {
protected:
    void SetUp() override {
        FigureScene::SetUp();
        BuildField();
        // Keeps the point of each ball reset request, so a test can check both how often the
        // batter asked and for which spot.
        ballStateSignal->AddOnRequestBallReset(
            GS::BallStateSignalScriptable::RequestBallResetHandler::Function(this, 0, [this](engine::Vector3 p) {
                resets.push_back(p);
            }));
    }

    BatterRole* MakeBatter(Figure& f, engine::Vector3 plate) {
        auto role = std::make_unique<BatterRole>(plate);
        BatterRole* raw = role.get();
        // The controller must be there before the role is entered, or the role reports an error.
        // It also brings the computer's own batting routine, which acts once the batter is at the
        // plate. Tests that step frames with a batter therefore keep him walking, step just one
        // frame, or bench him first.
        f->SetController(CharacterControllerType::CPU);
        f->SetRole(std::move(role));
        return raw;
    }

    RunnerRole* MakeRunner(Figure& f, BasementPosition base, engine::Vector3 point) {
        auto role = std::make_unique<RunnerRole>();
        // Set while the role is still in hand, so base and point are in place when the figure
        // enters it.
        role->SetTarget(base, point);
        RunnerRole* raw = role.get();
        f->SetRole(std::move(role));
        return raw;
    }

    void OnArrival(std::function<void(CharacterEntity*, BasementPosition)> fn) {
        // Added to the event instead of assigned over it, so handlers that are already there keep
        // being called.
        runnerArrivalSignal->OnRunnerArrived =
            runnerArrivalSignal->OnRunnerArrived + GS::RunnerArrivalSignalScriptable::RunnerArrivedHandler::Function(this, 1, fn);
    }

    std::vector<engine::Vector3> resets;
};

// ---- batter -------------------------------------------------------------------------------------------

TEST_F(RolesTest, ABatterIsInPositionOnlyStrictlyWithinHalfAMetreAndAsksForTheBallOnce) {
    Figure f = MakeFigure("Bateador", {0.5f, 0.f, 0.f}, {.toss = true});
    f.toss->transform()->SetPosition({0.f, 1.f, 0.f});
    BatterRole* batter = MakeBatter(f, {0.f, 0.f, 0.f});
    // The comparison is exact on purpose: the figure stands right on the limit, where 0.5 < 0.5 is
    // false. The role is updated directly, without a frame, so the agent cannot walk closer in the
    // meantime.
    ASSERT_EQ(f.agent->remainingDistance(), 0.5f);
    batter->OnUpdate();
    EXPECT_FALSE(batter->IsInBatPosition());
    EXPECT_TRUE(resets.empty());

    f.agent->Warp({0.49f, 0.f, 0.f});
    // The walk is ordered again after the warp, so the remaining distance is measured from the new
    // spot: 0.49, just under the limit.
    f->MoveTo({0.f, 0.f, 0.f});
    ASSERT_LT(f.agent->remainingDistance(), 0.5f);
    batter->OnUpdate();
    EXPECT_TRUE(batter->IsInBatPosition());
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0], engine::Vector3(0.f, 1.f, 0.f));  // at the toss spot
    Frames(1);
    EXPECT_EQ(f.animator->CurrentStateName(), "HandingBall");
    // The batter is still in position, yet the request is not repeated, as a repeat would put the
    // ball back again.
    batter->OnUpdate();
    EXPECT_EQ(resets.size(), 1u);
}

TEST_F(RolesTest, ABatterWalksToThePlateAndOnlyWaitingTossesAndOnlyTossedSwings) {
    Figure f = MakeFigure("Bateador", {6.f, 0.f, 0.f});
    BatterRole* batter = MakeBatter(f, {0.f, 0.f, 0.f});
    // Entering the role is enough to start the walk; nothing has been updated yet.
    EXPECT_FALSE(f.agent->isStopped());
    EXPECT_LT(engine::Math::Distance(f.agent->destination(), engine::Vector3(0.f, 0.f, 0.f)), 1e-3f);
    const BallState states[] = {BallState::Waiting, BallState::PreTossed, BallState::Tossed, BallState::Hovering,
                                BallState::Hit, BallState::InAir, BallState::HeldByCatcher};
    for (BallState s : states) {
        SCOPED_TRACE(engine::EnumName(s));
        ball = ScriptedBall{};
        ball.state = s;
        log.Clear();
        // Releases the animation held by the previous pass's clip, so this pass's clip can show.
        f->AnimationActionFinished();
        batter->PerformToss();  // not yet at the plate: the ball's state alone decides
        EXPECT_EQ(ball.tosses, s == BallState::Waiting ? 1 : 0);
        EXPECT_EQ(log.Contains("Bateador (AIController) hace el toss."), s == BallState::Waiting);

        // An accepted toss may have changed the ball's state, so it is put back before the swing
        // is tried. In the Waiting pass this gives one toss and no swing.
        ball.state = s;
        batter->PerformHit({0.1f, 0.2f});
        EXPECT_EQ(ball.hovers, s == BallState::Tossed ? 1 : 0);
        Frames(1);
        // Only the two accepted actions have a clip to look for. For the other states the figure's
        // animation is left unchecked.
        const char* expectedState = s == BallState::Tossed ? "HittingBall" : s == BallState::Waiting ? "TossBall" : nullptr;
        if (expectedState) {
            EXPECT_EQ(f.animator->CurrentStateName(), expectedState);
        }
    }
}

TEST_F(RolesTest, TheSwingsEventStrikesWithPowerTimesTheAimAndTheRunnerRoleTakesOverInsideTheHit) {
    // Together with the aim multiplier of 2 checked below, this gives the strike force of 5 * 2 =
    // 10 expected further down.
    stats->battingPower = 5.f;
    ASSERT_FLOAT_EQ(aim->GetForceMultiplier(), 2.f);  // no camera: the crosshair counts as hit dead centre
    Figure f = MakeFigure("Bateador", {20.f, 0.f, 0.f});  // still walking: no hand-over clip in the way
    BatterRole* batter = MakeBatter(f, {0.f, 0.f, 0.f});
    ball.state = BallState::Tossed;
    // The turn manager's reaction to the hit, inside it: the batter becomes a runner. The batter
    // role lives on to the end of the frame, but no longer hears the swing's event: a second one
    // raised at once strikes nothing.
    bool handedOver = false;
    ball.onHit = [&] {
        // If the second event did strike, it would call this handler again from within itself. The
        // guard ends that at once, and the hit count would then show the extra strike.
        if (handedOver) return;
        handedOver = true;
        auto runner = std::make_unique<RunnerRole>();
        runner->SetTarget(BasementPosition::First, {25.f, 0.f, 25.f});
        f->SetRole(std::move(runner));
        // Hovering is the state a swing leaves for its strike. Restoring it makes sure that the
        // second event is ignored because the batter role no longer listens, not because the ball
        // refuses.
        ball.state = BallState::Hovering;
        f->RaiseOnHitTriggered();
        ball.state = BallState::Hit;
    };
    batter->PerformHit({0.2828f, 0.2828f});
    EXPECT_EQ(ball.state, BallState::Hovering);
    EXPECT_EQ(ball.hits, 0);  // the strike waits for the clip's "RaiseOnHitTriggered" at 0.15 s
    // At 60 frames per second the clip's event is due after about 9 frames, so 30 leave ample
    // room.
    ASSERT_TRUE(engine.StepUntil([&] { return ball.hits > 0; }, 30));
    EXPECT_EQ(ball.hits, 1);
    EXPECT_EQ(ball.hitter, f.entity);
    // The aim is passed on as given, with z = 0. Its length is about 0.4, so it has not been
    // scaled to a unit direction.
    EXPECT_EQ(ball.hitDirection, engine::Vector3(0.2828f, 0.2828f, 0.f));
    EXPECT_FLOAT_EQ(ball.hitForce, 10.f);
    EXPECT_NE(dynamic_cast<RunnerRole*>(f->CurrentRole()), nullptr);
    // Left mid-swing (its end event is 0.25 s away) unlocked: the runner shows his run at once.
    Frames(1);
    // Finding the text at position 0 means the name starts with it, which accepts both the upward
    // and the downward run.
    EXPECT_EQ(f.animator->CurrentStateName().rfind("Running", 0), 0u) << f.animator->CurrentStateName();
    ball.state = BallState::Hovering;
    f->RaiseOnHitTriggered();
    EXPECT_EQ(ball.hits, 1);
}

TEST_F(RolesTest, ARejectedSwingKeepsTheLastDirectionAndALateSwingEventDoesNothing) {
    Figure f = MakeFigure("Bateador", {0.f, 0.f, 0.f});
    BatterRole* batter = MakeBatter(f, {0.f, 0.f, 0.f});
    ball.state = BallState::Tossed;
    batter->PerformHit({0.5f, 0.5f});
    // The refused call must leave the stored aim untouched, or the strike below would go to (-1,
    // 0).
    batter->PerformHit({-1.f, 0.f});  // the ball hovers already: ignored
    f->RaiseOnHitTriggered();
    ASSERT_EQ(ball.hits, 1);
    EXPECT_EQ(ball.hitDirection, engine::Vector3(0.5f, 0.5f, 0.f));
    f->SetRole(std::make_unique<OnBenchRole>(engine::Vector3(-5.f, 0.f, 5.f)));  // its swing clip ends here

    Figure g = MakeFigure("Otro", {20.f, 0.f, 0.f});
    BatterRole* second = MakeBatter(g, {0.f, 0.f, 0.f});
    ball.state = BallState::Tossed;
    second->PerformHit({0.5f, 0.5f});
    g->SetRole(std::make_unique<OnBenchRole>(engine::Vector3(-5.f, 0.f, -5.f)));  // left before the strike
    Frames(1);
    EXPECT_EQ(g.animator->CurrentStateName(), "Idle");  // the swing clip is over, unlocked
    // Half a second, well past the 0.15 s at which the clip would have struck.
    Frames(30);
    EXPECT_EQ(ball.hits, 1);
    // The swing put the ball into Hovering before the batter left. Since no strike followed, it
    // stays there.
    EXPECT_EQ(ball.state, BallState::Hovering);
}

TEST_F(RolesTest, ABatterWithoutAControllerReportsItInsteadOfFailing) {
    Figure f = MakeFigure("Bateador", {5.f, 0.f, 0.f});
    log.Clear();
    // Given directly and not through MakeBatter, which would supply a controller.
    f->SetRole(std::make_unique<BatterRole>(engine::Vector3(0.f)));
    Frames(3);
    EXPECT_EQ(log.Texts(engine::LogLevel::Error).size(), 1u);  // once per entry, not every frame
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Bateador: BatterRole sin controlador"));
    ball.state = BallState::Waiting;
    static_cast<BatterRole*>(f->CurrentRole())->PerformToss();
    // The toss goes through without a controller and adds a second error to the one from entering
    // the role.
    EXPECT_EQ(ball.tosses, 1);
    EXPECT_EQ(log.Texts(engine::LogLevel::Error).size(), 2u);
}

// ---- runner, base, bench ------------------------------------------------------------------------------

TEST_F(RolesTest, ARunnerAnnouncesHisArrivalFirstThenTakesTheBaseAndStands) {
    Figure f = MakeFigure("Corredor", {0.f, 0.f, 0.f});
    f->SetController(CharacterControllerType::CPU);
    std::vector<std::pair<CharacterEntity*, BasementPosition>> heard;
    std::size_t linesAtRaise = 0;
    OnArrival([&](CharacterEntity* c, BasementPosition b) {
        heard.push_back({c, b});
        // Marks how long the log was at the moment of arrival. Comparing only the later lines
        // proves the order: had the base role been taken before the signal, its lines would fall
        // before the mark and be missing.
        linesAtRaise = log.Lines().size();
    });
    MakeRunner(f, BasementPosition::First, {3.f, 0.f, 0.f});
    Frames(120);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, f.entity);
    EXPECT_EQ(heard[0].second, BasementPosition::First);
    const std::vector<std::string> texts = log.Texts();
    const std::vector<std::string> after(texts.begin() + static_cast<std::ptrdiff_t>(linesAtRaise), texts.end());
    const std::vector<std::string> expected = {"El corredor Corredor tiene que ir a la base First",
                                               "Se ejecuto un nuevo OnBaseRole hacia First",
                                               "Corredor (CPU) ha cambiado al rol: OnBaseRole"};
    std::vector<std::string> roleLines;
    for (const std::string& line : after)
        if (line.find("Corredor:") == std::string::npos) roleLines.push_back(line);  // animation lines aside
    EXPECT_EQ(roleLines, expected);
    EXPECT_NE(dynamic_cast<OnBaseRole*>(f->CurrentRole()), nullptr);
    EXPECT_TRUE(f.agent->isStopped());
}

TEST_F(RolesTest, ARunnerScoringIsBenchedInsideHisOwnArrivalAndStandsStillAtTheBench) {
    const engine::Vector3 bench{-10.f, 0.f, -10.f};
    Figure f = MakeFigure("Corredor", {0.f, 0.f, 0.f});
    f->SetController(CharacterControllerType::CPU);
    int raises = 0;
    // The turn manager counts the run and benches the runner while the runner role is still running.
    OnArrival([&](CharacterEntity* c, BasementPosition) {
        ++raises;
        // Replaces the role while its own update is still on the stack. When the signal returns,
        // the runner must not go on to take a base, or it would overwrite the bench role.
        c->SetRole(std::make_unique<OnBenchRole>(bench));
    });
    MakeRunner(f, BasementPosition::Home, {0.2f, 0.f, 0.f});
    // Cleared after the runner is set up, so the lines checked below come from the arrival frame.
    log.Clear();
    Frames(1);
    EXPECT_EQ(raises, 1);
    EXPECT_NE(dynamic_cast<OnBenchRole*>(f->CurrentRole()), nullptr);
    // A figure benched from a base role has its agent running again, as the last test shows. One
    // benched inside his own arrival ends up stopped.
    EXPECT_TRUE(f.agent->isStopped());
    EXPECT_EQ(f.object->transform()->position(), bench);
    EXPECT_TRUE(log.Contains("El corredor Corredor tiene que ir a la base Home"));
    EXPECT_FALSE(log.Contains("OnBaseRole"));
    Frames(30);
    EXPECT_EQ(raises, 1);
}

TEST_F(RolesTest, ARunnerArrivesOnceEvenWhenMovedAwayAndWithoutAChannelStillTakesHisBase) {
    Figure f = MakeFigure("Corredor", {0.f, 0.f, 0.f});
    int raises = 0;
    OnArrival([&](CharacterEntity*, BasementPosition) { ++raises; });
    MakeRunner(f, BasementPosition::Home, {0.2f, 0.f, 0.f});
    Frames(1);
    ASSERT_EQ(raises, 1);
    // Far from the target again, so a role that only compared distances could run back and arrive
    // a second time.
    f.object->transform()->SetPosition({8.f, 0.f, 8.f});
    Frames(10);
    EXPECT_EQ(raises, 1);
    // Reaching home does not lead to a base role. With no one changing his role in the signal, he
    // simply remains a runner.
    EXPECT_NE(dynamic_cast<RunnerRole*>(f->CurrentRole()), nullptr);

    Figure g = MakeFigure("Suelto", {0.f, 0.f, 0.f});
    // Removes the channel from this figure alone, before the role is given. The arrival then goes
    // unannounced, so the count below stays at one, but the base is still taken.
    Set(*g.entity, "runnerArrivalSignal", static_cast<GS::RunnerArrivalSignalScriptable*>(nullptr));
    MakeRunner(g, BasementPosition::Second, {0.3f, 0.f, 0.f});
    Frames(1);
    EXPECT_EQ(raises, 1);
    EXPECT_NE(dynamic_cast<OnBaseRole*>(g->CurrentRole()), nullptr);
    EXPECT_TRUE(g.agent->isStopped());
}

TEST_F(RolesTest, BaseAndBenchRolesStopOrSendTheFigureAndReleaseTheAgentOnExit) {
    Figure f = MakeFigure("Fig", {0.f, 0.f, 0.f});
    // Set before the role is entered, because the entry hands this speed to the agent.
    stats->runningToBaseSpeed = 7.f;
    f->SetRole(std::make_unique<OnBaseRole>(BasementPosition::Third));
    EXPECT_TRUE(f.agent->isStopped());
    EXPECT_EQ(f.agent->speed(), 7.f);

    const engine::Vector3 bench{-12.f, 0.f, 4.f};
    f->SetRole(std::make_unique<OnBenchRole>(bench));  // the base role's exit releases the agent
    // He is on the bench at once, before any frame, so he is placed there and does not walk.
    EXPECT_EQ(f.object->transform()->position(), bench);
    EXPECT_FALSE(f.agent->isStopped());
    EXPECT_LT(engine::Math::Distance(f.agent->destination(), bench), 1e-3f);
    // The agent is free to move but its destination is the bench itself, so it should not drift
    // from the spot.
    Frames(5);
    EXPECT_LT(engine::Math::Distance(f.object->transform()->position(), bench), 0.01f);
}

}  // namespace
}  // namespace figures_test
