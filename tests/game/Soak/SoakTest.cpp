// Soak: a seeded random human goes from the main menu through the character selection into a
// match and back, again and again: random taps in the menus; in the match swipes of any direction,
// length and timing, stick drags, throw-panel presses, pauses; leaving by the pause menu's
// main-menu button, or by the end screen's button once the match is over. The match's rules are
// checked every frame, and at every return to the menu nothing of the match is left. A hundred
// restarts in one process keep memory flat.
//   QUORREL_SOAK_MATCHES=N   whole matches to play to their end screen (default 1)
//   QUORREL_SOAK_INNINGS=N   innings of each (default 1)
#include <malloc.h>

#include <fmt/format.h>

#include <cstdlib>
#include <map>
#include <random>

#include "Scripts/CharacterSystem/Controllers/HumanController.h"
#include "Scripts/CharacterSystem/Roles/FielderRole.h"
#include "Scripts/CharacterSystem/Scriptables/CharacterSignalScriptable.h"
#include "Scripts/FieldSystem/Scriptables/BasementSignalScriptable.h"
#include "Scripts/GameSystem/Scriptables/BallStateSignalScriptable.h"
#include "Scripts/GameSystem/Scriptables/LiveGameStatusScriptable.h"
#include "Scripts/GameSystem/Scriptables/PlayResultSignalScriptable.h"
#include "Scripts/GameSystem/Scriptables/RunnerArrivalSignalScriptable.h"
#include "Scripts/GameSystem/Scriptables/TeamSettingScriptable.h"
#include "Scripts/InputSystem/Scriptables/TouchSignalScriptable.h"
#include "Scripts/UISystem/Scriptables/ThrowUIStateSignalScriptable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Button.h"
#include "tests/game/Match/MatchScene.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace soak_test {
namespace {

using engine::Vector2;
using engine::Vector3;
namespace GS = Tarrowind::GameSystem;
namespace CS = Tarrowind::CharacterSystem;
using Tarrowind::FieldSystem::Enums::BasementPosition;

// Game time one inning may take with a clumsy player (a play goes on until the batted ball is
// caught, and a random player's fielder is slow to reach it).
constexpr double kInningBound = 40 * 60.0;

// Stretches of play cut short: after this many frames the player leaves by the pause menu.
constexpr int kStretches = 2;
constexpr int kStretchFrames = 2400;

// Frames the menus may take a random player to get through (the intro alone lasts 4 s).
constexpr int kMenuFrames = 60 * 60;

int EnvCount(const char* name, int fallback) {
    const char* n = std::getenv(name);
    return n ? std::max(1, std::atoi(n)) : fallback;
}

// Bytes the allocator holds for the program.
std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// What a scene leaves behind in the process: handlers on the channels, routines, objects in memory
// (but the sprites the art library keeps for the run once a picture is first shown).
struct Residue {
    std::size_t handlers = 0, routines = 0, objects = 0;
    bool operator==(const Residue&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Residue& r) {
    return o << "{handlers " << r.handlers << ", routines " << r.routines << ", objects " << r.objects << "}";
}

Residue Measure(engine::Engine& e) {
    const auto& a = e.assets();
    Residue r;
    r.handlers = a.Get<GS::Scriptables::BallStateSignalScriptable>("BallStateSignal")->HandlerCount() +
                 a.Get<CS::Scriptables::CharacterSignalScriptable>("CharacterSignal")->HandlerCount() +
                 a.Get<Tarrowind::FieldSystem::Scriptables::BasementSignalScriptable>("BasementSignal")->HandlerCount() +
                 a.Get<GS::Scriptables::PlayResultSignalScriptable>("PlayResultSignal")->HandlerCount() +
                 a.Get<GS::Scriptables::RunnerArrivalSignalScriptable>("RunnerArrivalSignal")->HandlerCount() +
                 a.Get<Tarrowind::InputSystem::Scriptables::TouchSignalScriptable>("TouchSignal")->HandlerCount() +
                 a.AllOfType<Tarrowind::UISystem::Scriptables::ThrowUIStateSignalScriptable>().front()->HandlerCount();
    r.routines = e.RunningRoutineCount();
    r.objects = engine::Object::CountInMemory() - 2 * e.Module<engine::SpriteLibrary>().CachedCount();
    return r;
}

// A player who touches the screen at random: every gesture's kind, place, direction, length and
// timing come from one seeded stream. What he is likelier to do follows what the screen shows, as
// a player's hands do: he chases a loose ball with the stick, mostly towards it; when the throw
// panel pops up he mostly taps a base soon, mostly the lead runner's; a pause menu he did not
// mean to open he closes. Nothing else knows the game.
class RandomPlayer {
public:
    RandomPlayer(std::uint32_t seed, engine::Engine& engine) : rng_(seed), engine_(engine) {}

    // Leave the match by the pause menu's main-menu button at the next chance.
    void Leave() { leaving_ = true; }

    void Frame(engine::ScriptedInput& in) {
        if (held_ > 0) return Hold(in);
        if (wait_ > 0) {
            --wait_;
            return;
        }
        const std::string& scene = engine_.scene().name();
        if (scene == "MainMenu") return Menu(in, "Canvas/PlayButton", {});
        if (scene == "CharacterSelection") return Menu(in, "Canvas/StartButton", {"Canvas/CardOne", "Canvas/CardTwo"});
        if (scene == "Match") return Match(in);
    }

    int swipes = 0, drags = 0, panelPresses = 0, pauses = 0, menuTaps = 0;

private:
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    float Real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
    bool Chance(int percent) { return Int(0, 99) < percent; }
    Vector2 Towards(float angle, float length) { return Vector2(std::cos(angle), std::sin(angle)) * length; }
    engine::Scene& Scene() { return engine_.scene(); }
    bool Shown(const char* path) {
        const engine::GameObject* go = Scene().Find(path);
        return go && go->activeInHierarchy();
    }

    // Taps here and there, now and then the button that leads on (which may not take it yet).
    void Menu(engine::ScriptedInput& in, const char* onward, std::initializer_list<const char*> others) {
        const int pick = Int(0, 99);
        if (pick < 40) {
            wait_ = Int(0, 30);
        } else if (pick < 70) {
            Tap(in, onward);
        } else if (pick < 90 && others.size() > 0) {
            Tap(in, others.begin()[Int(0, static_cast<int>(others.size()) - 1)]);
        } else {
            const Vector2 at(Real(0.f, engine::Screen::width()), Real(0.f, engine::Screen::height()));
            Start(in, at, at, 1);
        }
        ++menuTaps;
    }

    void Match(engine::ScriptedInput& in) {
        if (Shown("Canvas/GameOverPanel")) {
            wait_ = Int(0, 60);
            return Tap(in, "Canvas/GameOverPanel/RestartButton");
        }
        if (Shown("Canvas/PauseMenu")) {
            if (leaving_) return Tap(in, "Canvas/PauseMenu/MainMenuButton");
            wait_ = Int(0, 120);
            return Tap(in, "Canvas/PauseMenu/ContinueButton");
        }
        if (leaving_) return Tap(in, "Canvas/PauseButton");

        const CS::Entities::CharacterEntity* fielder = HumanFielder();
        const auto* role = fielder ? dynamic_cast<CS::Roles::FielderRole*>(fielder->CurrentRole()) : nullptr;
        if (role && role->CurrentState() == CS::Roles::FielderState::HasBall && Shown("Canvas/DefenseUI/ThrowPanel") &&
            Chance(80)) {
            // A moment to look, then a base: the lead runner's, or any.
            wait_ = Int(3, 40);
            BasementPosition base = static_cast<BasementPosition>(Int(0, 3));
            if (auto lead = fielder->LiveGameStatus()->GetLeadRunnerPlay(); lead && Chance(75)) base = lead->second;
            return PressThrow(in, base);
        }
        if (role && Ball() && Ball()->CurrentState() != GS::Enums::BallState::HeldByCatcher && Chance(70))
            return Drag(in, fielder);

        const int pick = Int(0, 9999);
        if (pick < 60) {
            Tap(in, "Canvas/PauseButton");
            ++pauses;
        } else if (pick < 2500) {
            wait_ = Int(0, 40);
        } else if (pick < 6000) {
            Swipe(in);
        } else if (pick < 8500) {
            Drag(in, fielder);
        } else {
            PressThrow(in, static_cast<BasementPosition>(Int(0, 3)));
        }
    }

    void Start(engine::ScriptedInput& in, Vector2 from, Vector2 to, int frames) {
        in.PressPointerAt(from);
        from_ = from;
        to_ = to;
        held_ = total_ = frames;
        chasing_ = false;
    }
    void Hold(engine::ScriptedInput& in) {
        --held_;
        if (chasing_) {
            // The thumb follows the ball.
            const CS::Entities::CharacterEntity* fielder = HumanFielder();
            if (fielder && Ball()) to_ = from_ + Towards(AngleToBall(*fielder) + aimError_, reach_);
        }
        const float t = total_ ? 1.f - static_cast<float>(held_) / total_ : 1.f;
        in.MovePointer(from_ + (to_ - from_) * t);
        if (held_ == 0) in.ReleasePointer();
    }

    void Swipe(engine::ScriptedInput& in) {
        const Vector2 from(Real(0.f, engine::Screen::width()), Real(0.f, engine::Screen::height()));
        Start(in, from, from + Towards(Real(0.f, 6.2832f), Real(0.f, 900.f)), Int(1, 25));
        ++swipes;
    }
    void Drag(engine::ScriptedInput& in, const CS::Entities::CharacterEntity* fielder) {
        if (!Shown("Canvas/Joystick")) return;
        const Vector2 centre = CentreOf("Canvas/Joystick");
        if (centre.x < 0.f) return;
        const bool chase = fielder && Ball() && Chance(90);
        const float reach = Real(40.f, 220.f), error = Real(-0.6f, 0.6f);
        const float angle = chase ? AngleToBall(*fielder) + error : Real(0.f, 6.2832f);
        Start(in, centre, centre + Towards(angle, reach), Int(5, 150));
        chasing_ = chase, aimError_ = error, reach_ = reach;
        ++drags;
    }
    // The stick's x and y move the figure along the field's x and z.
    float AngleToBall(const CS::Entities::CharacterEntity& fielder) {
        const Vector3 to = Ball()->WorldPosition() - fielder.transform()->position();
        return std::atan2(to.z, to.x);
    }
    void PressThrow(engine::ScriptedInput& in, BasementPosition base) {
        static const char* buttons[] = {"Canvas/DefenseUI/ThrowPanel/ThrowHome", "Canvas/DefenseUI/ThrowPanel/ThrowFirst",
                                        "Canvas/DefenseUI/ThrowPanel/ThrowSecond", "Canvas/DefenseUI/ThrowPanel/ThrowThird"};
        if (Shown(buttons[static_cast<int>(base)])) ++panelPresses;
        Tap(in, buttons[static_cast<int>(base)]);
    }
    void Tap(engine::ScriptedInput& in, const char* path) {
        if (!Shown(path)) return;
        const Vector2 at = CentreOf(path);
        if (at.x >= 0.f) Start(in, at, at, 1);
    }

    // Widgets keep their place on the screen: each is measured once per scene.
    Vector2 CentreOf(const char* path) {
        const std::string key = Scene().name() + "/" + path;
        auto it = centres_.find(key);
        if (it == centres_.end()) it = centres_.emplace(key, match_test::ScreenCentreOf(*Scene().Find(path))).first;
        return it->second;
    }
    const GS::Controllers::BallController* Ball() { return Scene().FindObjectOfType<GS::Controllers::BallController>(); }
    const CS::Entities::CharacterEntity* HumanFielder() {
        const auto* teams = Scene().FindObjectOfType<GS::Managers::TeamManager>();
        if (!teams) return nullptr;
        for (const auto& f : teams->TeamAPlayers())
            if (f && dynamic_cast<CS::Controllers::HumanController*>(f->Controller()) &&
                dynamic_cast<CS::Roles::FielderRole*>(f->CurrentRole()))
                return f.get();
        return nullptr;
    }

    std::mt19937 rng_;
    engine::Engine& engine_;
    std::map<std::string, Vector2> centres_;
    int held_ = 0, total_ = 0, wait_ = 0;
    bool leaving_ = false, chasing_ = false;
    float aimError_ = 0.f, reach_ = 0.f;
    Vector2 from_{0.f}, to_{0.f};
};

class Soak : public match_test::MatchScene {
protected:
    // The match loaded directly, team A the human's, one inning, the given seed.
    void StartMatch(std::uint32_t seed) {
        engine::Random::InitState(seed);
        Load();
        ASSERT_TRUE(engine::SetFieldByName(*director, "totalInnings", 1));
        Frames(1);
    }
    bool ReachScene(const char* name, int frames) {
        return engine.StepUntil([&] { return scene().name() == name; }, frames);
    }
    // Prints what the match looked like when a rule broke.
    void DumpMatch() {
        std::vector<std::string> texts;
        for (const std::string& t : log.Texts())
            if (t.find("animación") == std::string::npos) texts.push_back(t);
        for (std::size_t i = texts.size() > 40 ? texts.size() - 40 : 0; i < texts.size(); ++i)
            std::printf("%s\n", texts[i].c_str());
        std::printf("ball at %s, state %s\n", engine::ToString(ball->WorldPosition()).c_str(),
                    engine::EnumName(ball->CurrentState()).c_str());
        for (const auto* team : {&teams->TeamAPlayers(), &teams->TeamBPlayers()})
            for (const auto& f : *team)
                if (f) {
                    const auto* fielder = dynamic_cast<CS::Roles::FielderRole*>(f->CurrentRole());
                    std::printf("%s at %s, %s%s%s\n", f->gameObject()->name().c_str(),
                                engine::ToString(f->transform()->position()).c_str(),
                                dynamic_cast<CS::Controllers::HumanController*>(f->Controller()) ? "human " : "",
                                f->CurrentRole() ? typeid(*f->CurrentRole()).name() : "no role",
                                fielder ? (" " + engine::EnumName(fielder->CurrentState())).c_str() : "");
                }
    }
};

TEST_F(Soak, RandomHumansPlayFromTheMenuToTheEndScreenByTheRulesAndLeaveNothingBehind) {
    const int matches = EnvCount("QUORREL_SOAK_MATCHES", 1);
    const int innings = EnvCount("QUORREL_SOAK_INNINGS", 1);
    engine::ScriptedInput input(engine);
    struct Unscript {
        engine::ScriptedInput& input;
        ~Unscript() { input.SetScript(nullptr); }
    } unscript{input};
    const auto* teamA = engine.assets().Get<GS::Scriptables::TeamSettingScriptable>("TeamA");
    const auto* teamB = engine.assets().Get<GS::Scriptables::TeamSettingScriptable>("TeamB");

    // No handler on a channel before the first match; at every return to the menu the same.
    const std::size_t noHandlers = Measure(engine).handlers;
    std::optional<Residue> atMenu;
    int ended = 0, left = 0, swipes = 0, drags = 0, presses = 0, pauses = 0, menuTaps = 0;
    double longestInning = 0.0;
    engine.RequestSceneLoad("MainMenu");
    for (int m = 0; m < kStretches + matches; ++m) {
        const bool whole = m >= kStretches;
        SCOPED_TRACE(fmt::format("{} {}", whole ? "match" : "stretch", whole ? m - kStretches : m));
        ASSERT_TRUE(ReachScene("MainMenu", 2));
        Frames(1);
        const Residue now = Measure(engine);
        EXPECT_EQ(now.handlers, noHandlers) << "handlers left on the channels";
        // The first stretch fills the caches (the animation sets load as their states first play).
        if (m == 1) atMenu = now;
        if (m > 1) {
            EXPECT_EQ(now, *atMenu) << "at the main menu";
        }
        log.Clear();

        engine::Random::InitState(1000 + m);
        RandomPlayer player(77 + m, engine);
        input.SetScript([&](engine::ScriptedInput& in, std::int64_t) { player.Frame(in); });
        ASSERT_TRUE(ReachScene("Match", kMenuFrames)) << "the menus did not lead to the match";
        director = HeadlessMatch::FindDirector(engine);
        teams = scene().FindObjectOfType<TeamManager>();
        turns = scene().FindObjectOfType<TurnManager>();
        ball = scene().FindObjectOfType<BallController>();
        ASSERT_TRUE(director && teams && turns && ball);
        ASSERT_TRUE(engine::SetFieldByName(*director, "totalInnings", innings));
        match_test::RunCounter counter;
        counter.Attach(engine.assets(), teams, director);

        const double start = engine::Time::timeAsDouble(), bound = kInningBound * innings;
        const int frameCap = whole ? static_cast<int>(bound * 60 * 2) : kStretchFrames;
        std::string broken;
        for (int frames = 0; broken.empty() && !director->HasEnded(); ++frames) {
            if (frames == frameCap) {
                broken = whole ? "the frame cap came first (paused for good?)" : "";
                break;
            }
            engine.Step(1.f / 60.f);
            if (turns->CurrentOuts() < 0 || turns->CurrentOuts() > 3)
                broken = fmt::format("{} outs in a half", turns->CurrentOuts());
            else if (director->Scores()[0] != counter.runs[0] || director->Scores()[1] != counter.runs[1])
                broken = fmt::format("score {}-{} but runs {}-{}", director->Scores()[0], director->Scores()[1],
                                     counter.runs[0], counter.runs[1]);
            else if (engine::Time::timeAsDouble() - start > bound)
                broken = "the match did not end within its bound of game time";
            if (!broken.empty()) broken += fmt::format(" (frame {})", frames);
        }
        if (!broken.empty()) {
            ADD_FAILURE() << broken;
            DumpMatch();
            return;
        }
        ASSERT_FALSE(director->HasFailedToStart()) << director->StartError();
        EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty()) << testing::PrintToString(log.Texts(engine::LogLevel::Error));
        if (director->HasEnded()) {
            ++ended;
            std::printf("match %d: %.0f s of game time, %d-%d\n", m - kStretches, engine::Time::timeAsDouble() - start,
                        director->Scores()[0], director->Scores()[1]);
            longestInning = std::max(longestInning, (engine::Time::timeAsDouble() - start) / innings);
            EXPECT_EQ(log.Count("<color=yellow>GAME MANAGER: ¡3 Outs! Fin de la media entrada.</color>"),
                      static_cast<std::size_t>(2 * innings));
            EXPECT_TRUE(log.Contains(fmt::format("Resultado Final: {}: {} - {}: {}", teamA->TeamName, director->Scores()[0],
                                                 teamB->TeamName, director->Scores()[1])));
        } else {
            ++left;
            player.Leave();
        }
        // Out of the match by its buttons: the end screen's, or the pause menu's.
        counter.Detach();
        EXPECT_TRUE(ReachScene("MainMenu", 60 * 10)) << "the match's buttons did not lead back to the menu";
        EXPECT_EQ(engine::Time::timeScale(), 1.f);
        input.SetScript(nullptr);
        director = nullptr, teams = nullptr, turns = nullptr, ball = nullptr;
        swipes += player.swipes, drags += player.drags, presses += player.panelPresses, pauses += player.pauses;
        menuTaps += player.menuTaps;
    }
    // Back at the menu after the last match: as at every visit before.
    Frames(1);
    EXPECT_EQ(Measure(engine), *atMenu) << "after the last match";
    EXPECT_EQ(ended, matches);
    EXPECT_GT(swipes, 0);
    EXPECT_GT(drags, 0);
    EXPECT_GT(presses, 0);
    std::printf("soak: %d matches of %d inning(s) played to the end (longest inning %.0f s of game time), %d left "
                "by the pause menu; %d menu taps, %d swipes, %d stick drags, %d throw-panel presses, %d pauses\n",
                ended, innings, longestInning, left, menuTaps, swipes, drags, presses, pauses);
}

TEST_F(Soak, AHundredRestartsInOneProcessKeepMemoryFlat) {
    constexpr int kRestarts = 100;
    std::vector<std::size_t> heap;
    std::optional<Residue> first;
    for (int i = 0; i < kRestarts; ++i) {
        log.Clear();
        StartMatch(500 + i);
        if (HasFatalFailure()) return;
        Frames(30);
        engine.NewScene("Empty");
        Frames(1);
        const Residue r = Measure(engine);
        if (!first) first = r;
        ASSERT_EQ(r, *first) << "restart " << i;
        heap.push_back(HeapInUse());
    }
    // After the first few (caches of pictures, animation sets, the log's buffers), no growth.
    const std::ptrdiff_t growth = static_cast<std::ptrdiff_t>(heap.back()) - static_cast<std::ptrdiff_t>(heap[9]);
    std::printf("restarts: heap in use after 1: %zu bytes, after 10: %zu, after %d: %zu (growth %td)\n", heap[0],
                heap[9], kRestarts, heap.back(), growth);
    EXPECT_LT(growth, 64 * 1024) << "memory grows with restarts";
}

}  // namespace
}  // namespace soak_test
