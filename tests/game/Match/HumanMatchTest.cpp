// A whole match of the human's team against the computer, played through scripted input only:
// swipes on the screen to toss and strike, the on-screen stick to chase the ball and the throw
// panel's buttons to throw it.
#include <cmath>

#include "Scripts/CharacterSystem/Controllers/HumanController.h"
#include "Scripts/CharacterSystem/Roles/BatterRole.h"
#include "Scripts/CharacterSystem/Roles/FielderRole.h"
#include "Scripts/GameSystem/Scriptables/LiveGameStatusScriptable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/Screen.h"
#include "tests/game/Match/MatchScene.h"

namespace match_test {
namespace {

namespace CS = Tarrowind::CharacterSystem;
using CS::Entities::CharacterEntity;
using Tarrowind::FieldSystem::Enums::BasementPosition;
using Tarrowind::GameSystem::Enums::BallState;
using engine::Vector2;
using engine::Vector3;

// Plays team A by touch: one gesture at a time, each a press and, a frame or more later, a
// release.
class HumanPlayer {
public:
    // The ball object must carry a BallController, because the component pointer is dereferenced
    // at once to bind ball_. The roster is kept by reference too, so it has to outlive this
    // object.
    HumanPlayer(engine::Scene& scene, const std::vector<engine::Ref<CharacterEntity>>& team, engine::GameObject& ballObject)
        : scene_(scene), team_(team), ball_(*ballObject.GetComponent<Tarrowind::GameSystem::Controllers::BallController>()) {
        joystick_ = scene.Find("Canvas/Joystick");
        panel_ = scene.Find("Canvas/DefenseUI/ThrowPanel");
    }

    // Runs once per scripted frame and makes at most one gesture step. A pending release goes
    // first and uses up the whole frame, so a press and its release never fall in the same one.
    // After that a human batter goes before a human fielder, and with neither the stick is let go.
    void Frame(engine::ScriptedInput& input) {
        if (releaseNext_) {
            // The pointer jumps to the end point just before the release, so the swipe's whole
            // length lies between the press and this position.
            input.MovePointer(releaseAt_);
            input.ReleasePointer();
            releaseNext_ = false;
            // After this release nothing holds the stick. With the flag left up, StopSteering
            // would release a pointer that is no longer pressed.
            steering_ = false;
            return;
        }
        if (CharacterEntity* batter = Find<CS::Roles::BatterRole>()) return Bat(input, *batter);
        if (CharacterEntity* fielder = Find<CS::Roles::FielderRole>()) return Field(input, *fielder);
        StopSteering(input);
    }

    int tosses = 0, strikes = 0, throws = 0, steeredFrames = 0;

private:
    // Goes by the figures' present controller and role rather than by name, since both may change
    // during play. It returns the first match in roster order, skips empty entries and gives null
    // when no human-controlled figure has the role.
    template <class Role>
    CharacterEntity* Find() const {
        for (const auto& f : team_)
            if (f && dynamic_cast<CS::Controllers::HumanController*>(f->Controller()) &&
                dynamic_cast<Role*>(f->CurrentRole()))
                return f.get();
        return nullptr;
    }

    // Only presses now; the next call of Frame moves to the end point and releases. The pointer
    // must be up beforehand, which is why Bat and Field call StopSteering before they get here.
    void Swipe(engine::ScriptedInput& input, Vector2 from, Vector2 to) {
        input.PressPointerAt(from);
        releaseAt_ = to;
        releaseNext_ = true;
    }

    void Bat(engine::ScriptedInput& input, CharacterEntity& batter) {
        StopSteering(input);
        auto* role = static_cast<CS::Roles::BatterRole*>(batter.CurrentRole());
        const BallState state = ball_.CurrentState();
        // The count goes back to zero in any state but Tossed, so the next toss is timed from its
        // own first frame.
        if (state != BallState::Tossed) tossedFrames_ = 0;
        // Needs both the waiting ball and a batter already in place. If the ball is still waiting
        // once the release has gone through, the swipe is made again, so tosses counts gestures
        // and may exceed the balls tossed.
        if (state == BallState::Waiting && role->IsInBatPosition()) {
            Swipe(input, {960.f, 300.f}, {960.f, 600.f});
            ++tosses;
        } else if (state == BallState::Tossed && ++tossedFrames_ == (strikes % 4 == 3 ? 18 : 3)) {
            // Mostly early, at the top of the toss and far from the crosshair, for a weak hit; now
            // and then later, in the crosshair, for a hard one. Aimed left, centre and right by turns.
            const float x = (strikes % 3 - 1) * 120.f;
            // With strikes at 0, 1 and 2 the swipe ends at x 840, 960 and 1080. The late swings
            // come at counts 3, 7 and 11, whose remainders by 3 are 0, 1 and 2, so they too go
            // through all three directions.
            Swipe(input, {960.f, 300.f}, {960.f + x, 420.f});
            ++strikes;
        }
    }

    void Field(engine::ScriptedInput& input, CharacterEntity& fielder) {
        auto* role = static_cast<CS::Roles::FielderRole*>(fielder.CurrentRole());
        if (role->CurrentState() == CS::Roles::FielderState::HasBall) {
            StopSteering(input);
            // The stick is let go as soon as the ball is held, but the throw waits until the panel
            // is active; until then the frames pass without a gesture.
            if (panel_->activeInHierarchy()) Throw(input, fielder);
            return;
        }
        // Only the batted ball is chased: once it has been caught or thrown, the others play it.
        if (ball_.CurrentState() != BallState::Hit || !joystick_->activeInHierarchy()) {
            StopSteering(input);
            return;
        }
        // Measured on the first chase, when the stick is known to be active, and kept for the
        // later ones.
        if (joystickCentre_.x < 0.f) joystickCentre_ = ScreenCentreOf(*joystick_);
        const Vector2 centre = joystickCentre_;
        // The ground plane is mapped onto the screen: world x becomes screen x and world z screen
        // y, while the ball's height is left out.
        const Vector3 to = ball_.WorldPosition() - fielder.transform()->position();
        Vector2 dir(to.x, to.z);
        const float length = std::sqrt(dir.x * dir.x + dir.y * dir.y);
        // Closer than 0.01 there is no usable direction and the division below would blow up, so
        // the stick stays as it was held.
        if (length < 0.01f) return;
        dir /= length;
        // The first frame presses at the centre and later ones drag 130 pixels towards the ball.
        // Only the drags count in steeredFrames.
        if (!steering_) {
            input.PressPointerAt(centre);
            steering_ = true;
        } else {
            input.MovePointer(centre + dir * 130.f);
            ++steeredFrames;
        }
    }

    void Throw(engine::ScriptedInput& input, CharacterEntity& fielder) {
        // At the lead runner's base, as a player would; first base when nobody runs.
        BasementPosition base = BasementPosition::First;
        if (auto lead = fielder.LiveGameStatus()->GetLeadRunnerPlay()) base = lead->second;
        const char* names[] = {"ThrowHome", "ThrowFirst", "ThrowSecond", "ThrowThird"};
        Vector2& at = buttonCentres_[static_cast<int>(base)];
        // The base's enum value picks both the button name and its cached centre, so the names
        // array must stay in the enum's order.
        if (at.x < 0.f) at = ScreenCentreOf(*panel_->transform()->Find(names[static_cast<int>(base)])->gameObject());
        // Start and end are the same point, which makes this a tap.
        Swipe(input, at, at);
        ++throws;
    }

    void StopSteering(engine::ScriptedInput& input) {
        if (!steering_) return;
        input.ReleasePointer();
        steering_ = false;
    }

    engine::Scene& scene_;
    const std::vector<engine::Ref<CharacterEntity>>& team_;
    Tarrowind::GameSystem::Controllers::BallController& ball_;
    engine::GameObject* joystick_ = nullptr;
    engine::GameObject* panel_ = nullptr;
    bool releaseNext_ = false;
    Vector2 releaseAt_{0.f};
    bool steering_ = false;
    int tossedFrames_ = 0;
    Vector2 joystickCentre_{-1.f};
    // One entry per base; a negative x marks a button not measured yet.
    Vector2 buttonCentres_[4] = {Vector2(-1.f), Vector2(-1.f), Vector2(-1.f), Vector2(-1.f)};
};

TEST_F(MatchScene, AHumanMatchPlayedByTouchReachesTheEndScreen) {
    // Seeded before loading, so that random draws made while the scene loads follow the seed as
    // well.
    engine::Random::InitState(21);
    Load();
    ASSERT_TRUE(engine::SetFieldByName(*director, "totalInnings", 1));
    HumanPlayer player(scene(), teams->TeamAPlayers(), *scene().Find("Ball"));
    engine::ScriptedInput input(engine);
    input.SetScript([&](engine::ScriptedInput& in, std::int64_t) { player.Frame(in); });
    // The script captures the player by reference. This guard is declared last and so destroyed
    // first, which clears the script while player and input still exist, even when an ASSERT
    // leaves the test early.
    struct Unscript {
        engine::ScriptedInput& input;
        ~Unscript() { input.SetScript(nullptr); }
    } unscript{input};

    const bool ended = PlayToTheEnd();
    if (!ended) {
        std::vector<std::string> tail;
        for (const std::string& t : log.Texts())
            if (t.find("animación") == std::string::npos) tail.push_back(t);
        // Only the last 80 lines are printed, after the animation messages have been dropped.
        if (tail.size() > 80) tail.erase(tail.begin(), tail.end() - 80);
        for (const auto& t : tail) std::printf("%s\n", t.c_str());
    }
    ASSERT_TRUE(ended) << "tosses " << player.tosses << ", strikes " << player.strikes << ", throws " << player.throws;
    EXPECT_GE(player.tosses, 3);
    EXPECT_GE(player.strikes, 3);
    EXPECT_GE(log.Count("(HumanController) hace el toss."), 3u);
    EXPECT_GE(log.Count("(HUMAN) ahora es controlable."), 1u);
    EXPECT_GT(player.steeredFrames, 0);
    EXPECT_GE(log.Count("(HumanController) lanza a"), 1u) << "thrown from the panel";
    EXPECT_TRUE(log.Contains("Resultado Final: [Tú] Nico: "));
    EXPECT_TRUE(scene().Find("Canvas/GameOverPanel")->activeSelf());
    EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty()) << testing::PrintToString(log.Texts(engine::LogLevel::Error));
}

}  // namespace
}  // namespace match_test
