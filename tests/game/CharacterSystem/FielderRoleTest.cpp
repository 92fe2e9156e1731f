/*
 * Drives a fielder's role through a small match scene and checks how it handles the ball, the
 * bases and the orders it gets. A typical test builds its figures, brings the role to a state with
 * an update, a raised signal or a direct call, and then writes the ball's state, position and
 * velocity by hand. One OnUpdate makes the role decide about a catch, and the outcome is read from
 * the role's state, the ball's counters, the log and the announced results. The ball is placed
 * last, because an earlier update could already catch it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/CharacterSystem/Roles/FielderRole.h"
#include "Scripts/CharacterSystem/Roles/OnBaseRole.h"
#include "Scripts/CharacterSystem/Roles/OnBenchRole.h"
#include "Scripts/CharacterSystem/Roles/RunnerRole.h"
#include "engine/core/Math.h"
#include "tests/game/CharacterSystem/FigureScene.h"

namespace figures_test {
namespace {

using Tarrowind::CharacterSystem::Roles::FielderRole;
using Tarrowind::CharacterSystem::Roles::FielderState;
using Tarrowind::CharacterSystem::Roles::OnBaseRole;
using Tarrowind::CharacterSystem::Roles::OnBenchRole;
using Tarrowind::CharacterSystem::Roles::RunnerRole;
using Tarrowind::GameSystem::Enums::PlayResultType;

// One concluded play as the handler received it. The runner is null when the play named nobody,
// and the pointer is only compared, not owned.
struct Announcement {
    PlayResultType result;
    CharacterEntity* runner;
};

class FielderTest : public FigureScene {
protected:
    // The base set-up runs first because it creates the stats and the signal used below. A radius
    // of 4 gives the distances in the tests: 2 m for a waiting fielder, 4 m for one who covers,
    // pursues or moves freely.
    void SetUp() override {
        FigureScene::SetUp();
        BuildField();
        stats->catchRadius = 4.f;
        playResultSignal->AddOnPlayConcluded(GS::PlayResultSignalScriptable::PlayConcludedHandler::Function(
            this, 0, [this](PlayResultType r, CharacterEntity* runner) { announced.push_back({r, runner}); }));
    }

    // A fielder standing on his own spot under the computer's control; he is Waiting after one update.
    FielderRole* MakeFielder(Figure& f, std::optional<engine::Vector3> spot = std::nullopt) {
        auto role = std::make_unique<FielderRole>(spot.value_or(f.object->transform()->position()));
        // The figure takes ownership on SetRole, so the plain pointer is taken before the move. It
        // is good only as long as the figure keeps the role alive.
        FielderRole* raw = role.get();
        f->SetController(CharacterControllerType::CPU);
        f->SetRole(std::move(role));
        return raw;
    }
    // His spot is where he already stands, so a single update is enough to arrive. The check is an
    // EXPECT because gtest's ASSERT macros need a function that returns void.
    FielderRole* Waiting(Figure& f) {
        FielderRole* role = MakeFielder(f);
        role->OnUpdate();
        EXPECT_EQ(role->CurrentState(), FielderState::Waiting);
        return role;
    }
    // Read anew on each call, since the hand moves with the figure. With the default offset it is
    // 1 m above the figure's own position.
    engine::Vector3 Hand(const Figure& f) const { return f.hand->position(); }

    std::vector<Announcement> announced;
};

// ---- the force-out rule -------------------------------------------------------------------------------

TEST_F(FielderTest, ACatchAtACoveredBaseAppliesTheForceOutRule) {
    const engine::Vector3 first{10.f, 0.f, 0.f};
    enum class Runner { None, Running, OnBase };
    struct Case {
        const char* name;
        // Metres from the base along +z for the fielder and along -x for the runner, so each
        // offset is exactly that figure's distance from the base.
        float fielderOffset;
        Runner runner;
        float runnerOffset;
        std::optional<PlayResultType> result;  // none: an ordinary catch, nothing announced
        const char* line;
    };
    // The pairs sit on both sides of the two limits: the fielder must be within 1.0 m, limit
    // included, and a runner is out only beyond 1.5 m. The log prints one decimal, so 1.51 reads
    // as 1.5m and 1.01 as 1.0m although they fall on the far side.
    const Case cases[] = {
        {"fielder at 1.0, runner at 1.51", 1.f, Runner::Running, 1.51f, PlayResultType::OutAtBase,
         "<color=red>¡OUT EN BASE First! Corredor (rol RunnerRole) estaba a 1.5m (> 1.5m) Y Fielder estaba a 1.0m (<= "
         "1.0m).</color>"},
        {"fielder at 1.0, runner at 1.5", 1.f, Runner::Running, 1.5f, PlayResultType::Safe,
         "<color=green>¡SAFE EN BASE First! Corredor (rol RunnerRole) estaba a 1.5m (<= 1.5m) Y Fielder estaba a 1.0m "
         "(<= 1.0m).</color>"},
        {"fielder at 1.01", 1.01f, Runner::Running, 5.f, std::nullopt,
         "<color=orange>Fielder atrapó cerca de First (a 1.0m), pero demasiado lejos para forzar un out. Atrapando "
         "normalmente.</color>"},
        {"runner already on base", 0.f, Runner::OnBase, 30.f, PlayResultType::Safe,
         "<color=green>¡SAFE EN BASE First! Corredor ya estaba en la base (rol OnBaseRole). Fielder estaba a "
         "0.0m.</color>"},
        {"no runner", 0.5f, Runner::None, 0.f, PlayResultType::Safe,
         "<color=orange>Atrape en base First (Fielder a 0.5m), pero ningún corredor iba allí según LiveGameStatus. "
         "SAFE.</color>"},
    };
    RegisterBases({{BasementPosition::First, first}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning a new value resets the counters and the hooks but keeps the ball's address,
        // which is what Init hands to the figures.
        ball = ScriptedBall{};
        announced.clear();
        // Drops the runner registered by the previous case; otherwise the case without a runner
        // could still find one heading for First.
        liveGameStatus->ClearState();
        Figure fielder = MakeFigure("Fielder", first + engine::Vector3(0.f, 0.f, c.fielderOffset));
        Figure runner = MakeFigure("Corredor", first + engine::Vector3(-c.runnerOffset, 0.f, 0.f));
        if (c.runner == Runner::Running) {
            auto role = std::make_unique<RunnerRole>();
            // The target is set before the role is handed over, so the runner enters the role
            // already knowing his base.
            role->SetTarget(BasementPosition::First, first);
            runner->SetRole(std::move(role));
        } else if (c.runner == Runner::OnBase) {
            runner->SetRole(std::make_unique<OnBaseRole>(BasementPosition::First));
        }
        // Without a runner the second figure still stands right on the base (offset 0), yet the
        // expected line says nobody was going there. Only the registered target counts, not who is
        // near.
        if (c.runner != Runner::None)
            liveGameStatus->AddOrUpdateRunnerTarget(engine::Ref<CharacterEntity>(runner.entity), BasementPosition::First);
        FielderRole* role = MakeFielder(fielder);
        characterSignal->RaiseAssignBasementToCover(fielder.entity, BasementPosition::First, first);
        // The order takes effect inside the signal call, with no update in between. An ASSERT
        // stops here because the rest means nothing in another state.
        ASSERT_EQ(role->CurrentState(), FielderState::CoveringBase);
        // A throw coming straight at his hand.
        ball.state = BallState::InAir;
        // 3 m from the hand is inside the radius of 4, and the velocity along -x points exactly at
        // the hand, so only the distances to the base decide the result.
        ball.position = Hand(fielder) + engine::Vector3(3.f, 0.f, 0.f);
        ball.velocity = {-20.f, 0.f, 0.f};
        // Emptied just before the update, so the lines found below come from this catch and not
        // from the set-up.
        log.Clear();
        role->OnUpdate();

        EXPECT_TRUE(log.Contains("<color=lightblue>Fielder intentando atrapar en base First...</color>"));
        EXPECT_TRUE(log.Contains(c.line)) << testing::PrintToString(log.Texts());
        // The catch itself happens in every case; the rule changes only what is announced about
        // it.
        EXPECT_EQ(ball.catches, 1);
        EXPECT_EQ(ball.catcher, fielder.entity);
        EXPECT_EQ(ball.attachPoint, fielder.hand);
        EXPECT_EQ(role->CurrentState(), FielderState::HasBall);
        EXPECT_TRUE(log.Contains("Fielder tiene la pelota y está listo para lanzar."));
        if (c.result) {
            ASSERT_EQ(announced.size(), 1u);
            EXPECT_EQ(announced[0].result, *c.result);
            // With nobody heading for the base the result is still announced, but with a null
            // runner.
            EXPECT_EQ(announced[0].runner, c.runner == Runner::None ? nullptr : runner.entity);
        } else {
            EXPECT_TRUE(announced.empty());
            EXPECT_TRUE(log.Contains("<color=lightblue>Fielder atrapando la bola (estado: CoveringBase)...</color>"));
        }
        // Both figures go before the next case builds its own pair, and the frame runs without
        // them.
        engine::Object::DestroyImmediate(fielder.object);
        engine::Object::DestroyImmediate(runner.object);
        Frames(1);
    }
}

// Catch calls its listeners before it returns, so the fielder's OnUpdate goes on after the runners
// are cleared and his role is replaced. The runner stands 5 m from the base, beyond 1.5 m, so a
// lookup made before the catch would give OutAtBase; Safe with a null runner proves that it comes
// afterwards.
TEST_F(FielderTest, TheRunnerIsLookedUpAfterTheCatchAndACatchThatReplacesTheRoleStillEndsCleanly) {
    const engine::Vector3 second{0.f, 0.f, 12.f};
    RegisterBases({{BasementPosition::Second, second}});
    Figure fielder = MakeFigure("Fielder", second);
    Figure runner = MakeFigure("Corredor", second + engine::Vector3(5.f, 0.f, 0.f));
    runner->SetRole(std::make_unique<RunnerRole>());
    liveGameStatus->AddOrUpdateRunnerTarget(engine::Ref<CharacterEntity>(runner.entity), BasementPosition::Second);
    FielderRole* role = MakeFielder(fielder);
    characterSignal->RaiseAssignBasementToCover(fielder.entity, BasementPosition::Second, second);
    // The catch's listeners: a fly-out empties the runners and the half-inning ends, benching the fielder.
    ball.onCatch = [&] {
        liveGameStatus->ClearState();
        // Replaces the role while that role's own OnUpdate is still running, so the old object has
        // to outlive this call.
        fielder->SetRole(std::make_unique<OnBenchRole>(engine::Vector3(-20.f, 0.f, -20.f)));
    };
    ball.state = BallState::InAir;
    // 2 m from the hand along -z and flying along +z, so the throw comes straight at him.
    ball.position = Hand(fielder) + engine::Vector3(0.f, 0.f, -2.f);
    ball.velocity = {0.f, 0.f, 15.f};
    role->OnUpdate();
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].result, PlayResultType::Safe);
    EXPECT_EQ(announced[0].runner, nullptr);
    // Finishing the catch must not put the fielder back into his old role.
    EXPECT_NE(dynamic_cast<OnBenchRole*>(fielder->CurrentRole()), nullptr);
    Frames(1);
}

// ---- catching -----------------------------------------------------------------------------------------

TEST_F(FielderTest, ACoveringFielderTakesOnlyAThrowComingAtHisHand) {
    struct Case {
        const char* name;
        BallState state;
        engine::Vector3 velocity;  // the ball sits 3 m along +x from the hand
        float distance;
        bool caught;
    };
    // 30 and 40 degrees in radians. At 30 degrees the velocity is about (-8.66, 0, 5), still 10
    // m/s long, so these cases differ from the straight throw by angle alone.
    const float c30 = std::cos(0.5235988f), s30 = std::sin(0.5235988f);
    const float c40 = std::cos(0.6981317f), s40 = std::sin(0.6981317f);
    // A catch needs a ball in the air, at least 1 m/s, a heading near enough to the hand and a
    // distance below 4 m. 1 m/s passes and 0.99 fails; 30 degrees passes and 40 fails; exactly 4 m
    // is already out of reach. The 3 m used elsewhere would be too far for a waiting fielder.
    const Case cases[] = {
        {"a thrown ball straight at him", BallState::InAir, {-10.f, 0.f, 0.f}, 3.f, true},
        {"exactly 1 m/s", BallState::InAir, {-1.f, 0.f, 0.f}, 3.f, true},
        {"30 degrees off", BallState::InAir, {-10.f * c30, 0.f, 10.f * s30}, 3.f, true},
        {"a batted ball", BallState::Hit, {-10.f, 0.f, 0.f}, 3.f, false},
        {"slower than 1 m/s", BallState::InAir, {-0.99f, 0.f, 0.f}, 3.f, false},
        {"40 degrees off", BallState::InAir, {-10.f * c40, 0.f, 10.f * s40}, 3.f, false},
        {"moving away", BallState::InAir, {10.f, 0.f, 0.f}, 3.f, false},
        {"out of reach", BallState::InAir, {-10.f, 0.f, 0.f}, 4.f, false},
    };
    RegisterBases({{BasementPosition::Third, {-10.f, 0.f, 0.f}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ball = ScriptedBall{};
        Figure f = MakeFigure("Fielder", {-10.f, 0.f, 0.f});
        FielderRole* role = MakeFielder(f);
        // The base is where he stands, so he covers it without having to walk.
        characterSignal->RaiseAssignBasementToCover(f.entity, BasementPosition::Third, {-10.f, 0.f, 0.f});
        ball.state = c.state;
        ball.position = Hand(f) + engine::Vector3(c.distance, 0.f, 0.f);
        ball.velocity = c.velocity;
        role->OnUpdate();
        EXPECT_EQ(ball.catches, c.caught ? 1 : 0);
        // A refused ball leaves him covering the base; he does not start to chase it.
        EXPECT_EQ(role->CurrentState(), c.caught ? FielderState::HasBall : FielderState::CoveringBase);
        engine::Object::DestroyImmediate(f.object);
        Frames(1);
    }
}

// The reach test skips the hand's world position only where that position could never be within
// reach: over turned, scaled and mirrored figures, under a turned and scaled team or none, with
// targets a hair either side of the reach and far away.
TEST_F(FielderTest, AHandClearlyBeyondReachIsNeverWithinIt) {
    // A fixed seed with wrapping 32-bit arithmetic gives the same figures on every run, so a
    // failing case number can be reproduced.
    std::uint32_t x = 2024;
    auto random = [&x](float lo, float hi) {
        x = x * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^24 give a fraction from 0 to just under 1, and a float
        // holds it exactly. For example x >> 8 = 8388608 gives 0.5, the middle of the range.
        return lo + (hi - lo) * static_cast<float>(x >> 8) / 16777216.f;
    };
    auto turn = [&random] {
        // Four random parts scaled to length one make a valid rotation about an arbitrary axis.
        return glm::normalize(engine::Quaternion(random(-1.f, 1.f), random(-1.f, 1.f), random(-1.f, 1.f), random(-1.f, 1.f)));
    };
    auto scale = [&random] {
        // The sizes differ per axis, and a negative x half of the time mirrors the figure. Under a
        // turned parent this also skews distances, which is the hard case for a shortcut that
        // avoids the world position.
        return engine::Vector3(random(0.2f, 3.f) * (random(0.f, 1.f) < 0.5f ? -1.f : 1.f), random(0.2f, 3.f), random(0.2f, 3.f));
    };
    // Added to the reach: with a reach of 2, -1e-3 puts the target 1.999 m away, just inside, and
    // 0.02 puts it 2.02 m away, just outside.
    const float beyond[] = {-1e-3f, -1e-5f, 0.f, 1e-5f, 1e-3f, 0.02f, 0.1f, 1.f, 5.f, 50.f, 500.f};
    // 400 figures with 11 targets give 4400 checks, so more than 440 must take the shortcut.
    // Without that count a function that always answers false would pass the loop.
    int skipped = 0, checked = 0;
    for (int k = 0; k < 400; ++k) {
        engine::GameObject* team = scene().CreateGameObject("Team");
        team->transform()->SetPosition({random(-300.f, 300.f), random(-5.f, 5.f), random(-300.f, 300.f)});
        team->transform()->SetRotation(turn());
        team->transform()->SetLocalScale(scale());
        // Every fourth figure stands at the top of the scene, so the shortcut is tried both with
        // and without a parent above the figure.
        const bool underTeam = k % 4 != 0;
        engine::GameObject* figure = scene().CreateGameObject("Figure", underTeam ? team->transform() : nullptr);
        figure->transform()->SetLocalPosition({random(-100.f, 100.f), random(-2.f, 2.f), random(-100.f, 100.f)});
        figure->transform()->SetLocalRotation(turn());
        figure->transform()->SetLocalScale(scale());
        engine::GameObject* hand = scene().CreateGameObject("Hand", figure->transform());
        hand->transform()->SetLocalPosition({random(-2.f, 2.f), random(-2.f, 2.f), random(-2.f, 2.f)});
        const engine::Vector3 handAt = hand->transform()->position();
        for (float more : beyond) {
            const float reach = random(0.f, 5.f);
            const engine::Vector3 towards = engine::Math::Normalized(engine::Vector3(random(-1.f, 1.f), random(-1.f, 1.f), random(-1.f, 1.f)));
            const engine::Vector3 target = handAt + towards * (reach + more);
            // The plain test with the true world position, used as the reference.
            const bool within = engine::Math::Distance(hand->transform()->position(), target) < reach;
            const bool clear = FielderRole::HandClearlyBeyond(*hand->transform(), *figure->transform(), target, reach);
            ++checked;
            skipped += clear;
            // Only one direction is an error: claiming the hand is beyond reach when it is within.
            // Answering false for a distant target merely costs the full distance test.
            ASSERT_FALSE(clear && within) << "case " << k << ", " << more << " beyond a reach of " << reach;
        }
        // Deeper hands and deeper figures are not judged.
        engine::GameObject* wrist = scene().CreateGameObject("Wrist", hand->transform());
        // The wrist is a grandchild of the figure, so the answer must be false even with a target
        // 900 m away on each axis and a reach of 1.
        EXPECT_FALSE(FielderRole::HandClearlyBeyond(*wrist->transform(), *figure->transform(), handAt + engine::Vector3(900.f), 1.f));
        // Destroying the team takes a figure below it along; a figure at the top of the scene has
        // to be destroyed on its own.
        engine::Object::DestroyImmediate(team);
        if (!underTeam) engine::Object::DestroyImmediate(figure);
    }
    // Far targets do take the short way.
    EXPECT_GT(skipped, checked / 10);
    // Here the hand is a direct child but the figure has two ancestors, one more than the shortcut
    // handles, so it must again decline.
    engine::GameObject* top = scene().CreateGameObject("Top");
    engine::GameObject* team = scene().CreateGameObject("Team", top->transform());
    engine::GameObject* figure = scene().CreateGameObject("Figure", team->transform());
    engine::GameObject* hand = scene().CreateGameObject("Hand", figure->transform());
    EXPECT_FALSE(FielderRole::HandClearlyBeyond(*hand->transform(), *figure->transform(), engine::Vector3(900.f), 1.f));
}

TEST_F(FielderTest, EachStateCatchesWithinItsOwnReach) {
    enum class Setup { Waiting, Pursuing, MovingFree, HasBall };
    struct Case {
        const char* name;
        Setup setup;
        BallState state;
        float reach;  // catch radius 4
        bool caught;
    };
    // All limits are strict: 1.99 is caught and 2.0 is not while waiting, 3.99 and 4.0 likewise
    // while pursuing. The state counts too: a tossed ball 1 m away is left alone by a waiting
    // fielder, while one moving freely picks up a ball that nobody has put in play.
    const Case cases[] = {
        {"waiting, thrown ball within half the radius", Setup::Waiting, BallState::InAir, 1.99f, true},
        {"waiting, batted ball within half the radius", Setup::Waiting, BallState::Hit, 1.99f, true},
        {"waiting, exactly half the radius", Setup::Waiting, BallState::InAir, 2.f, false},
        {"waiting, a tossed ball", Setup::Waiting, BallState::Tossed, 1.f, false},
        {"pursuing, within the radius", Setup::Pursuing, BallState::Hit, 3.99f, true},
        {"pursuing, exactly the radius", Setup::Pursuing, BallState::Hit, 4.f, false},
        {"pursuing, a ball already held", Setup::Pursuing, BallState::HeldByCatcher, 1.f, false},
        {"moving free, a waiting ball", Setup::MovingFree, BallState::Waiting, 3.99f, true},
        {"moving free, a ball already held", Setup::MovingFree, BallState::HeldByCatcher, 1.f, false},
        {"holding the ball", Setup::HasBall, BallState::InAir, 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ball = ScriptedBall{};
        Figure f = MakeFigure("Fielder", {5.f, 0.f, 5.f});
        // The ball still lies at the origin, about 7 m from the hand at (5, 1, 5), so this first
        // update cannot catch it.
        FielderRole* role = Waiting(f);
        int catchesBefore = 0;
        if (c.setup == Setup::Pursuing) characterSignal->RaiseAssignPursuitBall(f.entity, &ball);
        if (c.setup == Setup::MovingFree) role->MoveToPosition({6.f, 0.f, 5.f});
        if (c.setup == Setup::HasBall) {
            // The state is reached by a real catch, which already raises the counter;
            // catchesBefore takes that one out of the result below.
            ball.state = BallState::InAir;
            ball.position = Hand(f);
            role->OnUpdate();
            ASSERT_EQ(role->CurrentState(), FielderState::HasBall);
            catchesBefore = 1;
        }
        // Overwrites the state the set-up left, so in the last case the ball is in the air again
        // while the role still believes it holds it.
        ball.state = c.state;
        ball.position = Hand(f) + engine::Vector3(0.f, 0.f, c.reach);
        role->OnUpdate();
        EXPECT_EQ(ball.catches - catchesBefore, c.caught ? 1 : 0);
        if (c.caught) {
            EXPECT_EQ(role->CurrentState(), FielderState::HasBall);
            // The text stops before the state's name, because that differs from case to case.
            EXPECT_TRUE(log.Contains("<color=lightblue>Fielder atrapando la bola (estado: "));
        }
        engine::Object::DestroyImmediate(f.object);
        Frames(1);
    }
}

// ---- orders -------------------------------------------------------------------------------------------

TEST_F(FielderTest, OrdersNamingAnotherFigureAreIgnoredAndOrdersNamingHimApplyInAnyState) {
    Figure f = MakeFigure("Fielder", {5.f, 0.f, 5.f});
    Figure other = MakeFigure("Otro", {-5.f, 0.f, 5.f});
    FielderRole* role = Waiting(f);
    FielderRole* otherRole = Waiting(other);
    // The two orders follow each other without an update, and the second replaces the first: the
    // other fielder ends up pursuing, not covering.
    characterSignal->RaiseAssignBasementToCover(other.entity, BasementPosition::Second, {0.f, 0.f, 12.f});
    characterSignal->RaiseAssignPursuitBall(other.entity, &ball);
    EXPECT_EQ(role->CurrentState(), FielderState::Waiting);
    // The destination is checked as well as the state, since an order could redirect the walk
    // without changing the state.
    EXPECT_LT(engine::Math::Distance(f.agent->destination(), engine::Vector3(5.f, 0.f, 5.f)), 1e-3f);
    EXPECT_EQ(otherRole->CurrentState(), FielderState::PursuingBall);

    // Holding the ball, he still obeys: the ball stays in his hand.
    ball.state = BallState::InAir;
    ball.position = Hand(f);
    role->OnUpdate();
    ASSERT_EQ(role->CurrentState(), FielderState::HasBall);
    characterSignal->RaiseAssignBasementToCover(f.entity, BasementPosition::Second, {0.f, 0.f, 12.f});
    EXPECT_EQ(role->CurrentState(), FielderState::CoveringBase);
    EXPECT_LT(engine::Math::Distance(f.agent->destination(), engine::Vector3(0.f, 0.f, 12.f)), 1e-3f);
    // A new order only changes where he goes; he neither drops nor throws the ball.
    EXPECT_EQ(ball.state, BallState::HeldByCatcher);
    EXPECT_EQ(ball.throws, 0);
}

TEST_F(FielderTest, TheJoystickMovesOnlyAPositioningWaitingOrFreeFielder) {
    Figure f = MakeFigure("Fielder", {5.f, 0.f, 5.f});
    // The spot is 10 m away, so he is still walking there when the joystick acts.
    FielderRole* role = MakeFielder(f, engine::Vector3(15.f, 0.f, 5.f));
    ASSERT_EQ(role->CurrentState(), FielderState::Positioning);
    role->MoveToPosition({5.f, 0.f, 10.f});
    EXPECT_EQ(role->CurrentState(), FielderState::MovingFree);
    EXPECT_LT(engine::Math::Distance(f.agent->destination(), engine::Vector3(5.f, 0.f, 10.f)), 1e-3f);
    // A second target while already moving freely must also be accepted, as the joystick sends new
    // ones while it is held.
    role->MoveToPosition({6.f, 0.f, 10.f});
    EXPECT_EQ(role->CurrentState(), FielderState::MovingFree);

    // Far from the joystick's target at the origin, so the destination shows which of the two he
    // follows.
    ball.position = {-20.f, 0.f, -20.f};
    characterSignal->RaiseAssignPursuitBall(f.entity, &ball);
    const engine::Vector3 chasing = f.agent->destination();
    log.Clear();
    role->MoveToPosition({0.f, 0.f, 0.f});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "Fielder intentó moverse libremente (Joystick) pero estaba en estado PursuingBall. Ignorando."));
    EXPECT_LT(engine::Math::Distance(f.agent->destination(), chasing), 1e-3f);
    EXPECT_EQ(role->CurrentState(), FielderState::PursuingBall);
}

TEST_F(FielderTest, AThrowLeavesTheHandTowardsTheBaseOnlyWhenHoldingTheBall) {
    stats->throwingStrength = 30.f;
    Figure f = MakeFigure("Fielder", {5.f, 0.f, 5.f});
    FielderRole* role = Waiting(f);
    log.Clear();
    // Without the ball the call has no effect at all: no throw, no log line and, after a frame, no
    // throwing animation.
    role->PerformThrow(BasementPosition::Second, {0.f, 0.f, 12.f});
    EXPECT_EQ(ball.throws, 0);
    EXPECT_TRUE(log.Texts().empty());
    Frames(1);
    EXPECT_NE(f.animator->CurrentStateName(), "Throwing");

    ball.state = BallState::InAir;
    ball.position = Hand(f);
    role->OnUpdate();
    ASSERT_EQ(role->CurrentState(), FielderState::HasBall);
    // The offset (-3, 0, 4) is 5 m long, so the unit direction is (-0.6, 0, 0.8). Aiming from the
    // figure's feet instead of the hand would tilt it upwards.
    const engine::Vector3 target = Hand(f) + engine::Vector3(-3.f, 0.f, 4.f);
    role->PerformThrow(BasementPosition::Second, target);
    EXPECT_TRUE(log.Contains("Fielder (AIController) lanza a Second"));
    ASSERT_EQ(ball.throws, 1);
    EXPECT_NEAR(engine::Math::Distance(ball.throwDirection, {-0.6f, 0.f, 0.8f}), 0.f, 1e-6f);
    EXPECT_EQ(ball.throwForce, 30.f);
    // The throw itself sends him back towards his spot, before any further update.
    EXPECT_EQ(role->CurrentState(), FielderState::Positioning);
    // The animator changes its state when a frame runs, not inside PerformThrow.
    Frames(1);
    EXPECT_EQ(f.animator->CurrentStateName(), "Throwing");

    // Aimed at the hand itself, the direction is zero rather than undefined.
    Figure g = MakeFigure("Otro", {-5.f, 0.f, 5.f});
    FielderRole* other = Waiting(g);
    ball.state = BallState::InAir;
    ball.position = Hand(g);
    other->OnUpdate();
    other->PerformThrow(BasementPosition::Home, Hand(g));
    // The first throw left a nonzero direction in the ball, so an exact zero also shows that this
    // second throw took place.
    EXPECT_EQ(ball.throwDirection, engine::Vector3(0.f));
}

TEST_F(FielderTest, AFielderWithoutAControllerStillThrowsAndReportsTheMissingController) {
    Figure f = MakeFigure("Fielder", {5.f, 0.f, 5.f});
    // Built by hand because MakeFielder always sets a controller. The first update brings him to
    // his spot, the second catches.
    auto owned = std::make_unique<FielderRole>(engine::Vector3(5.f, 0.f, 5.f));
    FielderRole* role = owned.get();
    f->SetRole(std::move(owned));
    role->OnUpdate();
    ball.state = BallState::InAir;
    ball.position = Hand(f);
    role->OnUpdate();
    log.Clear();
    role->PerformThrow(BasementPosition::First, {20.f, 1.f, 5.f});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Fielder: FielderRole sin controlador"));
    // The missing controller is logged as an error, but the ball still leaves the hand.
    EXPECT_EQ(ball.throws, 1);
}

// ---- entering, walking, facing ------------------------------------------------------------------------

TEST_F(FielderTest, EnteringSubscribesPicksASpeedBetweenTheBoundsEvenReversedAndLeavingUnsubscribes) {
    // The minimum is above the maximum on purpose: the chosen speed must still lie between 4 and
    // 7.
    stats->runningToPositionsMin = 7.f;
    stats->runningToPositionsMax = 4.f;
    Figure f = MakeFigure("Fielder", {5.f, 0.f, 5.f});
    FielderRole* role = MakeFielder(f, engine::Vector3(15.f, 0.f, 5.f));
    EXPECT_GE(f.agent->speed(), 4.f);
    EXPECT_LE(f.agent->speed(), 7.f);
    EXPECT_EQ(role->CurrentState(), FielderState::Positioning);
    EXPECT_LT(engine::Math::Distance(f.agent->destination(), engine::Vector3(15.f, 0.f, 5.f)), 1e-3f);

    f->SetRole(std::make_unique<OnBenchRole>(engine::Vector3(-20.f, 0.f, -20.f)));
    characterSignal->RaiseAssignPursuitBall(f.entity, &ball);  // the old role is retired, not listening
    // The replaced role is read before another frame runs. Had it still been subscribed, the order
    // would have turned it to PursuingBall.
    EXPECT_EQ(role->CurrentState(), FielderState::Positioning);
    Frames(1);
}

TEST_F(FielderTest, AFielderWalksToHisSpotOnTheMeshWaitsThereAndFacesTheOrigin) {
    Figure f = MakeFigure("Fielder", {-5.f, 0.f, -5.f});
    // The spot is 10 m from the origin, so the direction back to it is (-0.8, 0, -0.6), the vector
    // used in the facing check.
    const engine::Vector3 spot{8.f, 0.f, 6.f};
    FielderRole* role = MakeFielder(f, spot);
    // The engine steps the walk itself; the limit of 600 steps makes a fielder who never arrives
    // fail rather than hang.
    ASSERT_TRUE(engine.StepUntil([&] { return role->CurrentState() == FielderState::Waiting; }, 600));
    EXPECT_LT(engine::Math::Distance(f.object->transform()->position(), spot), 0.5f);
    const engine::Vector3 forward = f.object->transform()->forward();
    const engine::Vector3 toOrigin = engine::Math::Normalized(-f.object->transform()->position());
    EXPECT_GT(glm::dot(forward, engine::Vector3(-0.8f, 0.f, -0.6f)), 0.999f);  // he looked from short of the spot
    // From where he really stopped the angle is a little different, so this bound is looser: 0.99
    // allows about 8 degrees, 0.999 under 3.
    EXPECT_GT(glm::dot(forward, toOrigin), 0.99f);

    // Back from a throw he walks to the spot again.
    ball.state = BallState::InAir;
    ball.position = Hand(f);
    // The catch comes from the engine's own frame here, not from a direct OnUpdate call.
    Frames(1);
    ASSERT_EQ(role->CurrentState(), FielderState::HasBall);
    role->PerformThrow(BasementPosition::First, {20.f, 1.f, 0.f});
    EXPECT_EQ(role->CurrentState(), FielderState::Positioning);
    Frames(1);
    EXPECT_EQ(role->CurrentState(), FielderState::Waiting);  // already there
}

// On the origin the direction to face has zero length, and normalising it by plain division would
// give NaN. The turn must be left exactly as it was.
TEST_F(FielderTest, AFielderWaitingOnTheOriginKeepsAFiniteTurn) {
    Figure f = MakeFigure("Fielder", {0.f, 0.f, 0.f});
    const engine::Quaternion before = f.object->transform()->rotation();
    FielderRole* role = Waiting(f);
    ASSERT_EQ(role->CurrentState(), FielderState::Waiting);
    const engine::Quaternion after = f.object->transform()->rotation();
    EXPECT_TRUE(std::isfinite(after.x) && std::isfinite(after.y) && std::isfinite(after.z) && std::isfinite(after.w));
    EXPECT_EQ(after, before);
    // Further frames show that no bad value reaches the position later through the agent or the
    // transform.
    Frames(5);
    EXPECT_TRUE(std::isfinite(f.object->transform()->position().x));
}

}  // namespace
}  // namespace figures_test
