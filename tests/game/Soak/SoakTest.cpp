// Soak: whole matches played by a random human (seeded swipes of any direction, length and timing,
// stick drags, throw-panel presses, pauses, restarts, the main menu when the game has one), with the
// match's rules checked every frame; and a hundred restarts in one process with memory flat.
//   QUORREL_SOAK_MATCHES=N  whole matches to play (default: three short stretches of play)
#include <malloc.h>

#include <fmt/format.h>

#include <array>
#include <cstdlib>
#include <random>

#include "Scripts/CharacterSystem/Controllers/HumanController.h"
#include "Scripts/CharacterSystem/Roles/FielderRole.h"
#include "Scripts/CharacterSystem/Scriptables/CharacterSignalScriptable.h"
#include "Scripts/FieldSystem/Scriptables/BasementSignalScriptable.h"
#include "Scripts/GameSystem/Scriptables/BallStateSignalScriptable.h"
#include "Scripts/GameSystem/Scriptables/PlayResultSignalScriptable.h"
#include "Scripts/GameSystem/Scriptables/RunnerArrivalSignalScriptable.h"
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

// Game time one inning may take with a clumsy fielder (a player leaves the batted ball to his
// fielder alone: the game waits for him).
constexpr double kInningBound = 40 * 60.0;

// Without a count (CI): three short stretches of play, each cut off and restarted after this many
// frames; with one, whole matches that must end.
constexpr int kShortPlayFrames = 2400;

std::optional<int> SoakMatches() {
    const char* n = std::getenv("QUORREL_SOAK_MATCHES");
    return n ? std::optional<int>(std::max(1, std::atoi(n))) : std::nullopt;
}

// Bytes the allocator holds for the program.
std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// What a scene leaves behind in the process: handlers on the channels, routines, objects in memory.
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
                 a.Get<Tarrowind::CharacterSystem::Scriptables::CharacterSignalScriptable>("CharacterSignal")->HandlerCount() +
                 a.Get<Tarrowind::FieldSystem::Scriptables::BasementSignalScriptable>("BasementSignal")->HandlerCount() +
                 a.Get<GS::Scriptables::PlayResultSignalScriptable>("PlayResultSignal")->HandlerCount() +
                 a.Get<GS::Scriptables::RunnerArrivalSignalScriptable>("RunnerArrivalSignal")->HandlerCount() +
                 a.Get<Tarrowind::InputSystem::Scriptables::TouchSignalScriptable>("TouchSignal")->HandlerCount() +
                 a.AllOfType<Tarrowind::UISystem::Scriptables::ThrowUIStateSignalScriptable>().front()->HandlerCount();
    r.routines = e.RunningRoutineCount();
    r.objects = engine::Object::CountInMemory();
    return r;
}

// A player who touches the screen at random: every gesture's kind, place, direction, length and
// timing come from one seeded stream. Most stick drags lean towards the batted ball, as a
// player's would (without that a play never ends); otherwise nothing knows the game.
class RandomPlayer {
public:
    RandomPlayer(std::uint32_t seed, engine::Scene& scene, GS::Controllers::BallController& ball,
                 const GS::Managers::TeamManager& teams)
        : rng_(seed), scene_(scene), ball_(ball), teams_(teams) {}

    void Frame(engine::ScriptedInput& in) {
        if (held_ > 0) return Hold(in);
        if (wait_ > 0) {
            --wait_;
            return;
        }
        if (paused_) {
            paused_ = false;
            return Tap(in, "Canvas/PauseMenu/ContinueButton", resumes);
        }
        const int pick = Int(0, 9999);
        if (pick == 0 && Int(0, 1) == 0) {
            restartWanted = true;
        } else if (pick < 60) {
            wait_ = Int(0, 120);
            paused_ = true;
            Tap(in, "Canvas/PauseButton", pauses);
        } else if (pick < 2500) {
            wait_ = Int(0, 40);
        } else if (pick < 6000) {
            Swipe(in);
        } else if (pick < 8500) {
            Drag(in);
        } else {
            static const char* buttons[] = {"ThrowHome", "ThrowFirst", "ThrowSecond", "ThrowThird"};
            Tap(in, std::string("Canvas/DefenseUI/ThrowPanel/") + buttons[Int(0, 3)], panelPresses);
        }
    }

    bool restartWanted = false;
    int swipes = 0, drags = 0, panelPresses = 0, pauses = 0, resumes = 0;

private:
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    float Real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
    Vector2 Towards(float angle, float length) { return Vector2(std::cos(angle), std::sin(angle)) * length; }

    void Start(engine::ScriptedInput& in, Vector2 from, Vector2 to, int frames) {
        in.PressPointerAt(from);
        from_ = from;
        to_ = to;
        held_ = total_ = frames;
    }
    void Hold(engine::ScriptedInput& in) {
        --held_;
        const float t = total_ ? 1.f - static_cast<float>(held_) / total_ : 1.f;
        in.MovePointer(from_ + (to_ - from_) * t);
        if (held_ == 0) in.ReleasePointer();
    }

    void Swipe(engine::ScriptedInput& in) {
        const Vector2 from(Real(0.f, engine::Screen::width()), Real(0.f, engine::Screen::height()));
        Start(in, from, from + Towards(Real(0.f, 6.2832f), Real(0.f, 900.f)), Int(1, 25));
        ++swipes;
    }
    void Drag(engine::ScriptedInput& in) {
        engine::GameObject* stick = scene_.Find("Canvas/Joystick");
        if (!stick || !stick->activeInHierarchy()) return;
        const Vector2 centre = match_test::ScreenCentreOf(*stick);
        if (centre.x < 0.f) return;
        float angle = Real(0.f, 6.2832f);
        if (const auto* fielder = HumanFielder(); fielder && Int(0, 99) < 85) {
            // The stick's x and y move the figure along the field's x and z.
            const Vector3 to = ball_.WorldPosition() - fielder->transform()->position();
            angle = std::atan2(to.z, to.x) + Real(-1.f, 1.f);
        }
        Start(in, centre, centre + Towards(angle, Real(40.f, 220.f)), Int(5, 150));
        ++drags;
    }
    const Tarrowind::CharacterSystem::Entities::CharacterEntity* HumanFielder() const {
        for (const auto& f : teams_.TeamAPlayers())
            if (f && dynamic_cast<Tarrowind::CharacterSystem::Controllers::HumanController*>(f->Controller()) &&
                dynamic_cast<Tarrowind::CharacterSystem::Roles::FielderRole*>(f->CurrentRole()))
                return f.get();
        return nullptr;
    }
    void Tap(engine::ScriptedInput& in, const std::string& path, int& count) {
        engine::GameObject* button = scene_.Find(path);
        if (button == nullptr || !button->activeInHierarchy()) return;
        const Vector2 at = match_test::ScreenCentreOf(*button);
        Start(in, at, at, 1);
        ++count;
    }

    std::mt19937 rng_;
    engine::Scene& scene_;
    GS::Controllers::BallController& ball_;
    const GS::Managers::TeamManager& teams_;
    int held_ = 0, total_ = 0, wait_ = 0;
    bool paused_ = false;
    Vector2 from_{0.f}, to_{0.f};
};

class Soak : public match_test::MatchScene {
protected:
    // The match as the menus start it: team A the human's, one inning, the given seed.
    void StartMatch(std::uint32_t seed) {
        engine::Random::InitState(seed);
        Load();
        ASSERT_TRUE(engine::SetFieldByName(*director, "totalInnings", 1));
        Frames(1);
    }
    bool HasMainMenu() const { return std::filesystem::exists(root / "Scenes" / "MainMenu.scene.json"); }
};

TEST_F(Soak, RandomHumanMatchesKeepTheRulesAndEveryRestartLeavesNothingBehind) {
    const bool whole = SoakMatches().has_value();
    const int matches = SoakMatches().value_or(3);
    engine::ScriptedInput input(engine);
    struct Unscript {
        engine::ScriptedInput& input;
        ~Unscript() { input.SetScript(nullptr); }
    } unscript{input};

    Residue empty = Measure(engine);
    std::optional<Residue> loaded;
    int ended = 0, restarts = 0, menus = 0, swipes = 0, drags = 0, presses = 0, pauses = 0;
    for (int m = 0; m < matches; ++m) {
        SCOPED_TRACE("match " + std::to_string(m));
        log.Clear();
        StartMatch(1000 + m);
        if (HasFatalFailure()) return;
        // The same residue at every load: nothing of the matches before is left.
        const Residue now = Measure(engine);
        // The first match fills the caches (animation frames load as their states first play).
        if (m == 1) loaded = now;
        if (m > 1) EXPECT_EQ(now, *loaded);

        RandomPlayer player(77 + m, scene(), *ball, *teams);
        input.SetScript([&](engine::ScriptedInput& in, std::int64_t) { player.Frame(in); });
        match_test::RunCounter counter;
        counter.Attach(engine.assets(), teams, director);
        const double start = engine::Time::timeAsDouble();
        const int frameCap = whole ? static_cast<int>(kInningBound * 60 * 2) : kShortPlayFrames;
        int frames = 0;
        std::string broken;
        while (broken.empty() && !director->HasEnded() && !player.restartWanted && frames++ < frameCap) {
            engine.Step(1.f / 60.f);
            if (turns->CurrentOuts() < 0 || turns->CurrentOuts() > 3)
                broken = fmt::format("{} outs in a half", turns->CurrentOuts());
            else if (director->Scores()[0] != counter.runs[0] || director->Scores()[1] != counter.runs[1])
                broken = fmt::format("score {}-{} but runs {}-{}", director->Scores()[0], director->Scores()[1],
                                     counter.runs[0], counter.runs[1]);
            else if (engine::Time::timeAsDouble() - start > kInningBound)
                broken = "the match did not end in time";
        }
        if (!broken.empty()) {
            ADD_FAILURE() << broken << " at frame " << frames;
            std::vector<std::string> texts;
            for (const std::string& t : log.Texts())
                if (t.find("Activando animación") == std::string::npos) texts.push_back(t);
            for (std::size_t i = texts.size() > 40 ? texts.size() - 40 : 0; i < texts.size(); ++i)
                std::printf("%s\n", texts[i].c_str());
            std::printf("ball at (%.1f, %.1f, %.1f), state %s\n", ball->WorldPosition().x, ball->WorldPosition().y,
                        ball->WorldPosition().z, engine::EnumName(ball->CurrentState()).c_str());
            for (const auto* team : {&teams->TeamAPlayers(), &teams->TeamBPlayers()})
                for (const auto& f : *team)
                    if (f) {
                        const Vector3 p = f->transform()->position();
                        std::printf("%s at (%.1f, %.1f, %.1f) role %s\n", f->gameObject()->name().c_str(), p.x, p.y, p.z,
                                    f->CurrentRole() ? typeid(*f->CurrentRole()).name() : "-");
                    }
            return;
        }
        ASSERT_FALSE(director->HasFailedToStart());
        ASSERT_TRUE(director->HasEnded() || player.restartWanted || !whole) << "frame cap reached";
        EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty()) << testing::PrintToString(log.Texts(engine::LogLevel::Error));
        swipes += player.swipes, drags += player.drags, presses += player.panelPresses, pauses += player.pauses;
        if (!director->HasEnded()) {
            ++restarts;
        } else {
            ++ended;
            EXPECT_TRUE(log.Contains("Resultado Final: "));
        }
        input.SetScript(nullptr);
        // Leaving the match: by the end screen's button to the main menu when the game has one.
        if (director->HasEnded() && HasMainMenu()) {
            scene().Find("Canvas/GameOverPanel/RestartButton")->GetComponent<engine::Button>()->Click();
            Frames(2);
            EXPECT_EQ(scene().name(), "MainMenu");
            ++menus;
        }
        // Out of the match, the counter's handler gone with it: the channels are as before any match.
        counter.Detach();
        engine.NewScene("Empty");
        Frames(1);
        if (m == 0)
            empty = Measure(engine);
        else
            EXPECT_EQ(Measure(engine), empty) << "after leaving the match";
    }
    engine.NewScene("Empty");
    Frames(1);
    EXPECT_EQ(Measure(engine), empty) << "after the last match";
    EXPECT_GT(swipes + drags + presses, 0);
    std::printf("soak: %d matches (%d ended, %d restarted mid-match, %d left to the main menu); %d swipes, %d stick "
                "drags, %d throw-panel presses, %d pauses\n",
                matches, ended, restarts, menus, swipes, drags, presses, pauses);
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
