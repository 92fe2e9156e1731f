// The game director: the opening, the change of sides and its five steps, the score over the
// match, the HUD, the end screen, pause and the scene buttons, and the checks at the first frame.
#include <fmt/format.h>

#include "engine/core/Time.h"
#include "tests/game/Match/MatchRig.h"

namespace match_test {
namespace {

using CS::Controllers::AIController;
using CS::Roles::FielderRole;
using CS::Roles::OnBenchRole;

// The number of spots also sets the smallest roster accepted, which the tests near the end rely
// on.
const std::vector<Vector3> kSpots = {{10.f, 0.f, 18.f}, {3.f, 0.f, 26.f}, {-10.f, 0.f, 18.f}, {0.f, 0.f, 38.f}};

// Tests build the rig, open the match and then move it on with the play helpers. These drive the
// match through strikes, catches, arrivals and results, and let just enough time pass for the next
// batter to come up.
class DirectorTest : public MatchRig {
protected:
    // Two teams of five on a field of four spots; runners stand still, so every arrival is raised
    // by the test.
    void Build(int innings, bool endScreen = true, int sizeA = 5, int sizeB = 5) {
        stats->runningToBaseSpeed = 0.f;
        BuildField(kSpots);
        a = MakeTeam("A", sizeA);
        // Only team B is given the spots, because team A bats first and waits on the bench.
        b = MakeTeam("B", sizeB, kSpots);
        MakeManagers(a, b);
        MakeDirector(innings, endScreen);
        // Enabling comes last, when the field, both rosters, the managers and the director all
        // exist.
        Enable();
    }
    // Through the opening to the first batter.
    void Open() {
        Frames(1);
        // Just past the two seconds the opening waits before it calls a batter.
        RunSeconds(2.05);
        ASSERT_NE(Up(), nullptr);
    }
    // Null while nobody is at bat, such as during the opening, the change of sides and after the
    // end.
    CharacterEntity* Up() const { return CurrentBatter(*teams->GetAttackers()); }
    // The batter is put out at first, the ball held there.
    void OutPlay() {
        CharacterEntity* batter = Up();
        ASSERT_NE(batter, nullptr);
        Strike(batter);
        Catch(true);
        Result(PlayResultType::OutAtBase, batter);
        // After the third out no time passes, so the caller can look at the change of sides from
        // its very start.
        if (turns->CurrentOuts() < 3) RunSeconds(1.6);
    }
    // The batter reaches first and every runner his next base.
    void Single() {
        Strike(Up());
        // The loop runs over a copy, because an arrival can change the live list of runners.
        for (const auto& r : std::vector<GS::RunnerState>(liveGameStatus->GetRunnerTargets()))
            Arrive(r.runner.get(), r.targetBase);
        Catch(true);
        RunSeconds(1.6);
    }
    // The batter runs all the way home.
    void Run() {
        CharacterEntity* batter = Up();
        // The batter is taken before the strike and used by pointer afterwards, as he no longer
        // has to be the current batter once he runs.
        Strike(batter);
        Arrive(batter, BasementPosition::Home);
        Catch(true);
        RunSeconds(1.6);
    }
    // Outs already made count: with one out on the board this plays only two more. Time stands at
    // the moment of the third out when it returns.
    void ThreeOuts() {
        while (turns->CurrentOuts() < 3) OutPlay();
    }
    // Through the change of sides to the next half's first batter.
    void NextHalf() {
        ThreeOuts();
        // Covers the frame before step 3 and the two seconds of step 4, with a little to spare.
        // After the last half the time simply passes and no batter appears.
        RunSeconds(2.2);
    }
    // Read from the labels rather than from the director, so the tests check what the player sees.
    std::pair<std::string, std::string> Score() const { return {ui.teamAScore->text(), ui.teamBScore->text()}; }

    Roster a, b;
};

TEST_F(DirectorTest, TheOpeningNamesTheTeamsAndCallsTheFirstBatterTwoSecondsLater) {
    Build(3);
    // Lines logged while the rig was built are dropped, so the first line left must be the
    // opening's.
    log.Clear();
    Frames(1);
    EXPECT_EQ(log.Texts().front(), "<color=lime>===== INICIO DEL JUEGO =====</color>");
    EXPECT_EQ(ui.teamAName->text(), "[Tú] Uno");
    EXPECT_EQ(ui.teamBName->text(), "[CPU] Dos");
    EXPECT_FALSE(ui.gameOver->activeSelf());
    for (const auto& f : a) EXPECT_TRUE(Has<OnBenchRole>(f.get()));
    for (const auto& f : b) EXPECT_TRUE(Has<FielderRole>(f.get()));
    // 1.95 seconds and then 0.1 more put the two-second mark between the two checks: no batter
    // before it, the first batter after it.
    RunSeconds(1.95);
    EXPECT_EQ(Up(), nullptr);
    RunSeconds(0.1);
    EXPECT_EQ(Up(), a[0].get());
    EXPECT_EQ(ui.inning->text(), "Inning #1");
    EXPECT_EQ(Score(), std::make_pair(std::string("0"), std::string("0")));
    EXPECT_TRUE(ui.teamAOuts->activeSelf());
    EXPECT_FALSE(ui.teamBOuts->activeSelf());
    EXPECT_EQ(ui.teamAOutsText->text(), "0");
}

TEST_F(DirectorTest, TheChangeOfSidesRunsItsFiveStepsInsideTheThirdOutThenAFrameThenTwoSeconds) {
    Build(3);
    Open();
    OutPlay();
    OutPlay();
    // The third out is played by hand instead of with OutPlay, so that the log can be cleared
    // right before the result and holds only what that result sets off.
    CharacterEntity* batter = Up();
    Strike(batter);
    Catch(true);
    log.Clear();
    Result(PlayResultType::OutAtBase, batter);

    // Inside the third out: the half ends, the inning line, steps 1 and 2.
    EXPECT_EQ(LinesWith({"GAME MANAGER", "INICIO:", "INTERCAMBIO"}),
              (std::vector<std::string>{"<color=yellow>GAME MANAGER: ¡3 Outs! Fin de la media entrada.</color>",
                                        "<color=lime>INICIO: Inning 1 - Parte Baja</color>",
                                        "--- INTERCAMBIO (Paso 1: Intercambiando listas) ---",
                                        "--- INTERCAMBIO (Paso 2: Limpiando el campo y enviando a TODOS a la banca) ---"}));
    EXPECT_FALSE(teams->IsTeamAAttacking());
    // Both teams are on the bench at this moment; the new defence takes the field only in the next
    // frame.
    for (const auto& f : a) EXPECT_TRUE(Has<OnBenchRole>(f.get())) << f->name();
    for (const auto& f : b) EXPECT_TRUE(Has<OnBenchRole>(f.get())) << f->name();
    for (const auto& f : b) EXPECT_TRUE(ControlledBy<AIController>(f.get())) << "the batting team takes its setting's type";
    EXPECT_EQ(log.Count("ha cambiado su controlador a: CPU"), 5u);

    // The next frame: step 3 places the new defence, step 4 starts its wait.
    Frames(1);
    EXPECT_TRUE(log.Contains("--- INTERCAMBIO (Paso 3: Posicionando nuevos defensores) ---"));
    EXPECT_TRUE(log.Contains("--- INTERCAMBIO (Paso 4: Esperando 2 segundos a que se posicionen...) ---"));
    for (const auto& f : a) {
        EXPECT_TRUE(Has<FielderRole>(f.get())) << f->name();
        EXPECT_TRUE(ControlledBy<AIController>(f.get())) << f->name();
    }
    // The wait is bracketed as in the opening: still nothing at 1.95 seconds, finished 0.1 later.
    RunSeconds(1.95);
    EXPECT_FALSE(log.Contains("Paso 5"));
    EXPECT_EQ(Up(), nullptr);
    RunSeconds(0.1);
    EXPECT_TRUE(log.Contains("--- INTERCAMBIO (Paso 5: Transición completada) ---"));
    EXPECT_EQ(Up(), b[0].get()) << "the new batting order starts with its first figure";

    // The HUD: team B's outs show, team A's container hides and its label keeps its last count.
    EXPECT_EQ(ui.inning->text(), "Inning #1");
    EXPECT_FALSE(ui.teamAOuts->activeSelf());
    EXPECT_TRUE(ui.teamBOuts->activeSelf());
    EXPECT_EQ(ui.teamAOutsText->text(), "3");
    EXPECT_EQ(ui.teamBOutsText->text(), "0");
    OutPlay();
    EXPECT_EQ(ui.teamBOutsText->text(), "1");
}

// Team A is the human's: after a half in the field under the computer (one fielder handed to the
// human at each strike), it bats under human control again.
TEST_F(DirectorTest, TheHumansTeamBatsUnderHumanControlAgainAfterItHasFielded) {
    Build(2);
    Open();
    NextHalf();
    ASSERT_FALSE(teams->IsTeamAAttacking());
    OutPlay();  // a strike hands one of team A's fielders to the human, the rest stay with the computer
    std::size_t humanFielders = 0;
    // Each true adds 1, so the sum is the number of fielders under human control.
    for (const auto& f : a) humanFielders += ControlledBy<CS::Controllers::HumanController>(f.get());
    ASSERT_EQ(humanFielders, 1u);
    // One out has already been made in this half, so two more finish it.
    NextHalf();

    ASSERT_TRUE(director->IsTopOfInning());
    ASSERT_EQ(director->CurrentInning(), 2);
    ASSERT_TRUE(teams->IsTeamAAttacking());
    EXPECT_EQ(Up(), a[0].get());
    for (const auto& f : a) EXPECT_TRUE(ControlledBy<CS::Controllers::HumanController>(f.get())) << f->name();
    for (const auto& f : b) EXPECT_TRUE(ControlledBy<AIController>(f.get())) << f->name();
}

TEST_F(DirectorTest, EachTeamsScoreIsItsTotalOverTheMatchAndALateRunCountsOnce) {
    Build(2);
    Open();
    struct Row {
        const char* when;
        const char* a;
        const char* b;
    };
    // Mismatches are gathered and reported together at the end, so one wrong score does not hide
    // the later ones.
    std::vector<std::string> problems;
    auto expect = [&](Row r) {
        if (Score() != std::make_pair(std::string(r.a), std::string(r.b)))
            problems.push_back(fmt::format("{}: {}-{}, expected {}-{}", r.when, ui.teamAScore->text(),
                                           ui.teamBScore->text(), r.a, r.b));
    };
    Run();
    Run();
    expect({"top 1, two runs", "2", "0"});
    NextHalf();
    expect({"bottom 1 starts", "2", "0"});
    NextHalf();
    expect({"top 2 starts with the half's count at 0", "2", "0"});
    // The count of the half has gone back to 0 while team A's label still shows 2, so the label
    // can't simply mirror the half's count.
    EXPECT_EQ(turns->CurrentScore(), 0);
    Run();
    expect({"top 2, one run", "3", "0"});
    NextHalf();
    Run();
    Run();
    expect({"bottom 2, two runs", "3", "2"});
    // Bases loaded with two out; the third out at first while the lead runner runs home.
    OutPlay();
    OutPlay();
    // Three singles fill first, second and third without another out.
    Single();
    Single();
    Single();
    CharacterEntity* batter = Up();
    Strike(batter);
    // The lead runner is looked up before the out ends the match, since his arrival is raised only
    // afterwards.
    CharacterEntity* lead = liveGameStatus->GetRunnerApproachingBase(BasementPosition::Home).get();
    ASSERT_NE(lead, nullptr);
    Catch(true);
    Result(PlayResultType::OutAtBase, batter);
    ASSERT_TRUE(director->HasEnded());
    EXPECT_TRUE(log.Contains("Resultado Final: [Tú] Uno: 3 - [CPU] Dos: 2"));
    EXPECT_EQ(ui.winner->text(), "¡EL EQUIPO DE [Tú] Uno HA GANADO!");
    // The late run takes team B from 2 to 3. Both the label and the stored total must change, but
    // the result already announced must not.
    Arrive(lead, BasementPosition::Home);
    expect({"a run after the end", "3", "3"});
    EXPECT_EQ(director->Scores()[1], 3);
    EXPECT_EQ(ui.winner->text(), "¡EL EQUIPO DE [Tú] Uno HA GANADO!") << "the end screen stays as it was";
    EXPECT_EQ(log.Count("FIN DEL JUEGO"), 1u);
    EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
}

TEST_F(DirectorTest, EveryInningHasBothHalvesAndTheMatchEndsAfterTheLastBottomHalf) {
    Build(2);
    Open();
    Run();  // team A leads; team B still bats in every bottom half
    std::vector<std::string> halves;
    // Two innings of two halves make four rounds. Each half is noted before it is played, and the
    // match must not have ended at that point.
    for (int half = 0; half < 4; ++half) {
        halves.push_back(fmt::format("{} {}", director->CurrentInning(), director->IsTopOfInning() ? "top" : "bottom"));
        ASSERT_FALSE(director->HasEnded()) << halves.back();
        NextHalf();
    }
    EXPECT_EQ(halves, (std::vector<std::string>{"1 top", "1 bottom", "2 top", "2 bottom"}));
    EXPECT_TRUE(director->HasEnded());
    // Three lines for four halves, because the first top half begins with the opening and not with
    // a change of sides.
    EXPECT_EQ(LinesWith({"INICIO: Inning"}), (std::vector<std::string>{"<color=lime>INICIO: Inning 1 - Parte Baja</color>",
                                                                      "<color=lime>INICIO: Inning 2 - Parte Alta</color>",
                                                                      "<color=lime>INICIO: Inning 2 - Parte Baja</color>"}));
    // Well beyond the wait of a change of sides, so a half started by mistake would have its
    // batter by now.
    RunSeconds(5.0);
    EXPECT_EQ(Up(), nullptr) << "no half-inning after the end";
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
}

TEST_F(DirectorTest, NoInningsEndsTheMatchAtTheFirstThirdOut) {
    // With 0 innings even the first top half is the last: three outs end the match before team B
    // bats, and 0 to 0 is a tie.
    Build(0);
    Open();
    ThreeOuts();
    EXPECT_TRUE(director->HasEnded());
    EXPECT_TRUE(log.Contains("Resultado Final: [Tú] Uno: 0 - [CPU] Dos: 0"));
    EXPECT_EQ(ui.winner->text(), "¡EMPATE!");
}

// One ending: who controls each team, the runs each scores in its only half, and the text and
// picture expected.
struct EndCase {
    const char* name;
    ControllerType a;
    ControllerType b;
    int runsA;
    int runsB;
    const char* winner;
    int picture;  // 1 winning, -1 losing, 0 the scene's own
};

class EndScreenTest : public DirectorTest, public testing::WithParamInterface<EndCase> {};

TEST_P(EndScreenTest, ShowsTheWinnerOrATie) {
    const EndCase& c = GetParam();
    // The settings are changed before Build, so the teams and the director are made from this
    // case's values.
    teamA->ControllerType = c.a;
    teamB->ControllerType = c.b;
    teamA->TeamName = c.a == ControllerType::Human ? "[Tú] Uno" : "[CPU] Uno";
    Build(1);
    const auto scenePicture = MakeSprite();
    // A picture of the test's own is set before the match starts, so a tie can be checked to leave
    // it in place.
    ui.resultImage->sprite = scenePicture;
    Open();
    for (int i = 0; i < c.runsA; ++i) Run();
    // The match has one inning, so this brings team B up for the last half.
    NextHalf();
    for (int i = 0; i < c.runsB; ++i) Run();
    ThreeOuts();
    ASSERT_TRUE(director->HasEnded());
    EXPECT_EQ(LinesWith({"FIN DEL JUEGO", "Resultado Final"}),
              (std::vector<std::string>{"<color=lime>===== FIN DEL JUEGO =====</color>",
                                        fmt::format("Resultado Final: {}: {} - [CPU] Dos: {}", teamA->TeamName, c.runsA, c.runsB)}));
    EXPECT_TRUE(ui.gameOver->activeSelf());
    EXPECT_EQ(ui.winner->text(), c.winner);
    const auto& expected = c.picture > 0 ? winSprite : c.picture < 0 ? loseSprite : scenePicture;
    EXPECT_EQ(ui.resultImage->sprite, expected);
}

// The winning picture appears only when the human's team wins. With two computer teams the losing
// one is shown, whichever of them has won.
INSTANTIATE_TEST_SUITE_P(
    Results, EndScreenTest,
    testing::Values(
        EndCase{"HumanWins", ControllerType::Human, ControllerType::CPU, 2, 1, "¡EL EQUIPO DE [Tú] Uno HA GANADO!", 1},
        EndCase{"ComputerWins", ControllerType::Human, ControllerType::CPU, 0, 1, "¡EL EQUIPO DE [CPU] Dos HA GANADO!", -1},
        EndCase{"BothComputer", ControllerType::CPU, ControllerType::CPU, 1, 0, "¡EL EQUIPO DE [CPU] Uno HA GANADO!", -1},
        EndCase{"Tie", ControllerType::Human, ControllerType::CPU, 1, 1, "¡EMPATE!", 0}),
    [](const testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

TEST_F(DirectorTest, WithoutAnEndPanelTheEndIsOnlyLogged) {
    // The second argument builds the director without its end panel; the match must still end and
    // log its result.
    Build(0, false);
    Open();
    ThreeOuts();
    EXPECT_TRUE(director->HasEnded());
    EXPECT_TRUE(log.Contains("Resultado Final"));
}

TEST_F(DirectorTest, PauseDuringTheOpeningHoldsTheFirstBatterUntilContinue) {
    Build(3);
    Frames(1);
    ui.pause->Click();
    EXPECT_EQ(engine::Time::timeScale(), 0.f);
    EXPECT_TRUE(ui.pauseMenu->activeSelf());
    // Far longer than the opening's two seconds, but at time scale 0 its wait makes no progress.
    RunSeconds(5.0);
    EXPECT_EQ(Up(), nullptr);
    ui.resume->Click();
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_FALSE(ui.pauseMenu->activeSelf());
    // Enough for the whole opening wait after time runs again, even if little of it had passed
    // before the pause.
    RunSeconds(2.05);
    EXPECT_EQ(Up(), a[0].get());
}

TEST_F(DirectorTest, RestartAndMainMenuLoadTheirSceneWithTimeRunning) {
    for (const bool restart : {true, false}) {
        std::string loaded;
        // This loader notes the requested name and returns an empty scene with it, so no scene
        // file is needed.
        engine.SetSceneLoader([&](engine::Engine& e, const std::string& name) {
            loaded = name;
            return std::make_unique<engine::Scene>(&e, name);
        });
        Build(3);
        Frames(1);
        // Pausing first sets the time scale to 0, so the check for 1 shows that the button itself
        // set time running.
        ui.pause->Click();
        (restart ? ui.restart : ui.mainMenu)->Click();
        EXPECT_EQ(engine::Time::timeScale(), 1.f);
        // The click only asks for the scene; it is in place once the next frame has run.
        Frames(1);
        EXPECT_EQ(loaded, "Elsewhere");
        EXPECT_EQ(engine.scene().name(), "Elsewhere");
        // The loader refers to a local of this loop pass, so it is removed before that local is
        // gone.
        engine.SetSceneLoader(nullptr);
    }
}

// Four spots and three bases to stand on: four figures field every spot, or fill the bases and
// still send a batter; three do neither.
TEST_F(DirectorTest, ARosterTooSmallForTheFieldKeepsTheMatchFromStarting) {
    // The smallest roster is the larger of 4 spots and 3 bases plus a batter, so 4; team B's 3
    // figures fall one short.
    Build(3, true, 5, 3);
    Frames(1);
    RunSeconds(3.0);
    EXPECT_TRUE(director->HasFailedToStart());
    EXPECT_EQ(log.Texts(engine::LogLevel::Error),
              std::vector<std::string>{"Rig: object 'Director', component 'TeamManager', field 'teamBPlayers': 3 figures, "
                                       "but a team needs at least 4 (4 defensive spots; every base taken and a batter)"});
    EXPECT_FALSE(log.Contains("INICIO DEL JUEGO"));
    // Even team A, whose roster is large enough, is given no roles.
    for (const auto& f : a) EXPECT_EQ(f->CurrentRole(), nullptr);
}

TEST_F(DirectorTest, FourFiguresAreEnoughForAFourSpotField) {
    Build(3, true, 4, 4);
    Frames(1);
    ASSERT_FALSE(director->HasFailedToStart()) << testing::PrintToString(log.Texts(engine::LogLevel::Error));
    RunSeconds(2.05);
    ASSERT_EQ(Up(), a[0].get());
    // Bases loaded, and the fourth figure still comes up to bat.
    Single();
    Single();
    Single();
    // The first three figures stand on the bases, so the fourth is the only one left to bat.
    EXPECT_EQ(Up(), a[3].get());
}

TEST_F(DirectorTest, ATeamSettingWithoutStatsKeepsTheMatchFromStarting) {
    // Cleared before Build, so the director finds the gap in its check at the first frame.
    teamB->TeamCharacterStat = nullptr;
    Build(3);
    Frames(1);
    EXPECT_TRUE(director->HasFailedToStart());
    EXPECT_EQ(log.Texts(engine::LogLevel::Error),
              std::vector<std::string>{"Rig: object 'Director', component 'GameDirector', field 'teamBSettings': "
                                       "team setting 'TeamB' has no TeamCharacterStat"});
    EXPECT_FALSE(log.Contains("INICIO DEL JUEGO"));
}

}  // namespace
}  // namespace match_test
