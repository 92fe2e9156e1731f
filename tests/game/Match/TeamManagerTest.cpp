// The team manager: the opening, the batting order, the bench, the defence on its spots, the
// human's fielder and the rosters exchanged whole.
#include <fmt/format.h>

#include "tests/game/Match/MatchRig.h"

namespace match_test {
namespace {

using CS::Controllers::AIController;
using CS::Controllers::HumanController;
using CS::Roles::BatterRole;
using CS::Roles::FielderRole;
using CS::Roles::OnBenchRole;

// Fielder i is sent to spot i, so the order counts. There are four spots for the usual five
// figures, which leaves the last fielder without one.
const std::vector<Vector3> kSpots = {{10.f, 0.f, 20.f}, {0.f, 0.f, 25.f}, {-10.f, 0.f, 20.f}, {0.f, 0.f, 40.f}};

class TeamManagerTest : public MatchRig {
protected:
    // Makes the field first, then the rosters, then the managers that take them. Initialize is
    // left to the tests, because some of them look at the state before the opening.
    void Build(int sizeA, int sizeB, std::vector<Vector3> spots = kSpots) {
        BuildField(spots);
        a = MakeTeam("A", sizeA);
        b = MakeTeam("B", sizeB);
        MakeManagers(a, b);
        Enable();
    }
    // The name of the figure called to bat by the next SetupNextBatter, or "" for none.
    std::string NextBatter() {
        // Clearing first means the name can only come from this call. It also wipes older lines,
        // so a test that needs those must read them before.
        log.Clear();
        teams->SetupNextBatter();
        const std::string prefix = "<color=cyan>TEAM MANAGER: Preparando bateador: ";
        // The 8 is the length of the closing "</color>". For batter A1 the text after the prefix
        // is "A1</color>", 10 characters, of which 10 - 8 = 2 are kept.
        for (const std::string& line : log.Texts())
            if (line.starts_with(prefix)) return line.substr(prefix.size(), line.size() - prefix.size() - 8);
        return {};
    }
    // Counts from zero while the names count from one: Bench(2) sends A3 back.
    void Bench(int i) { teams->ReturnPlayerToBench(a[static_cast<std::size_t>(i)].get()); }
    Roster a, b;
};

TEST_F(TeamManagerTest, OpeningGivesControllersPlacesTheDefenceAndBenchesTheBatters) {
    Build(5, 5);
    log.Clear();
    teams->Initialize(teamA, teamB);

    for (const auto& f : a) {
        EXPECT_TRUE(ControlledBy<HumanController>(f.get())) << f->name();
        EXPECT_TRUE(Has<OnBenchRole>(f.get())) << f->name();
        EXPECT_EQ(f->Stats(), stats);
    }
    for (const auto& f : b) {
        EXPECT_TRUE(ControlledBy<AIController>(f.get())) << f->name();
        EXPECT_TRUE(Has<FielderRole>(f.get())) << f->name();
    }
    EXPECT_TRUE(teams->IsTeamAAttacking());

    // Every controller first, then the defence (each fielder to the computer, then his role),
    // then the bench.
    std::vector<std::string> expected;
    for (int i = 1; i <= 5; ++i) expected.push_back(fmt::format("A{} ha cambiado su controlador a: Human", i));
    for (int i = 1; i <= 5; ++i) expected.push_back(fmt::format("B{} ha cambiado su controlador a: CPU", i));
    expected.push_back("--- INICIO DEL JUEGO: Posicionando equipo defensor ---");
    for (int i = 1; i <= 5; ++i) {
        // As in the whole scene, a fielder gets his controller again just before his role, so B1
        // to B5 log the CPU line twice.
        expected.push_back(fmt::format("B{} ha cambiado su controlador a: CPU", i));
        expected.push_back(fmt::format("B{} (CPU) ha cambiado al rol: FielderRole", i));
    }
    expected.push_back("--- INICIO DEL JUEGO: Enviando equipo atacante a la banca ---");
    for (int i = 1; i <= 5; ++i) expected.push_back(fmt::format("A{} (Human) ha cambiado al rol: OnBenchRole", i));
    EXPECT_EQ(LinesWith({"ha cambiado", "INICIO DEL JUEGO"}), expected);

    // Fielder i walks to spot i; the benched figures stand on the bench at once.
    Frames(720);
    // Only the first four fielders have a spot to be measured against; B5 has none and is left
    // out. The 0.6 allows for a figure that stops a little short of its goal.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_LT(engine::Math::Distance(b[i]->transform()->position(), kSpots[i]), 0.6f) << b[i]->name();
    EXPECT_LT(engine::Math::Distance(a[2]->transform()->position(), fieldLayout->BenchPoint()), 0.6f);
}

TEST_F(TeamManagerTest, AFielderWithoutASpotIsSentToTheZeroPoint) {
    Build(5, 6);
    teams->Initialize(teamA, teamB);
    Frames(600);
    EXPECT_LT(engine::Math::Distance(b[3]->transform()->position(), kSpots[3]), 0.6f);
    // The four spots go to B1 to B4, so in a roster of six the figures at 4 and 5, B5 and B6, are
    // the ones left over. Their distance to the origin is simply the length of their position.
    for (std::size_t i : {4u, 5u}) {
        EXPECT_TRUE(Has<FielderRole>(b[i].get()));
        EXPECT_LT(engine::Math::Magnitude(b[i]->transform()->position()), 0.6f) << b[i]->name() << " goes to the origin";
    }
}

TEST_F(TeamManagerTest, BattingOrderPassesOverFiguresStillOnTheField) {
    Build(5, 5);
    teams->Initialize(teamA, teamB);
    // A1 and A2 reach base, A3 is out.
    EXPECT_EQ(NextBatter(), "A1");
    EXPECT_EQ(NextBatter(), "A2");
    EXPECT_EQ(NextBatter(), "A3");
    Bench(2);
    EXPECT_EQ(NextBatter(), "A4");
    Bench(3);
    EXPECT_EQ(NextBatter(), "A5");
    Bench(4);
    // A1 and A2 still stand on base: the order goes on with A3.
    EXPECT_EQ(NextBatter(), "A3");
    Bench(2);
    Bench(0);  // A1 scores
    // A1 is free again by now, but the search goes on from the last batter and does not return to
    // the top of the list, so A4 comes before him.
    EXPECT_EQ(NextBatter(), "A4");
    Bench(3);
    EXPECT_EQ(NextBatter(), "A5");
    Bench(4);
    EXPECT_EQ(NextBatter(), "A1") << "back on the bench, so he bats again";
    EXPECT_TRUE(Has<BatterRole>(a[0].get()));
}

TEST_F(TeamManagerTest, NoFreeBatterIsAnErrorAndTheOrderKeepsItsPlace) {
    Build(5, 5);
    teams->Initialize(teamA, teamB);
    // Five calls with nobody benched in between put the whole roster on the field, so the sixth
    // finds no one.
    for (int i = 0; i < 5; ++i) teams->SetupNextBatter();
    log.Clear();
    teams->SetupNextBatter();
    EXPECT_EQ(log.Texts(engine::LogLevel::Error),
              std::vector<std::string>{"TEAM MANAGER: ¡No se pudo encontrar un bateador disponible!"});
    Bench(1);
    Bench(3);
    // The search went once round the roster: the next call starts after A5 again.
    EXPECT_EQ(NextBatter(), "A2");
    EXPECT_EQ(NextBatter(), "A4");
}

TEST_F(TeamManagerTest, AnEmptyBattingRosterOnlyLogsItsError) {
    Build(0, 5);
    teams->Initialize(teamA, teamB);
    log.Clear();
    // Called twice, so that the first failed search is also shown to leave a state the second can
    // start from. With no figures there is nothing to wrap round.
    teams->SetupNextBatter();
    teams->SetupNextBatter();
    EXPECT_EQ(log.Count("TEAM MANAGER: ¡No se pudo encontrar un bateador disponible!"), 2u);
}

TEST_F(TeamManagerTest, BeforeTheOpeningResetAndHumanControlDoNothing) {
    Build(5, 5);
    log.Clear();
    // Without Initialize there are no sides yet. The first two calls must return without a word,
    // and the batter search finds nobody, so the whole log is that one error.
    teams->ResetDefendingTeamPositions();
    teams->SetDefensivePlayerControl(b[0].get());
    teams->SetupNextBatter();
    EXPECT_EQ(b[0]->CurrentRole(), nullptr);
    EXPECT_EQ(b[0]->Controller(), nullptr);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"TEAM MANAGER: ¡No se pudo encontrar un bateador disponible!"});
}

TEST_F(TeamManagerTest, BenchingAFigureNotOnTheFieldStillBenchesIt) {
    Build(5, 5);
    teams->Initialize(teamA, teamB);
    // B2 is a fielder and was never called to bat. No frames are run afterwards, so the bench
    // position must be set by the call itself and not walked to.
    teams->ReturnPlayerToBench(b[1].get());
    EXPECT_TRUE(Has<OnBenchRole>(b[1].get()));
    EXPECT_EQ(b[1]->transform()->position(), fieldLayout->BenchPoint());
}

TEST_F(TeamManagerTest, HumanControlGoesToOneFielderWhenTheFieldingTeamIsHuman) {
    // Set before Initialize, which deals out the controllers according to this setting.
    teamB->ControllerType = ControllerType::Human;
    Build(5, 5);
    teams->Initialize(teamA, teamB);
    Frames(30);
    std::vector<const void*> roles;
    // The addresses are kept to show further down that each fielder still has the very same role
    // object, not a new one of the same kind.
    for (const auto& f : b) roles.push_back(f->CurrentRole());
    log.Clear();
    teams->SetDefensivePlayerControl(b[2].get());

    EXPECT_EQ(log.Texts().front(), "<color=orange>Asignando control humano a B3.</color>");
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (i == 2)
            EXPECT_TRUE(ControlledBy<HumanController>(b[i].get()));
        else
            EXPECT_TRUE(ControlledBy<AIController>(b[i].get())) << b[i]->name();
        // Same role object, entered again: it walks back to its spot from the start.
        EXPECT_EQ(b[i]->CurrentRole(), roles[i]);
        EXPECT_EQ(static_cast<FielderRole*>(b[i]->CurrentRole())->CurrentState(), CS::Roles::FielderState::Positioning);
    }
    // Each of the five fielders gets a controller once: the chosen one the human's, the other four
    // the computer's.
    EXPECT_EQ(log.Count("ha cambiado su controlador a: Human"), 1u);
    EXPECT_EQ(log.Count("ha cambiado su controlador a: CPU"), 4u);
}

TEST_F(TeamManagerTest, HumanControlIsOnlyALogLineWhenTheFieldingTeamIsTheComputer) {
    Build(5, 5);
    teams->Initialize(teamA, teamB);
    std::vector<const void*> controllers;
    for (const auto& f : b) controllers.push_back(f->Controller());
    log.Clear();
    teams->SetDefensivePlayerControl(b[2].get());
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"<color=orange>Equipo defensor es CPU. No se asignará control humano.</color>"});
    // Comparing addresses shows that no controller was replaced, not even by another of the same
    // kind.
    for (std::size_t i = 0; i < b.size(); ++i) EXPECT_EQ(b[i]->Controller(), controllers[i]);
}

TEST_F(TeamManagerTest, TheChangeOfSidesExchangesTheRosterObjectsWhole) {
    Build(5, 5);
    teams->Initialize(teamA, teamB);
    // Both lists are held from before the exchange, so that afterwards the objects themselves can
    // be compared.
    const std::shared_ptr<Roster> fielding = teams->GetDefenders();
    const std::shared_ptr<Roster> batting = teams->GetAttackers();
    teams->StartRoutine(teams->SwapTeamsRoutine());
    // No frame has run since the routine was started, so the exchange of the lists must happen in
    // its first stretch, before it waits for anything.
    EXPECT_FALSE(teams->IsTeamAAttacking());
    EXPECT_EQ(teams->GetAttackers(), fielding) << "the same list object, not a copy";
    EXPECT_EQ(teams->GetDefenders(), batting);
    // A holder of the old fielding list still sees team B.
    EXPECT_EQ((*fielding)[0], b[0]);
    // The new batting order starts again with its first figure.
    teams->SetupNextBatter();
    EXPECT_TRUE(Has<BatterRole>(b[0].get()));
}

}  // namespace
}  // namespace match_test
