#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "Scripts/CharacterSystem/Controllers/AIController.h"
#include "Scripts/CharacterSystem/Controllers/HumanController.h"
#include "Scripts/CharacterSystem/Entities/ClassName.h"
#include "Scripts/CharacterSystem/Roles/BatterRole.h"
#include "Scripts/CharacterSystem/Roles/FielderRole.h"
#include "Scripts/CharacterSystem/Roles/OnBaseRole.h"
#include "Scripts/CharacterSystem/Roles/OnBenchRole.h"
#include "Scripts/CharacterSystem/Roles/RunnerRole.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Math.h"
#include "tests/game/CharacterSystem/FigureScene.h"

namespace figures_test {
namespace {

using Tarrowind::CharacterSystem::Controllers::AIController;
using Tarrowind::CharacterSystem::Controllers::Interfaces::ICharacterController;
using Tarrowind::CharacterSystem::Roles::BatterRole;
using Tarrowind::CharacterSystem::Roles::FielderRole;
using Tarrowind::CharacterSystem::Roles::FielderState;
using Tarrowind::CharacterSystem::Roles::OnBaseRole;
using Tarrowind::CharacterSystem::Roles::OnBenchRole;
using Tarrowind::CharacterSystem::Roles::RunnerRole;
using Tarrowind::CharacterSystem::Roles::Interfaces::ICharacterRole;
using Calls = std::vector<std::string>;

// ---- spies ----------------------------------------------------------------------------------------

// A role that records its calls, each with the controller its figure holds at that moment.
class SpyRole final : public ICharacterRole {
public:
    using Describe = std::function<std::string(const ICharacterController*)>;
    SpyRole(std::string name, Calls* calls, int* destroyed, Describe describe)
        : name_(std::move(name)), calls_(calls), destroyed_(destroyed), describe_(std::move(describe)) {}
    ~SpyRole() override {
        if (destroyed_) ++*destroyed_;
    }
    void Enter(CharacterEntity* figure) override {
        figure_ = figure;
        Record(".Enter");
    }
    void OnUpdate() override {
        Record(".OnUpdate");
        if (onUpdate) onUpdate();
        // Touches its own fields after the callback, as the real roles do after a re-entrant call.
        calls_->push_back(name_ + ".OnUpdate done");
    }
    void Exit() override { Record(".Exit"); }
    std::function<void()> onUpdate;

private:
    void Record(const char* call) {
        calls_->push_back(name_ + call + " [" + describe_(figure_ ? figure_->Controller() : nullptr) + "]");
    }
    std::string name_;
    Calls* calls_;
    int* destroyed_;
    Describe describe_;
    CharacterEntity* figure_ = nullptr;
};

// Tells when its object is shown or hidden.
class HookProbe final : public engine::Component {
public:
    std::function<void(bool shown)> onEnableDisable;
    void OnEnable() override {
        if (onEnableDisable) onEnableDisable(true);
    }
    void OnDisable() override {
        if (onEnableDisable) onEnableDisable(false);
    }
};
ENGINE_REGISTER_TYPE(HookProbe);

class CharacterEntityTest : public FigureScene {
protected:
    std::unique_ptr<SpyRole> NewRole() {
        return std::make_unique<SpyRole>("R" + std::to_string(++rolesMade), &calls, &destroyedRoles,
                                         [this](const ICharacterController* c) { return Label(c); });
    }
    // C1, C2 ... in the order the roles first see them; "none" without a controller.
    std::string Label(const ICharacterController* c) {
        if (!c) return "none";
        auto it = std::find(controllersSeen.begin(), controllersSeen.end(), c);
        if (it == controllersSeen.end()) it = controllersSeen.insert(controllersSeen.end(), c);
        return "C" + std::to_string(it - controllersSeen.begin() + 1);
    }

    Calls calls;
    std::vector<const ICharacterController*> controllersSeen;
    int rolesMade = 0;
    int destroyedRoles = 0;
    std::unique_ptr<engine::AnimatorController> oddNames;  // outlives the figures' animators
};

// ---- facing and running rules at their bounds -------------------------------------------------------

TEST(CharacterEntityRules, FacingTurnsOnlyPastTheSidewaysThresholdAndFlipsWhenRunningTowardsPlusZ) {
    struct Case {
        float current;
        engine::Vector3 velocity;
        float expected;
    };
    const Case cases[] = {
        {-2.f, {0.1f, 0.f, 0.f}, -2.f},     // exactly 0.1: unchanged
        {2.f, {-0.1f, 0.f, 0.f}, 2.f},      // exactly -0.1: unchanged
        {-2.f, {0.1001f, 0.f, 0.f}, 2.f},   // towards +x
        {2.f, {-0.1001f, 0.f, 0.f}, -2.f},  // towards -x
        {-2.f, {0.5f, 0.f, 0.3f}, 2.f},     // vz exactly 0.3 is not towards +z
        {2.f, {0.5f, 0.f, 0.3001f}, -2.f},  // towards +x and +z: reversed
        {2.f, {-0.5f, 0.f, 0.3f}, -2.f},
        {-2.f, {-0.5f, 0.f, 0.3001f}, 2.f},
        {2.f, {0.f, 5.f, 5.f}, 2.f},        // no sideways speed: unchanged
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CharacterEntity::FacingXScale(c.current, c.velocity), c.expected)
            << "current " << c.current << ", velocity " << engine::ToString(c.velocity);
    }
}

TEST(CharacterEntityRules, RunningNeedsAPathUnstoppedAtLeastPointTwoMetresAndPointOneMetresASecond) {
    // Unit length, so that the normalised z is exactly 0.3.
    const engine::Vector3 zAtThreshold{0.9539392f, 0.f, 0.3f};
    ASSERT_EQ(engine::Math::Normalized(zAtThreshold).z, 0.3f);
    struct Case {
        bool hasPath;
        bool stopped;
        float remaining;
        engine::Vector3 velocity;
        float expected;
    };
    const Case cases[] = {
        {true, false, 0.2f, {0.f, 0.f, 0.1f}, 1.f},      // both bounds exactly: still running, towards +z
        {true, false, 0.19999f, {0.f, 0.f, 1.f}, 0.f},   // nearly there
        {true, false, 5.f, {0.f, 0.f, 0.0999f}, 0.f},    // too slow
        {true, true, 5.f, {0.f, 0.f, 3.f}, 0.f},         // stopped, whatever the velocity
        {false, false, 5.f, {0.f, 0.f, 3.f}, 0.f},       // no path
        {true, false, 5.f, zAtThreshold, -1.f},          // normalised z of exactly 0.3
        {true, false, 5.f, {-3.f, 0.f, 0.f}, -1.f},      // sideways shows running down
        {true, false, 5.f, {0.f, 0.f, -3.f}, -1.f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CharacterEntity::MovementYFor(c.hasPath, c.stopped, c.remaining, c.velocity), c.expected)
            << "path " << c.hasPath << " stopped " << c.stopped << " remaining " << c.remaining << " velocity "
            << engine::ToString(c.velocity);
    }
}

TEST(CharacterEntityRules, AClassNameIsTheDemangledOneForEachTypeAskedInAnyOrder) {
    // The log lines print the role's and controller's class; a name is worked out once per type.
    struct Local {
        virtual ~Local() = default;
    };
    FielderRole fielder(engine::Vector3(0.f));
    BatterRole batter(engine::Vector3(0.f));
    OnBenchRole bench(engine::Vector3(0.f));
    AIController ai(nullptr);
    Local local;
    const ICharacterRole* roles[] = {&fielder, &batter, &bench, &fielder, &bench, &batter};
    const std::string expected[] = {"FielderRole", "BatterRole", "OnBenchRole", "FielderRole", "OnBenchRole",
                                    "BatterRole"};
    for (int lap = 0; lap < 2; ++lap) {
        for (std::size_t i = 0; i < std::size(roles); ++i) {
            EXPECT_EQ(Tarrowind::CharacterSystem::Entities::ClassName(*roles[i]), expected[i]) << "lap " << lap;
            EXPECT_EQ(Tarrowind::CharacterSystem::Entities::ClassName(*roles[i]),
                      Tarrowind::CharacterSystem::Entities::DemangledClassName(typeid(*roles[i])));
        }
        EXPECT_EQ(Tarrowind::CharacterSystem::Entities::ClassName(ai), "AIController");
        EXPECT_EQ(Tarrowind::CharacterSystem::Entities::ClassName(local),
                  Tarrowind::CharacterSystem::Entities::DemangledClassName(typeid(Local)));
    }
    // Asked again, the same kept name.
    EXPECT_EQ(&Tarrowind::CharacterSystem::Entities::ClassName(fielder),
              &Tarrowind::CharacterSystem::Entities::ClassName(fielder));
}

// ---- animation ----------------------------------------------------------------------------------------

TEST_F(CharacterEntityTest, RunningUpTwoFramesInARowAnnouncesTwiceAndPlaysOnce) {
    Figure f = MakeFigure("Fig", {0.f, 0.f, 0.f}, {.agent = false});
    f->SetEnabled(false);  // only the direct calls below choose a state
    log.Clear();
    f->ChangeMovementYAnimation(1.f);
    Frames(1);
    f->ChangeMovementYAnimation(1.f);
    Frames(1);
    EXPECT_EQ(log.Count("Fig: Activando animación RunningUp"), 2u);
    EXPECT_EQ(log.Count("Fig: Cambiando animación a RunningUp"), 1u);
    EXPECT_EQ(f.animator->CurrentStateName(), "RunningUp");
    EXPECT_GT(f.animator->stateTime(), 0.f);  // running since the first frame, not restarted

    f->ChangeMovementYAnimation(0.5f);
    Frames(1);
    EXPECT_EQ(f.animator->CurrentStateName(), "Idle");
    EXPECT_TRUE(log.Contains("Fig: Cambiando animación a Idle"));
    f->ChangeMovementYAnimation(-1.f);
    Frames(1);
    EXPECT_EQ(f.animator->CurrentStateName(), "RunningDown");
}

TEST_F(CharacterEntityTest, ARunningStateIsKeptOnlyUnderItsExactName) {
    // Names one letter off, or one letter short, of the three the figure plays.
    std::string error;
    const auto names = engine::Json::parse(R"({"defaultState": "Idle", "states": [
        {"name": "Idle", "length": 1, "loop": true}, {"name": "Idlf", "length": 1, "loop": true},
        {"name": "Idl", "length": 1, "loop": true}, {"name": "RunningUp", "length": 1, "loop": true},
        {"name": "RunningUq", "length": 1, "loop": true}, {"name": "RunningDown", "length": 1, "loop": true},
        {"name": "RunningDowm", "length": 1, "loop": true}, {"name": "RunningDow", "length": 1, "loop": true}]})");
    oddNames = engine::AnimatorController::FromJson(names, "OddNames", "OddNames.json", &error);
    ASSERT_NE(oddNames, nullptr) << error;
    Figure f = MakeFigure("Fig", {0.f, 0.f, 0.f}, {.agent = false});
    f->SetEnabled(false);  // only the direct calls below choose a state
    f.animator->SetController(oddNames.get());
    const struct {
        const char* playing;
        float movementY;
        const char* wanted;
    } cases[] = {
        {"Idle", 0.f, nullptr},          {"Idlf", 0.f, "Idle"},         {"Idl", 0.f, "Idle"},
        {"RunningUp", 1.f, nullptr},     {"RunningUq", 1.f, "RunningUp"}, {"Idle", 1.f, "RunningUp"},
        {"RunningDown", -1.f, nullptr},  {"RunningDowm", -1.f, "RunningDown"},
        {"RunningDow", -1.f, "RunningDown"}, {"RunningUp", -1.f, "RunningDown"}, {"RunningDown", 0.f, "Idle"},
    };
    for (const auto& c : cases) {
        f.animator->Play(c.playing);
        Frames(1);
        ASSERT_EQ(f.animator->CurrentStateName(), c.playing);
        log.Clear();
        f->ChangeMovementYAnimation(c.movementY);
        Frames(1);
        const std::string expected = c.wanted ? c.wanted : c.playing;
        EXPECT_EQ(f.animator->CurrentStateName(), expected) << c.playing << " asked " << c.movementY;
        EXPECT_EQ(log.Count("Fig: Cambiando animación a " + expected), c.wanted ? 1u : 0u) << c.playing;
    }
    f.animator->SetController(nullptr);
}

TEST_F(CharacterEntityTest, WalkingFiguresFaceAndRunByTheirVelocityButABatterAlwaysFacesPositive) {
    BuildField();
    Figure runner = MakeFigure("Runner", {0.f, 0.f, 0.f});
    Figure batter = MakeFigure("Batter", {10.f, 0.f, 0.f});
    runner.object->transform()->SetLocalScale({2.f, 3.f, 4.f});
    batter.object->transform()->SetLocalScale({-2.f, 3.f, 4.f});
    batter->SetController(CharacterControllerType::CPU);
    batter->SetRole(std::make_unique<BatterRole>(engine::Vector3(-10.f, 0.f, 0.f)));  // walks towards -x

    runner->MoveTo({-10.f, 0.f, 0.f});
    Frames(30);
    EXPECT_EQ(runner.object->transform()->localScale(), engine::Vector3(-2.f, 3.f, 4.f));
    EXPECT_EQ(runner.animator->CurrentStateName(), "RunningDown");
    EXPECT_LT(batter.agent->velocity().x, -0.1f);
    EXPECT_EQ(batter.object->transform()->localScale(), engine::Vector3(2.f, 3.f, 4.f));

    runner->MoveTo({-8.f, 0.f, 20.f});
    Frames(30);
    EXPECT_EQ(runner.animator->CurrentStateName(), "RunningUp");
    EXPECT_TRUE(log.Contains("Runner: Activando animación RunningUp"));
}

TEST_F(CharacterEntityTest, AnActionClipLocksFacingAndRunningUntilItsEndEvent) {
    BuildField();
    Figure f = MakeFigure("Fig", {0.f, 0.f, 0.f});
    f.agent->SetAcceleration(100.f);  // turns round within a few frames
    f->MoveTo({-10.f, 0.f, 0.f});
    Frames(20);
    ASSERT_LT(f.object->transform()->localScale().x, 0.f);
    ASSERT_EQ(f.animator->CurrentStateName(), "RunningDown");

    f->PlayAnimation("TossBall");  // 0.5 s, "AnimationActionFinished" at its end
    f->MoveTo({10.f, 0.f, 0.f});
    Frames(20);  // a third of a second: still locked while walking towards +x
    EXPECT_GT(f.agent->velocity().x, 0.1f);
    EXPECT_LT(f.object->transform()->localScale().x, 0.f);
    EXPECT_EQ(f.animator->CurrentStateName(), "TossBall");

    Frames(20);  // the clip has ended: the first unlocked frame catches up
    EXPECT_GT(f.object->transform()->localScale().x, 0.f);
    EXPECT_EQ(f.animator->CurrentStateName(), "RunningDown");

    // A direct call ignores the lock.
    f->PlayAnimation("Throwing");
    Frames(1);
    f->ChangeMovementYAnimation(0.f);
    Frames(1);
    EXPECT_EQ(f.animator->CurrentStateName(), "Idle");
}

TEST_F(CharacterEntityTest, RelaysRunTheirHandlersInOrderAndAreInertWithoutListeners) {
    Figure f = MakeFigure("Fig", {0.f, 0.f, 0.f}, {.agent = false});
    Calls heard;
    const int a = 0, b = 0;
    f->AddOnHitTriggered(CharacterEntity::RelayHandler::Function(&a, 1, [&] { heard.push_back("a"); }));
    f->AddOnHitTriggered(CharacterEntity::RelayHandler::Function(&b, 1, [&] { heard.push_back("b"); }));
    f->RaiseOnHitTriggered();
    EXPECT_EQ(heard, (Calls{"a", "b"}));
    f->RemoveOnHitTriggered(CharacterEntity::RelayHandler::Function(&a, 1, [] {}));
    f->RaiseOnHitTriggered();
    EXPECT_EQ(heard, (Calls{"a", "b", "b"}));
    f->RemoveOnHitTriggered(CharacterEntity::RelayHandler::Function(&b, 1, [] {}));
    f->RaiseOnHitTriggered();  // only the empty handler is left
    EXPECT_EQ(heard, (Calls{"a", "b", "b"}));

    // The clips' events reach the figure's relays through the animator.
    f->AddOnThrowTriggered(CharacterEntity::RelayHandler::Function(&a, 2, [&] { heard.push_back("throw"); }));
    f->PlayAnimation("Throwing");
    Frames(30);
    EXPECT_EQ(heard.back(), "throw");
}

// ---- role and controller changes ------------------------------------------------------------------------

// A change of role or controller exits the old role under the controller it had and enters the
// new one under the controller it will have.
TEST_F(CharacterEntityTest, RoleAndControllerChangesCallInTheirFixedOrder) {
    struct Case {
        const char* name;
        bool controllerFirst;  // give a controller before the action
        bool roleFirst;        // give a role before the action
        bool actionIsSetRole;  // else SetController(CPU)
        Calls expected;
    };
    const Case cases[] = {
        {"SetRole, no controller, no role", false, false, true, {"R1.Enter [none]"}},
        {"SetRole, no controller, a role", false, true, true, {"R1.Exit [none]", "R2.Enter [none]"}},
        {"SetRole, a controller, no role", true, false, true, {"R1.Enter [C1]"}},
        {"SetRole, a controller, a role", true, true, true, {"R1.Exit [C1]", "R2.Enter [C1]"}},
        {"SetController, none before, no role", false, false, false, {}},
        {"SetController, none before, a role", false, true, false, {"R1.Enter [C1]"}},
        {"SetController, one before, no role", true, false, false, {}},
        {"SetController, one before, a role", true, true, false, {"R1.Exit [C1]", "R1.Enter [C2]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rolesMade = 0;
        controllersSeen.clear();
        Figure f = MakeFigure("Fig", {0.f, 0.f, 0.f}, {.agent = false});
        if (c.controllerFirst) f->SetController(CharacterControllerType::Human);
        if (c.roleFirst) f->SetRole(NewRole());
        calls.clear();
        log.Clear();
        if (c.actionIsSetRole)
            f->SetRole(NewRole());
        else
            f->SetController(CharacterControllerType::CPU);
        EXPECT_EQ(calls, c.expected);
        // Every change ends with its log line, after the role calls.
        EXPECT_EQ(log.Texts().size(), 1u) << testing::PrintToString(log.Texts());
        EXPECT_NE(log.Texts().back().find(c.actionIsSetRole ? "ha cambiado al rol" : "ha cambiado su controlador a: CPU"),
                  std::string::npos);
        if (!c.actionIsSetRole) {
            EXPECT_NE(dynamic_cast<AIController*>(f->Controller()), nullptr);
        }
        engine::Object::DestroyImmediate(f.object);
    }
}

// The controller's own part: the human's controller shows the stick on entering a fielder role and
// hides it on leaving one. It leaves after the old role has let go of the channel and takes up
// before the new role has subscribed.
TEST_F(CharacterEntityTest, TheControllerLeavesAfterTheOldRoleAndTakesUpBeforeTheNewOne) {
    BuildField();
    engine::GameObject* stick = scene().CreateGameObject("Joystick");
    stick->SetActive(false);
    auto fieldersOnChannel = [this] { return characterSignal->OnAssignBasementToCoverCount() - 1; };
    // Only the fixture's own members: the probe also hears the scene's unloading after the test.
    stick->AddComponent<HookProbe>()->onEnableDisable = [this, fieldersOnChannel](bool shown) {
        calls.push_back(fmt::format("{} with {} fielder role(s) on the channel", shown ? "shown" : "hidden", fieldersOnChannel()));
    };
    Figure f = MakeFigure("Fig", {0.f, 0.f, 0.f});
    Set(*f.entity, "movementJoystick", engine::Ref<engine::GameObject>(stick));
    f->SetController(CharacterControllerType::Human);
    f->SetRole(std::make_unique<FielderRole>(engine::Vector3(5.f, 0.f, 5.f)));
    ASSERT_EQ(fieldersOnChannel(), 1u);
    calls.clear();
    f->SetRole(std::make_unique<FielderRole>(engine::Vector3(-5.f, 0.f, 5.f)));
    EXPECT_EQ(calls, (Calls{"hidden with 0 fielder role(s) on the channel", "shown with 0 fielder role(s) on the channel"}));
    EXPECT_EQ(fieldersOnChannel(), 1u);
    calls.clear();
    f->SetController(CharacterControllerType::Human);
    EXPECT_EQ(calls, (Calls{"hidden with 0 fielder role(s) on the channel", "shown with 0 fielder role(s) on the channel"}));
    EXPECT_EQ(fieldersOnChannel(), 1u);
}

// The controller's step comes before the role's: a fielder who catches in his role's step is seen
// holding the ball by the controller only at the next frame.
TEST_F(CharacterEntityTest, EachFrameTicksTheControllerThenTheRole) {
    BuildField();
    stats->catchRadius = 2.f;
    int shows = 0;
    throwUIStateSignal->AddOnShowThrowUI(engine::Handler<>::Function(this, 7, [&] { ++shows; }));
    Figure f = MakeFigure("Fig", {0.f, 0.f, 0.f});
    f->SetController(CharacterControllerType::Human);
    auto role = std::make_unique<FielderRole>(engine::Vector3(0.f, 0.f, 0.f));
    FielderRole* fielder = role.get();
    f->SetRole(std::move(role));
    Frames(1);
    ball.state = BallState::Hit;
    ball.position = f.hand->position();
    Frames(1);
    ASSERT_EQ(fielder->CurrentState(), FielderState::HasBall);
    EXPECT_EQ(shows, 0) << "the controller had already stepped in that frame";
    Frames(1);
    EXPECT_EQ(shows, 1);
    throwUIStateSignal->RemoveOnShowThrowUI(engine::Handler<>::Function(this, 7, [] {}));
}

TEST_F(CharacterEntityTest, ChangesLogTheRoleClassTheControllerKindAndASameKindControllerIsNewAgain) {
    Figure f = MakeFigure("Pepe", {0.f, 0.f, 0.f}, {.agent = false});
    f->SetRole(std::make_unique<OnBaseRole>(BasementPosition::First));
    // Without a controller the editor-set kind is shown (Human by default).
    EXPECT_TRUE(log.Contains("Pepe (Human) ha cambiado al rol: OnBaseRole"));
    f->SetController(CharacterControllerType::CPU);
    ICharacterController* first = f->Controller();
    EXPECT_NE(dynamic_cast<AIController*>(first), nullptr);
    f->SetController(CharacterControllerType::CPU);
    EXPECT_NE(f->Controller(), first);
    EXPECT_EQ(log.Count("Pepe ha cambiado su controlador a: CPU"), 2u);
    f->SetController(CharacterControllerType::Human);
    EXPECT_NE(dynamic_cast<Tarrowind::CharacterSystem::Controllers::HumanController*>(f->Controller()), nullptr);
    f->SetRole(std::make_unique<OnBenchRole>(engine::Vector3(0.f)));
    EXPECT_TRUE(log.Contains("Pepe (Human) ha cambiado al rol: OnBenchRole"));
}

TEST_F(CharacterEntityTest, TheMarkerShowsOnlyAHumanFielderAndTheHintHidesAtTheFirstFrame) {
    struct Case {
        const char* name;
        CharacterControllerType type;
        std::function<std::unique_ptr<ICharacterRole>()> role;
        bool shown;
    };
    const Case cases[] = {
        {"human fielder", CharacterControllerType::Human, [] { return std::make_unique<FielderRole>(engine::Vector3(0.f)); }, true},
        {"cpu fielder", CharacterControllerType::CPU, [] { return std::make_unique<FielderRole>(engine::Vector3(0.f)); }, false},
        {"human batter", CharacterControllerType::Human, [] { return std::make_unique<BatterRole>(engine::Vector3(0.f)); }, false},
        {"human runner", CharacterControllerType::Human, [] { return std::make_unique<RunnerRole>(); }, false},
        {"human on base", CharacterControllerType::Human, [] { return std::make_unique<OnBaseRole>(BasementPosition::First); }, false},
        {"human on bench", CharacterControllerType::Human, [] { return std::make_unique<OnBenchRole>(engine::Vector3(0.f)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Figure f = MakeFigure("Fig", {0.f, 0.f, 0.f}, {.markers = true});
        f.marker->SetActive(!c.shown);
        f->SetController(c.type);
        f->SetRole(c.role());
        EXPECT_EQ(f.marker->activeSelf(), c.shown);
        engine::Object::DestroyImmediate(f.object);
    }

    Figure f = MakeFigure("Fig", {0.f, 0.f, 0.f}, {.markers = true});
    EXPECT_TRUE(f.hint->activeSelf());
    Frames(1);
    EXPECT_FALSE(f.hint->activeSelf());
    f->SetController(CharacterControllerType::Human);
    f->SetRole(std::make_unique<FielderRole>(engine::Vector3(0.f)));
    ASSERT_TRUE(f.marker->activeSelf());
    f->SetController(CharacterControllerType::CPU);
    EXPECT_FALSE(f.marker->activeSelf());
}

// ---- lifetime -----------------------------------------------------------------------------------------

// Under AddressSanitizer a role or controller freed while its own method runs fails here.
TEST_F(CharacterEntityTest, ARoleOrControllerReplacedInsideItsOwnCallLivesToTheEndOfTheFrame) {
    Figure f = MakeFigure("Fig", {0.f, 0.f, 0.f}, {.agent = false});
    f->SetController(CharacterControllerType::Human);
    auto first = NewRole();
    SpyRole* r1 = first.get();
    f->SetRole(std::move(first));
    int destroyedWhileRunning = -1;
    r1->onUpdate = [&] {
        f->SetRole(NewRole());
        destroyedWhileRunning = destroyedRoles;
    };
    calls.clear();
    Frames(1);
    EXPECT_EQ(destroyedWhileRunning, 0);
    EXPECT_EQ(destroyedRoles, 1);  // gone by the end of that frame
    EXPECT_NE(std::find(calls.begin(), calls.end(), "R1.OnUpdate done"), calls.end());

    // The human's controller, replaced by a listener of the panel it shows from its own step: it
    // reads its fields after the raise, and the computer's controller has taken over at once.
    BuildField();
    stats->catchRadius = 2.f;
    Figure g = MakeFigure("Fielder", {10.f, 0.f, 0.f});
    g->SetController(CharacterControllerType::Human);
    g->SetRole(std::make_unique<FielderRole>(engine::Vector3(10.f, 0.f, 0.f)));
    Frames(1);
    int shows = 0, hides = 0;
    throwUIStateSignal->AddOnShowThrowUI(engine::Handler<>::Function(this, 8, [&] {
        ++shows;
        g->SetController(CharacterControllerType::CPU);
    }));
    throwUIStateSignal->AddOnHideThrowUI(engine::Handler<>::Function(this, 9, [&] { ++hides; }));
    ball.state = BallState::Hit;
    ball.position = g.hand->position();
    Frames(2);  // caught in the role's step, seen by the controller in the next frame's
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(hides, 1) << "the replaced controller let go of the panel it had just shown";
    EXPECT_NE(dynamic_cast<AIController*>(g->Controller()), nullptr);
    EXPECT_EQ(log.Count("Fielder ha cambiado su controlador a: CPU"), 1u);
    throwUIStateSignal->RemoveOnShowThrowUI(engine::Handler<>::Function(this, 8, [] {}));
    throwUIStateSignal->RemoveOnHideThrowUI(engine::Handler<>::Function(this, 9, [] {}));
}

TEST_F(CharacterEntityTest, ADisabledFigureLeavesItsRoleQuietlyAndTakesItUpAgainWhenEnabled) {
    Figure f = MakeFigure("Fig", {0.f, 0.f, 0.f}, {.agent = false});
    f->SetController(CharacterControllerType::Human);
    f->SetRole(NewRole());
    log.Clear();
    calls.clear();
    f.object->SetActive(false);
    EXPECT_EQ(calls, (Calls{"R1.Exit [C1]"}));
    // Held, not entered: a change while away only swaps.
    f->SetRole(NewRole());
    EXPECT_EQ(calls, (Calls{"R1.Exit [C1]"}));
    calls.clear();
    f.object->SetActive(true);
    EXPECT_EQ(calls, (Calls{"R2.Enter [C1]"}));
    EXPECT_FALSE(log.Contains("controlador a"));
    EXPECT_EQ(log.Count("ha cambiado al rol"), 1u);  // the swap while away, nothing for leaving or coming back
}

TEST_F(CharacterEntityTest, AFielderOfAnUnloadedSceneLeavesNoHandlerOnTheSharedChannel) {
    auto handlers = [&] {
        return std::make_pair(characterSignal->OnAssignBasementToCoverCount(), characterSignal->OnAssignPursuitBallCount());
    };
    const auto before = handlers();
    Figure f = MakeFigure("Fig", {0.f, 0.f, 0.f});
    f->SetController(CharacterControllerType::CPU);
    f->SetRole(std::make_unique<FielderRole>(engine::Vector3(5.f, 0.f, 5.f)));
    EXPECT_EQ(handlers(), std::make_pair(before.first + 1, before.second + 1));
    engine.NewScene("Next");  // the figure and its role are destroyed
    Frames(1);
    EXPECT_EQ(handlers(), before);
}

TEST_F(CharacterEntityTest, AFigureWithoutRoleAndControllerOnlyKeepsItsReadOutsAndAnimation) {
    BuildField();
    Figure f = MakeFigure("Fig", {0.f, 0.f, 0.f});
    f->MoveTo({0.f, 0.f, -10.f});
    Frames(9);
    const engine::Vector3 seenByTheFigure = f.agent->velocity();  // read-outs are taken before the agents move
    Frames(1);
    EXPECT_EQ(f->CurrentRole(), nullptr);
    EXPECT_EQ(f->Controller(), nullptr);
    EXPECT_EQ(f.animator->CurrentStateName(), "RunningDown");
    bool readOutHasPath = false;
    float readOutSpeed = 0.f;
    const engine::TypeInfo* t = f->GetTypeInfo();
    ASSERT_NE(t, nullptr);
    readOutHasPath = t->FindField("hasPath")->write(*f.entity).get<bool>();
    readOutSpeed = t->FindField("currentVelocityMagnitude")->write(*f.entity).get<float>();
    EXPECT_TRUE(readOutHasPath);
    EXPECT_FLOAT_EQ(readOutSpeed, engine::Math::Magnitude(seenByTheFigure));
    EXPECT_GT(readOutSpeed, 0.f);
    // The vector and its height are the agent's, to the bit, and so is the speed.
    const engine::Json written = t->FindField("currentVelocityVector")->write(*f.entity);
    const engine::Vector3 vector(written[0].get<float>(), written[1].get<float>(), written[2].get<float>());
    const float height = t->FindField("velocityY")->write(*f.entity).get<float>();
    EXPECT_TRUE(engine::Math::SameBits(vector, seenByTheFigure)) << engine::ToString(vector);
    EXPECT_TRUE(engine::Math::SameBits(height, seenByTheFigure.y));
    EXPECT_TRUE(engine::Math::SameBits(readOutSpeed, engine::Math::Magnitude(seenByTheFigure)));
}

}  // namespace
}  // namespace figures_test
