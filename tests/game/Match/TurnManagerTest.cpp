// The turn manager: the play rules (strikes, fly-outs, outs at a base, runs, the end of a play,
// the next batter) and the defence assigned after each strike.
#include <fmt/format.h>

#include "tests/game/Match/MatchRig.h"

namespace match_test {
namespace {

using CS::Controllers::HumanController;
using CS::Roles::BatterRole;
using CS::Roles::OnBenchRole;
using CS::Roles::RunnerRole;

// Half-inning counts as the director hears them.
struct Counts {
    // Each entry holds the raised value and the other count as read inside the handler, so the
    // strings show both the order of the two events and what was already updated when each one
    // fired.
    std::vector<std::string> events;
    int threeOuts = 0;
};

// Plays are driven by hand: Strike, then arrivals, catches and base results in whatever order a
// test needs. Team A bats with six players and team B stands on kSpots.
class PlayRulesTest : public MatchRig {
protected:
    void SetUp() override {
        MatchRig::SetUp();
        // Runners and batters stand still: every arrival is one the test raises.
        stats->runningToBaseSpeed = 0.f;
        BuildField(kSpots);
        a = MakeTeam("A", 6);
        b = MakeTeam("B", static_cast<int>(kSpots.size()), kSpots);
        MakeManagers(a, b);
        Enable();
        // The handlers are added before the teams are initialized and the half starts, so they
        // also hear the opening events. SetUp therefore empties the list at its end, and each test
        // begins with no events.
        turns->AddOnScored(engine::Handler<int>::Function(&counts, 1, [this](int n) {
            counts.events.push_back(fmt::format("scored {} (outs {})", n, turns->CurrentOuts()));
        }));
        turns->AddOnOut(engine::Handler<int>::Function(&counts, 2, [this](int n) {
            counts.events.push_back(fmt::format("out {} (score {})", n, turns->CurrentScore()));
        }));
        turns->AddOnThreeOuts(engine::Handler<>::Function(&counts, 3, [this] { ++counts.threeOuts; }));
        teams->Initialize(teamA, teamB);
        turns->StartNewHalfInning();
        counts.events.clear();
    }
    // Counts from 1 to match the players' names, so A(1) is the roster's entry 0. There is no
    // range check: n must lie between 1 and 6.
    CharacterEntity* A(int n) const { return a[static_cast<std::size_t>(n - 1)].get(); }
    CharacterEntity* Up() const { return CurrentBatter(a); }
    // A play with one out at first, ended by the catch at the base; then the next batter.
    void OutPlay() {
        // Fetched once before the strike, because the strike turns the batter into a runner and
        // the out below must name the same player.
        CharacterEntity* batter = Up();
        Strike(batter);
        Catch(true);
        Result(PlayResultType::OutAtBase, batter);
        // Just longer than the 1.5 s wait for the next batter, so Up() is valid again when the
        // helper returns, unless this was the third out or other runners are still on their way.
        RunSeconds(1.6);
    }
    // The batter reaches first and every runner his next base; then the next batter.
    void Single() {
        Strike(Up());
        // Walks a copy of the list, since the arrivals raised in the loop may change the live one.
        for (const auto& r : std::vector<GS::RunnerState>(liveGameStatus->GetRunnerTargets()))
            Arrive(r.runner.get(), r.targetBase);
        // The play needs both conditions to end: every runner has arrived and the ball is
        // controlled. Passing true means a catch that is no fly-out, so the outs stay as they are.
        Catch(true);
        RunSeconds(1.6);
    }
    // Keeps the live order, which the strike tests compare. An entry without a runner becomes "-",
    // so it fails the comparison instead of being dereferenced.
    std::vector<std::pair<std::string, BasementPosition>> LiveList() const {
        std::vector<std::pair<std::string, BasementPosition>> out;
        for (const auto& r : liveGameStatus->GetRunnerTargets()) out.emplace_back(r.runner ? r.runner->name() : "-", r.targetBase);
        return out;
    }

    // The number of spots also sets the size of team B, one fielder to each.
    static inline const std::vector<Vector3> kSpots = {{4.f, 0.f, 12.f}, {12.f, 0.f, 16.f}, {2.f, 0.f, 25.f},
                                                       {-12.f, 0.f, 16.f}, {0.f, 0.f, 40.f}};
    Roster a, b;
    Counts counts;
};

TEST_F(PlayRulesTest, ANewHalfInningRaisesBothCountsAtZeroAndCallsTheFirstBatter) {
    // Both already 0 here, and raised all the same; both are 0 when the first handler runs.
    turns->StartNewHalfInning();
    EXPECT_EQ(counts.events, (std::vector<std::string>{"scored 0 (outs 0)", "out 0 (score 0)"}));
    EXPECT_TRUE(Has<BatterRole>(A(1)));

    // A1 reaches first, second and third on the first three plays and home on the fourth, which
    // gives the one run. A5 is then the batter who is put out.
    for (int i = 0; i < 4; ++i) Single();  // A1 scores
    OutPlay();
    ASSERT_EQ(turns->CurrentScore(), 1);
    ASSERT_EQ(turns->CurrentOuts(), 1);
    counts.events.clear();
    // The last strike sent A2, A3 and A4 on and their arrivals were never raised, so the new half
    // has unfinished runners to clear as well as a score and an out.
    turns->StartNewHalfInning();
    // The score is raised first, yet its handler already reads 0 outs. Were the outs reset only
    // after that event, the first entry would read "scored 0 (outs 1)".
    EXPECT_EQ(counts.events, (std::vector<std::string>{"scored 0 (outs 0)", "out 0 (score 0)"}));
    EXPECT_TRUE(turns->RunnersOnBase().empty());
    EXPECT_TRUE(liveGameStatus->GetRunnerTargets().empty());
}

// One row for StrikeTest: the setup as a number of singles, and the expected runner list in exact
// order, lead runner first and batter last.
struct StrikeCase {
    const char* name;
    int singles;  // plays before the strike, each putting the batter on first and moving everyone up
    std::vector<std::pair<std::string, BasementPosition>> live;
};

class StrikeTest : public PlayRulesTest, public testing::WithParamInterface<StrikeCase> {};

TEST_P(StrikeTest, EveryRunnerMovesUpOneBaseLeadRunnerFirstThenTheBatter) {
    const StrikeCase& c = GetParam();
    // After n singles A1 stands on base n and A(n+1) is up. This holds for n up to 3; a fourth
    // single would bring A1 home and leave only three on base.
    for (int i = 0; i < c.singles; ++i) Single();
    ASSERT_EQ(turns->RunnersOnBase().size(), static_cast<std::size_t>(c.singles));
    CharacterEntity* batter = Up();
    ASSERT_EQ(batter, A(c.singles + 1));
    Strike(batter);
    EXPECT_EQ(LiveList(), c.live);
    // The batter counts as a runner from the moment of the strike, hence the extra one.
    EXPECT_EQ(turns->RunnersInMotion(), c.singles + 1);
    // Everyone on a base is forced to run, so the bases are empty until arrivals fill them again.
    EXPECT_TRUE(turns->RunnersOnBase().empty());
    EXPECT_FALSE(turns->IsPlayOver());
    // Each runs towards his target base's point.
    for (const auto& [runner, base] : c.live) {
        const CharacterEntity* f = nullptr;
        for (const auto& x : a)
            if (x->name() == runner) f = x.get();
        ASSERT_TRUE(Has<RunnerRole>(f)) << runner;
        // Runner speed is 0 in this fixture, so the path's destination is compared and not the
        // runner's position, which never changes.
        EXPECT_LT(engine::Math::Distance(f->PathAgent()->destination(), fieldLayout->GetBasePosition(base)), 0.1f) << runner;
    }
}

// In the Loaded row three singles leave A1 on third, A2 on second and A3 on first. The strike by
// A4 then shifts each by one base, so A1 heads home and A4 takes first.
INSTANTIATE_TEST_SUITE_P(
    Runners, StrikeTest,
    testing::Values(StrikeCase{"None", 0, {{"A1", BasementPosition::First}}},
                    StrikeCase{"OnFirst", 1, {{"A1", BasementPosition::Second}, {"A2", BasementPosition::First}}},
                    StrikeCase{"Loaded", 3,
                               {{"A1", BasementPosition::Home},
                                {"A2", BasementPosition::Third},
                                {"A3", BasementPosition::Second},
                                {"A4", BasementPosition::First}}}),
    [](const testing::TestParamInfo<StrikeCase>& i) { return std::string(i.param.name); });

TEST_F(PlayRulesTest, AFlyOutBenchesTheBatterAndCallsTheNextOneAtOnceWhileRunnersRunOn) {
    // Leaves A1 on third, A2 on second and A3 on first, so the strike by A4 sends them home, to
    // third and to second.
    for (int i = 0; i < 3; ++i) Single();  // A1 on third
    counts.events.clear();
    Strike(A(4));
    Catch(false);
    EXPECT_EQ(turns->CurrentOuts(), 1);
    EXPECT_TRUE(log.Contains("<color=red>¡FLYOUT! Bateador A4 está fuera. Outs: 1/3</color>"));
    EXPECT_TRUE(Has<OnBenchRole>(A(4)));
    EXPECT_TRUE(turns->IsPlayOver());
    // The live list, which says who can be put out at a base, is emptied at once, while the
    // runners keep their roles and their later arrivals still count.
    EXPECT_TRUE(liveGameStatus->GetRunnerTargets().empty()) << "no one can be put out at a base any more";
    // No time passes between the catch and this check, so the fly-out skips the 1.5 s wait that
    // follows other plays.
    EXPECT_TRUE(Has<BatterRole>(A(5))) << "called inside the catch";
    EXPECT_TRUE(Has<RunnerRole>(A(1)));
    // The runner sent home still scores; the others take their bases.
    Arrive(A(1), BasementPosition::Home);
    Arrive(A(2), BasementPosition::Third);
    EXPECT_EQ(turns->CurrentScore(), 1);
    EXPECT_TRUE(Has<OnBenchRole>(A(1)));
    EXPECT_EQ(turns->RunnersOnBase().at(BasementPosition::Third).get(), A(2));
    // The out is raised when the score is still 0, and the run comes later with that out already
    // counted. The arrival of A2 on third raises neither event.
    EXPECT_EQ(counts.events, (std::vector<std::string>{"out 1 (score 0)", "scored 1 (outs 1)"}));
}

TEST_F(PlayRulesTest, AFlyOutAsTheThirdOutEndsTheHalfWithoutANextBatter) {
    // Nobody is on base, so each of these plays ends with its out and brings up the next batter:
    // A1, then A2, which leaves A3 to hit the fly.
    OutPlay();
    OutPlay();
    ASSERT_EQ(turns->CurrentOuts(), 2);
    ASSERT_EQ(Up(), A(3));
    Strike(A(3));
    Catch(false);
    EXPECT_EQ(turns->CurrentOuts(), 3);
    EXPECT_EQ(counts.threeOuts, 1);
    // Longer than the 1.5 s wait, so a next batter scheduled by mistake would have appeared by
    // now.
    RunSeconds(2.0);
    EXPECT_EQ(Up(), nullptr);
}

TEST_F(PlayRulesTest, AFlyCaughtAfterTheBatterReachedFirstIsAnOutWithoutABatterToBench) {
    Strike(A(1));
    // On arrival the batter becomes a runner on base. The catch below then finds no batter, which
    // is why it logs an error yet still counts the out.
    Arrive(A(1), BasementPosition::First);
    EXPECT_FALSE(turns->IsPlayOver()) << "the ball is not controlled yet";
    Catch(false);
    EXPECT_EQ(turns->CurrentOuts(), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "FLYOUT: No se pudo identificar al bateador para sacarlo del juego."));
    EXPECT_FALSE(Has<OnBenchRole>(A(1))) << "nobody is benched";
    EXPECT_EQ(turns->RunnersOnBase().at(BasementPosition::First).get(), A(1)) << "he stays on first";
    // The next batter is called at once here too, although nobody was benched.
    EXPECT_EQ(Up(), A(2));
}

TEST_F(PlayRulesTest, ACatchBetweenPlaysCountsNothing) {
    OutPlay();
    ASSERT_TRUE(turns->IsPlayOver());
    counts.events.clear();
    // Both kinds of catch are tried, since the one on the fly would otherwise add an out and the
    // other could end a play again.
    Catch(false);  // a throw caught on the fly after the play
    Catch(true);
    EXPECT_EQ(turns->CurrentOuts(), 1);
    EXPECT_TRUE(counts.events.empty());
    EXPECT_FALSE(log.Contains("FLYOUT"));
}

TEST_F(PlayRulesTest, TheNextBatterComesOneAndAHalfSecondsAfterThePlayEnds) {
    Strike(A(1));
    Arrive(A(1), BasementPosition::First);
    // This second passes before the ball is caught. If the wait were counted from the arrival, the
    // next batter would come 0.5 s after the catch and the check at 1.4 s would fail.
    RunSeconds(1.0);
    EXPECT_FALSE(turns->IsPlayOver()) << "every runner has arrived but the ball is loose";
    Catch(true);
    EXPECT_TRUE(turns->IsPlayOver());
    RunSeconds(1.4);
    EXPECT_EQ(Up(), nullptr);
    // Brings the time since the catch to 1.55 s, just past the 1.5 s wait.
    RunSeconds(0.15);
    EXPECT_EQ(Up(), A(2));
    EXPECT_EQ(turns->CurrentOuts(), 0);
}

TEST_F(PlayRulesTest, AnOutAtABaseAsTheThirdOutEndsThePlayWithARunnerStillRunning) {
    OutPlay();
    OutPlay();
    Single();  // A3 on first
    Strike(A(4));
    Catch(true);
    // A3 is put out on his forced run to second. A4 has not arrived, so with fewer than two
    // earlier outs the play would go on; the third out ends it regardless of who is still moving.
    Result(PlayResultType::OutAtBase, A(3));
    EXPECT_EQ(turns->CurrentOuts(), 3);
    EXPECT_EQ(counts.threeOuts, 1);
    EXPECT_TRUE(turns->IsPlayOver());
    EXPECT_TRUE(Has<RunnerRole>(A(4))) << "still running";
    EXPECT_TRUE(Has<OnBenchRole>(A(3)));
    RunSeconds(2.0);
    EXPECT_EQ(Up(), nullptr);
}

TEST_F(PlayRulesTest, SafeAndOutByCatchResultsOnlyTestTheEndOfThePlay) {
    Strike(A(1));
    // The ball is controlled first, so the only thing left to end the play is the arrival of A1.
    // Neither result may count an out or take him off the list of runners.
    Catch(true);
    Result(PlayResultType::OutByCatch, A(1));
    Result(PlayResultType::Safe, A(1));
    EXPECT_EQ(turns->CurrentOuts(), 0);
    EXPECT_FALSE(turns->IsPlayOver());
    Arrive(A(1), BasementPosition::First);
    EXPECT_TRUE(turns->IsPlayOver());
}

TEST_F(PlayRulesTest, ABallResetClearsTheRunnersInMotionAndTheCatch) {
    Strike(A(1));
    Catch(true);
    // The reset drops A1 as a runner in motion without an arrival, and drops the catch with him.
    ballStateSignal->RaiseRequestBallReset(Vector3(0.f, 1.f, 0.5f));
    EXPECT_EQ(turns->RunnersInMotion(), 0);
    EXPECT_FALSE(turns->IsBallControlled());
    EXPECT_FALSE(turns->IsPlayOver()) << "the reset leaves the play flag alone";
    // The defence starts again from its spots under the computer.
    for (const auto& f : b) {
        EXPECT_TRUE(ControlledBy<CS::Controllers::AIController>(f.get()));
        // The cast checks nothing at run time, so it relies on every B player still holding a
        // fielder role after the reset.
        EXPECT_EQ(static_cast<CS::Roles::FielderRole*>(f->CurrentRole())->CurrentState(),
                  CS::Roles::FielderState::Positioning);
    }
}

// The arrival list is public and written back by hand: disabling and unloading must leave it as
// the channel was made, holding only the empty handler.
TEST_F(PlayRulesTest, DisabledOrUnloadedPlayRulesLeaveOnlyTheEmptyArrivalHandler) {
    auto onlyTheEmptyHandler = [&] {
        const auto& handlers = runnerArrivalSignal->OnRunnerArrived.Handlers();
        return handlers.size() == 1 && handlers[0].IsEmpty();
    };
    // One entry is the empty handler the channel starts with, the other belongs to the turn
    // manager.
    ASSERT_EQ(runnerArrivalSignal->OnRunnerArrived.Count(), 2u);
    // Two rounds, because a handler left behind or added twice would show up as a growing count
    // the second time.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        turns->SetEnabled(false);
        EXPECT_TRUE(onlyTheEmptyHandler());
        Arrive(A(1), BasementPosition::Home);
        EXPECT_EQ(turns->CurrentScore(), 0) << "a disabled referee counts nothing";
        turns->SetEnabled(true);
        EXPECT_EQ(runnerArrivalSignal->OnRunnerArrived.Count(), 2u) << "enabled again: one handler, not two";
    }
    // An arrival at home scores without any strike before it. Exactly 1 shows that a single
    // handler heard it; a duplicate would have made it 2.
    Arrive(A(1), BasementPosition::Home);
    EXPECT_EQ(turns->CurrentScore(), 1);

    engine.NewScene("Next");
    Frames(1);
    EXPECT_TRUE(onlyTheEmptyHandler());
}

// ---- the defence --------------------------------------------------------------------------------

std::vector<std::string> Describe(const OrderLog& log) {
    std::vector<std::string> out;
    // Turns orders into short phrases in the order given, such as "B1 pursues" or "B2 covers
    // First". The base of a pursuit order is left out.
    for (const auto& o : log.orders)
        out.push_back(o.pursuit ? o.fielder + " pursues" : o.fielder + " covers " + engine::EnumName(o.base));
    return out;
}

// One row for DefenceTest: the first so many spots of kAround are manned, and the orders must come
// out in exactly this sequence.
struct DefenceCase {
    const char* name;
    int fielders;
    std::vector<std::string> orders;
};

// Tests call Build once, then StrikeAt, then let frames run, because the defence is assigned only
// after a wait of 0.2 s. No batting order is kept: every strike is made by the first A player.
class DefenceTest : public MatchRig, public testing::WithParamInterface<DefenceCase> {
protected:
    // Fielder i stands on spot i; the ball is struck towards the first.
    void Build(std::vector<Vector3> at, ControllerType fielding = ControllerType::CPU) {
        // Set before the managers are made and the teams initialized, so that they start with the
        // right kind of control for the fielding side.
        teamB->ControllerType = fielding;
        BuildField(at);
        a = MakeTeam("A", 5);
        b = MakeTeam("B", static_cast<int>(at.size()), at);
        MakeManagers(a, b);
        Enable();
        teams->Initialize(teamA, teamB);
        Frames(2);
        // Messages from the setup are dropped, so the log checks see only what the strike causes.
        log.Clear();
    }
    void StrikeAt(Vector3 ballPosition) {
        ball.position = ballPosition;
        Strike(a[0].get());
    }
    // Frames until the first order, then one more: the covers come at the end of the same frame.
    int FramesToFirstOrder() {
        int frames = 0;
        // The limit of 60 frames keeps a defence that gives no orders from looping forever. The
        // result is then 60, and the caller's checks fail.
        while (orders.orders.empty() && frames < 60) {
            Frames(1);
            ++frames;
        }
        return frames;
    }
    // B1 stands nearest the usual strike point, B2 to B4 nearest first, second and third, and the
    // last two far out. A case with fewer fielders takes the front of the list, so it loses the
    // back-up before the covers.
    static inline const std::vector<Vector3> kAround = {{3.f, 0.f, 12.f},   {13.f, 0.f, 12.f}, {1.f, 0.f, 26.f},
                                                        {-12.f, 0.f, 12.f}, {20.f, 0.f, 40.f}, {-20.f, 0.f, 40.f}};
    Roster a, b;
};

TEST_P(DefenceTest, OnePursuerThreeCoversAndAHomeBackUp) {
    const DefenceCase& c = GetParam();
    Build(std::vector<Vector3>(kAround.begin(), kAround.begin() + c.fielders));
    StrikeAt({0.f, 1.f, 10.f});
    // With nobody to send, the routine gives no orders and logs nothing, not even the line about
    // who controls the team.
    if (c.fielders == 0) {
        Frames(30);
        EXPECT_TRUE(orders.orders.empty());
        EXPECT_TRUE(LinesWith({"DEFENSE AI", "Equipo defensor", "control humano"}).empty());
        EXPECT_TRUE(turns->IsDefenseRoutinePending()) << "a routine that ends on an empty roster keeps its handle";
        return;
    }
    // The wait of 0.2 s is 12 frames at 60 per second; two more are allowed for rounding and for
    // the frame in which the routine starts.
    const int frames = FramesToFirstOrder();
    EXPECT_GE(frames, 12) << "0.2 s after the strike";
    EXPECT_LE(frames, 14);
    EXPECT_EQ(Describe(orders), c.orders) << "pursuer and covers in the same frame";
    Frames(30);
    // Unchanged after 30 more frames, so the defence is assigned once per strike and not again
    // while the ball is loose.
    EXPECT_EQ(Describe(orders), c.orders);
    EXPECT_FALSE(turns->IsDefenseRoutinePending());
    EXPECT_TRUE(log.Contains("<color=orange>Equipo defensor es CPU. No se asignará control humano.</color>"));
    EXPECT_TRUE(log.Contains("<color=cyan>DEFENSE AI: B1 (CPU) perseguirá la pelota.</color>"));
    EXPECT_TRUE(log.Contains("<color=cyan>DEFENSE AI: B2 cubrirá First.</color>"));
    EXPECT_EQ(log.Contains("<color=#9400D3>DEFENSE AI: B5 cubrirá HOME como respaldo.</color>"), c.fielders >= 5);
}

// Roles are filled in the order pursuer, First, Second, Third, Home. Two fielders therefore leave
// second and third open, and a sixth gets no order.
INSTANTIATE_TEST_SUITE_P(
    Rosters, DefenceTest,
    testing::Values(DefenceCase{"Empty", 0, {}},
                    DefenceCase{"Two", 2, {"B1 pursues", "B2 covers First"}},
                    DefenceCase{"Four", 4, {"B1 pursues", "B2 covers First", "B3 covers Second", "B4 covers Third"}},
                    DefenceCase{"Five", 5,
                                {"B1 pursues", "B2 covers First", "B3 covers Second", "B4 covers Third", "B5 covers Home"}},
                    DefenceCase{"Six", 6,
                                {"B1 pursues", "B2 covers First", "B3 covers Second", "B4 covers Third", "B5 covers Home"}}),
    [](const testing::TestParamInfo<DefenceCase>& i) { return std::string(i.param.name); });

TEST_F(DefenceTest, TiesGoToTheEarlierDefender) {
    Build({{-3.f, 0.f, 10.f}, {3.f, 0.f, 10.f}, {0.f, 0.f, 40.f}});
    // The ball lies on the ground midway between B1 and B2, exactly 3 from each, so only their
    // place in the list can decide.
    StrikeAt({0.f, 0.f, 10.f});
    FramesToFirstOrder();
    EXPECT_EQ(Describe(orders).front(), "B1 pursues");
}

TEST_F(DefenceTest, TheDefenderNearestTwoBasesCoversFirstAndTheNextNearestTakesSecond) {
    // B2 is as near First as Second; B3 is the nearest of the others to Second.
    Build({{0.f, 0.f, 5.f}, {7.f, 0.f, 21.f}, {-12.f, 0.f, 34.f}, {-25.f, 0.f, 10.f}});
    StrikeAt({0.f, 1.f, 6.f});
    FramesToFirstOrder();
    // Bases are filled one after another, each by the nearest defender still free. B2 is used up
    // by First, so Second falls to B3 although B2 is nearer to it.
    EXPECT_EQ(Describe(orders), (std::vector<std::string>{"B1 pursues", "B2 covers First", "B3 covers Second", "B4 covers Third"}));
}

TEST_F(DefenceTest, ASecondStrikeWithinTheWaitReplacesTheFirstDefence) {
    Build(kAround);
    StrikeAt({0.f, 1.f, 10.f});
    // Six frames are 0.1 s, half the wait, so the first defence has not yet given an order.
    Frames(6);
    StrikeAt({-12.f, 1.f, 13.f});  // now nearest B4
    Frames(30);
    // B4 is 1 away from the new ball along the ground and leaves his base to pursue. That frees
    // B1, who now takes Third in his place.
    EXPECT_EQ(Describe(orders), (std::vector<std::string>{"B4 pursues", "B2 covers First", "B3 covers Second",
                                                          "B1 covers Third", "B5 covers Home"}));
    // A single pursuit message shows that the first routine was stopped and did not merely run
    // alongside the second.
    EXPECT_EQ(log.Count("perseguirá la pelota"), 1u);
}

TEST_F(DefenceTest, AHumanFieldingTeamGetsItsPursuerWithoutAnOrder) {
    Build(kAround, ControllerType::Human);
    StrikeAt({0.f, 1.f, 10.f});
    // The human pursuer gets no order, so the first one recorded is a cover, given in the same
    // frame.
    FramesToFirstOrder();
    EXPECT_TRUE(log.Contains("<color=orange>Asignando control humano a B1.</color>"));
    EXPECT_TRUE(log.Contains("<color=cyan>DEFENSE AI: B1 (HUMAN) ahora es controlable.</color>"));
    EXPECT_EQ(Describe(orders), (std::vector<std::string>{"B2 covers First", "B3 covers Second", "B4 covers Third",
                                                          "B5 covers Home"}));
    EXPECT_TRUE(ControlledBy<HumanController>(b[0].get()));
    for (std::size_t i = 1; i < b.size(); ++i) EXPECT_FALSE(ControlledBy<HumanController>(b[i].get()));
    // The covers override the restarted roles of the three nearest free defenders and the back-up.
    EXPECT_EQ(static_cast<CS::Roles::FielderRole*>(b[1]->CurrentRole())->CurrentState(), CS::Roles::FielderState::CoveringBase);
    // B6 is left over after the pursuer, three covers and the back-up, so he shows the state a
    // restarted role has when no order overrides it.
    EXPECT_EQ(static_cast<CS::Roles::FielderRole*>(b[5]->CurrentRole())->CurrentState(), CS::Roles::FielderState::Positioning);
}

TEST_F(DefenceTest, ADefenceWaitingAcrossTheChangeOfSidesKeepsTheTeamItWasGiven) {
    Build(kAround);
    StrikeAt({0.f, 1.f, 10.f});
    Frames(3);
    // Three of the twelve frames of waiting have passed, so the sides change while the defence is
    // still pending.
    teams->StartRoutine(teams->SwapTeamsRoutine());
    ASSERT_FALSE(teams->IsTeamAAttacking());
    Frames(30);
    // Without this check an empty list would let the loop below pass without testing anything.
    ASSERT_FALSE(orders.orders.empty());
    for (const auto& o : orders.orders) EXPECT_EQ(o.fielder[0], 'B') << o.fielder << ": from the list the routine took";
}

}  // namespace
}  // namespace match_test
