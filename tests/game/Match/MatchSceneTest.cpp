// The match scene from Assets: its opening, its checks at load and at the first frame, and whole
// computer-against-computer matches that end with the runs they scored.
#include <fmt/format.h>

#include <fstream>
#include <functional>
#include <regex>

#include <unistd.h>

#include "Scripts/CharacterSystem/Roles/BatterRole.h"
#include "Scripts/CharacterSystem/Scriptables/CharacterStatsScriptable.h"
#include "Scripts/GameSystem/Scriptables/TeamSettingScriptable.h"
#include "engine/audio/HeadlessAudio.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "tests/game/Match/MatchScene.h"

namespace match_test {
namespace {

// Both sides have this many figures in the match scene. The golden opening counts from 1 to it, so
// the scene must hold A1 to A7 and B1 to B7 under just those names.
constexpr int kTeamSize = 7;

// The list is compared whole and in order, so the blocks follow the opening's own steps: title,
// controllers of A, controllers of B, defence, bench, first batter. With seven a side that makes 1
// + 7 + 7 + 1 + 14 + 1 + 7 + 2 = 40 lines.
std::vector<std::string> GoldenOpening() {
    std::vector<std::string> g = {"<color=lime>===== INICIO DEL JUEGO =====</color>"};
    for (int i = 1; i <= kTeamSize; ++i) g.push_back(fmt::format("A{} ha cambiado su controlador a: Human", i));
    for (int i = 1; i <= kTeamSize; ++i) g.push_back(fmt::format("B{} ha cambiado su controlador a: CPU", i));
    g.push_back("--- INICIO DEL JUEGO: Posicionando equipo defensor ---");
    for (int i = 1; i <= kTeamSize; ++i) {
        // Placing the defence hands each fielder his controller again before his role, so the CPU
        // line of B1 to B7 is expected twice in the opening: once in the controller block and once
        // here.
        g.push_back(fmt::format("B{} ha cambiado su controlador a: CPU", i));
        g.push_back(fmt::format("B{} (CPU) ha cambiado al rol: FielderRole", i));
    }
    g.push_back("--- INICIO DEL JUEGO: Enviando equipo atacante a la banca ---");
    for (int i = 1; i <= kTeamSize; ++i) g.push_back(fmt::format("A{} (Human) ha cambiado al rol: OnBenchRole", i));
    g.push_back("<color=cyan>TEAM MANAGER: Preparando bateador: A1</color>");
    g.push_back("A1 (Human) ha cambiado al rol: BatterRole");
    return g;
}

TEST_F(MatchScene, OpensWithTheGoldenSequenceAndCallsTheFirstBatterAfterTwoSeconds) {
    Load();
    // The wait ends at the first batter's line, so the log holds the opening and nothing later.
    // The 600 steps are a limit that turns a match that never calls a batter into a failure
    // instead of a hang.
    ASSERT_TRUE(engine.StepUntil([&] { return log.Contains("Preparando bateador"); }, 600));
    EXPECT_NEAR(engine::Time::time(), 2.0, 0.05);
    // Lines without one of these fragments are left out of the comparison. Within the rest the
    // match is exact, so an extra role change, a missing one or two swapped lines all fail.
    EXPECT_EQ(LinesWith({"ha cambiado", "INICIO", "TEAM MANAGER"}), GoldenOpening());
    EXPECT_TRUE(log.Texts(engine::LogLevel::Warning).empty()) << testing::PrintToString(log.Texts(engine::LogLevel::Warning));
    EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty()) << testing::PrintToString(log.Texts(engine::LogLevel::Error));
    auto* name = scene().Find("Canvas/TeamAName")->GetComponent<engine::Text>();
    // A side played by a person is marked "[Tú]" before its name. The computer matches further
    // down expect "[CPU]" in the same place.
    EXPECT_EQ(name->text(), "[Tú] Nico");
    EXPECT_EQ(scene().Find("Canvas/Inning")->GetComponent<engine::Text>()->text(), "Inning #1");
    EXPECT_FALSE(scene().Find("Canvas/GameOverPanel")->activeSelf());
}

// ---- checks -------------------------------------------------------------------------------------

engine::Json ReadScene(const std::filesystem::path& root, const std::string& name) {
    // The file is parsed anew on each call, so a test can edit its copy freely and the next case
    // starts again from the unedited scene.
    std::ifstream in(root / "Scenes" / (name + ".scene.json"));
    return engine::Json::parse(in);
}
engine::Json ReadMatchScene(const std::filesystem::path& root) { return ReadScene(root, "Match"); }

// The component of that type on the object at `path` ("TeamA/A3").
engine::Json& Component(engine::Json& scene, const std::string& path, const std::string& type) {
    // Goes down the object tree one name at a time. For "TeamA/A3" the first turn takes "TeamA"
    // (slash at 5) and moves to its children with start at 6; the second finds no more slashes,
    // takes "A3" and looks through its components. The result is a reference into the caller's
    // document, so erasing or assigning through it changes the scene that is loaded next.
    engine::Json* list = &scene["objects"];
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        engine::Json* found = nullptr;
        // The loop does not stop at a match: if two siblings share a name, the last one is taken.
        for (engine::Json& o : *list)
            if (o["name"] == name) found = &o;
        if (!found) break;
        if (slash == std::string::npos) {
            for (engine::Json& c : (*found)["components"])
                if (c["type"] == type) return c;
            break;
        }
        list = &(*found)["children"];
        start = slash + 1;
    }
    // A wrong object name and a missing component both end here. Throwing stops the test, so a
    // mistyped row cannot go on with a scene that was never edited.
    throw std::runtime_error("no " + type + " on " + path);
}

// Every button of the match clicks, through the canvas's one source.
TEST_F(MatchScene, EveryButtonClicksThroughTheCanvasSource) {
    engine::Json json = ReadMatchScene(root);
    int buttons = 0;
    // The lambda is held in a std::function because it calls itself for the children. The path so
    // far travels along as text, so a failure names the object in full, such as
    // "Canvas/PauseButton".
    std::function<void(const engine::Json&, const std::string&)> walk = [&](const engine::Json& list, const std::string& at) {
        for (const engine::Json& o : list) {
            const std::string path = at + o["name"].get<std::string>();
            bool button = false, sound = false;
            // An object without a component list counts as having an empty one, and so as neither
            // button nor sound.
            for (const engine::Json& c : o.value("components", engine::Json::array())) {
                button = button || c["type"] == "Button";
                if (c["type"] == "ButtonClickSound") {
                    sound = true;
                    EXPECT_EQ(c["clip"]["asset"], "UIClick") << path;
                    EXPECT_EQ(c["audioSource"]["object"], "Canvas") << path;
                }
            }
            if (button) ++buttons;
            // Equality checks both directions: a button without its click sound fails, and so does
            // a click sound on something that is no button.
            EXPECT_EQ(button, sound) << path;
            if (o.contains("children")) walk(o["children"], path + "/");
        }
    };
    walk(json["objects"], "");
    // The comparison above also holds for a tree with no buttons at all, so the total is pinned.
    // Adding a button to the scene means changing this number.
    EXPECT_EQ(buttons, 8);

    Load();
    Frames(1);
    scene().Find("Canvas/PauseButton")->GetComponent<engine::Button>()->Click();
    const auto& plays = engine::HeadlessAudio::Get().plays();
    // An ASSERT, because the next lines read plays[0]. Exactly one play also shows that the single
    // click did not sound twice and that nothing else had played by then.
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].source, "Canvas");
    EXPECT_EQ(plays[0].clip, "UIClick");
}

// Each row breaks one field in an otherwise whole scene. The 14 reference rows are tried twice,
// with the field left out and with the field set to null, and the one value row only left out: 29
// refused loads in all.
TEST_F(MatchScene, AMissingRequiredReferenceIsALoadError) {
    struct Case {
        const char* object;
        const char* type;
        const char* field;
        // The last word of the expected message. Most rows are references and leave it at the
        // default; a row for a plain value writes "value" itself.
        const char* what = "reference";
    } cases[] = {
        {"GameDirector", "GameDirector", "turnManager"},
        {"GameDirector", "CharactersInjector", "ballController"},
        {"GameDirector", "CharactersInjector", "aimingController"},
        {"GameDirector", "CharactersInjector", "touchHandler"},
        {"TeamA/A3", "CharacterEntity", "pathAgent"},
        {"TeamA/A3", "CharacterEntity", "tossView"},
        {"TeamA/A3", "CharacterEntity", "handAttach"},
        {"TeamB/B2", "CharacterEntity", "characterSignal"},
        {"TeamB/B2", "CharacterEntity", "liveGameStatus"},
        {"TeamB/B2", "CharacterEntity", "runnerArrivalSignal"},
        {"TeamB/B2", "CharacterEntity", "fieldLayout"},
        {"TossSpot", "TossView", "ballStateSignal"},
        {"BallShadow", "ShadowBallView", "spriteRenderer"},
        {"Canvas/Aim", "AimingController", "ballStateSignal"},
        {"TouchInput", "TouchHandler", "press", "value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        for (bool asNull : {false, true}) {
            if (asNull && std::string(c.what) != "reference") continue;  // null is no binding's shape
            // A fresh document for each try keeps the faults from adding up; otherwise a later row
            // could be answered with the message of an earlier one.
            engine::Json json = ReadMatchScene(root);
            engine::Json& component = Component(json, c.object, c.type);
            if (asNull)
                component[c.field] = nullptr;
            else
                component.erase(c.field);
            std::string error;
            // The document is handed over already parsed, and the file name goes in beside it to
            // head the error message. A refused load gives null and fills `error`.
            EXPECT_EQ(engine::SceneLoader::LoadJson(engine, json, "Match", "Match.scene.json", &error), nullptr);
            EXPECT_EQ(error, fmt::format("Match.scene.json: object '{}': component '{}', field '{}': missing required {}",
                                         c.object, c.type, c.field, c.what));
        }
    }
    // What the game's rules let be absent still loads: the figure's marker, hint and stick, the
    // ball's cameras and effects, the director's labels and end panel, the throw panel.
    engine::Json json = ReadMatchScene(root);
    // These erasures gather in one document, unlike the rows above, so a single load shows that
    // the fields can be absent together. If one of them became required, the message streamed
    // below would name it.
    for (const char* f : {"playerIndicator", "swipeToTossIndicator", "movementJoystick"})
        Component(json, "TeamA/A1", "CharacterEntity").erase(f);
    for (const char* f : {"handCamera", "ballCamera"}) Component(json, "Ball", "BallController").erase(f);
    for (const char* f : {"ballTrail", "bounceEffect", "audioSource"}) Component(json, "Ball", "BallView").erase(f);
    for (const char* f : {"teamAScoreText", "inningText", "gameOverPanel", "winnerText", "teamAOutsContainer"})
        Component(json, "GameDirector", "GameDirector").erase(f);
    std::string error;
    EXPECT_NE(engine::SceneLoader::LoadJson(engine, json, "Match", "Match.scene.json", &error), nullptr) << error;
}

// The menus, the ball's body and the buttons' sounds: every field that cannot be empty.
TEST_F(MatchScene, AFrontEndSceneOrBallMissingARequiredFieldIsALoadError) {
    // The same check as for the match's references, but each row also names its scene, which picks
    // the file to read and the name that opens the expected message. Here fields are only left
    // out, not set to null.
    struct Case {
        const char* scene;
        const char* object;
        const char* type;
        const char* field;
        const char* what = "reference";
    } cases[] = {
        {"MainMenu", "MainMenu", "MainMenuUIManager", "sceneToLoad", "value"},
        {"MainMenu", "MainMenu", "MainMenuUIManager", "videoPlayer"},
        {"MainMenu", "MainMenu", "MainMenuUIManager", "playButton"},
        {"MainMenu", "MainMenu", "MainMenuUIManager", "startButtonAppearFeedbacks"},
        {"MainMenu", "Canvas/Intro", "VideoPlayer", "clip", "value"},
        {"CharacterSelection", "CharacterSelection", "CharacterSelectionUIManager", "sceneToLoad", "value"},
        {"CharacterSelection", "CharacterSelection", "CharacterSelectionUIManager", "teamB"},
        {"CharacterSelection", "CharacterSelection", "CharacterSelectionUIManager", "characterTwoView"},
        {"CharacterSelection", "CharacterSelection", "CharacterSelectionUIManager", "startButton"},
        {"CharacterSelection", "Canvas/CardOne", "CharacterSelectorUIView", "characterStats"},
        {"CharacterSelection", "Canvas/CardTwo", "CharacterSelectorUIView", "unSelectedFeedback"},
        {"Match", "GameDirector", "GameDirector", "sceneToLoad", "value"},
        {"Match", "Canvas/PauseButton", "ButtonClickSound", "clip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} {}", c.type, c.field));
        engine::Json json = ReadScene(root, c.scene);
        Component(json, c.object, c.type).erase(c.field);
        std::string error;
        EXPECT_EQ(engine::SceneLoader::LoadJson(engine, json, c.scene, std::string(c.scene) + ".scene.json", &error), nullptr);
        EXPECT_EQ(error, fmt::format("{}.scene.json: object '{}': component '{}', field '{}': missing required {}", c.scene,
                                     c.object, c.type, c.field, c.what));
    }
    // The ball's body may be left to the ball's own object, but one there must be.
    engine::Json json = ReadMatchScene(root);
    // First half of the pair: the field is gone but the Ball still has its own BallView, so the
    // load succeeds. The same document is then stripped further, which leaves the missing
    // component as the difference between the two loads.
    Component(json, "Ball", "BallController").erase("view");
    std::string error;
    EXPECT_NE(engine::SceneLoader::LoadJson(engine, json, "Match", "Match.scene.json", &error), nullptr) << error;
    for (engine::Json& o : json["objects"]) {
        if (o["name"] != "Ball") continue;
        auto& list = o["components"];
        // This needs a BallView on the Ball, since the end iterator cannot be erased. The search
        // must therefore run on a document whose Ball still has that component.
        list.erase(std::find_if(list.begin(), list.end(), [](const engine::Json& c) { return c["type"] == "BallView"; }));
    }
    // The shadow's link to the ball's view goes as well. It would otherwise point at a component
    // that no longer exists, and the load could be refused for that link instead of for the Ball's
    // controller.
    Component(json, "BallShadow", "ShadowBallView").erase("ballView");
    EXPECT_EQ(engine::SceneLoader::LoadJson(engine, json, "Match", "Match.scene.json", &error), nullptr);
    EXPECT_EQ(error, "Match.scene.json: object 'Ball': component 'BallController', field 'view': missing required reference");
    // What the menus may leave out still loads: the selection's first-frame listeners, a button
    // sound's source (the object's own).
    engine::Json selection = ReadScene(root, "CharacterSelection");
    Component(selection, "CharacterSelection", "CharacterSelectionUIManager").erase("onInit");
    EXPECT_NE(engine::SceneLoader::LoadJson(engine, selection, "CharacterSelection", "CharacterSelection.scene.json", &error), nullptr)
        << error;
}

// Finite tuning values past what play can take (a ball that gains speed at every bounce, more
// innings than a match could last, a number whose square leaves the float range).
TEST_F(MatchScene, ATuningValueThatWouldOverflowOrNeverSettleIsALoadError) {
    // Each row writes one number into a field that stays present and has the right kind, so what
    // is refused is the range alone. `error` is the tail of the message, after the object,
    // component and field.
    struct Case {
        const char* object;
        const char* type;
        const char* field;
        // Kept as a Json value so that a row can hold a whole number or a fraction, and reaches
        // the loader just as a scene file would give it. The message repeats the number: 1.01 is
        // answered with "got 1.01", and -2e6 with "got -2000000".
        engine::Json value;
        const char* error;
    } cases[] = {
        {"Ball", "BallView", "bounceMultiplier", 1.5, "must be from 0 to 1, got 1.5"},
        {"Ball", "BallView", "spinDecay", 1.01, "must be from 0 to 1, got 1.01"},
        {"Ball", "BallView", "groundFriction", -0.5, "must be from 0 to 1, got -0.5"},
        {"Ball", "BallView", "ballMass", 0, "must be above zero, got 0"},
        {"Ball", "BallView", "dragCoefficient", 1e30, "must be from -1000000 to 1000000, got 1e+30"},
        {"TouchInput", "TouchHandler", "maxSwipeDistance", -2e6, "must be from -1000000 to 1000000, got -2000000"},
        {"GameDirector", "GameDirector", "totalInnings", 1001, "must be from -2147483648 to 1000, got 1001"},
        {"TeamB/B3", "PathAgent", "acceleration", 0, "must be above zero, got 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        engine::Json json = ReadMatchScene(root);
        Component(json, c.object, c.type)[c.field] = c.value;
        std::string error;
        EXPECT_EQ(engine::SceneLoader::LoadJson(engine, json, "Match", "Match.scene.json", &error), nullptr);
        EXPECT_EQ(error, fmt::format("Match.scene.json: object '{}': component '{}', field '{}': {}", c.object, c.type,
                                     c.field, c.error));
    }
}

// These two scenes are well formed, so the loader takes them; the fault shows only when the match
// tries to start. Each case edits its own copy of the scene and expects a single error that names
// the object, component and field.
TEST_F(MatchScene, ARosterTooSmallOrASettingWithoutStatsKeepsTheMatchFromStarting) {
    struct Case {
        const char* name;
        std::function<void(engine::Json&)> edit;
        std::string error;
    };
    const Case cases[] = {
        {"roster",
         [](engine::Json& j) {
             // Dropping the last entry leaves 6 of the 7 figures, one short of the smallest roster
             // allowed.
             auto& roster = Component(j, "GameDirector", "TeamManager")["teamBPlayers"];
             roster.erase(roster.end() - 1);
         },
         "Match: object 'GameDirector', component 'TeamManager', field 'teamBPlayers': 6 figures, but a team needs at "
         "least 7 (7 defensive spots; every base taken and a batter)"},
        {"stats", [](engine::Json& j) { Component(j, "GameDirector", "GameDirector")["teamASettings"] = {{"asset", "NoStats"}}; },
         "Match: object 'GameDirector', component 'GameDirector', field 'teamASettings': team setting 'NoStats' has no "
         "TeamCharacterStat"},
    };
    // Created before the scenes are loaded so that the name in the second case resolves to a real
    // asset. Nothing is filled in, which is the fault that case needs: a setting that exists but
    // has no stats.
    engine.assets().Create<Tarrowind::GameSystem::Scriptables::TeamSettingScriptable>("NoStats");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases run in one engine and one log. Without the clearing, the error of the first
        // case would be counted in the second.
        log.Clear();
        engine::Json json = ReadMatchScene(root);
        c.edit(json);
        std::string error;
        auto loaded = engine::SceneLoader::LoadJson(engine, json, "Match", "Match.scene.json", &error);
        // The load itself must succeed. An ASSERT, because the scene is moved into the engine
        // right after and could not be activated if it were null.
        ASSERT_NE(loaded, nullptr) << error;
        engine::Scene& s = engine.ActivateScene(std::move(loaded));
        Frames(150);
        auto* d = s.FindObjectOfType<GameDirector>();
        EXPECT_TRUE(d->HasFailedToStart());
        // The whole list of errors is compared, so the fault must be reported once and not again
        // on later frames.
        EXPECT_EQ(log.Texts(engine::LogLevel::Error), std::vector<std::string>{c.error});
        EXPECT_FALSE(log.Contains("INICIO DEL JUEGO"));
        // A match that could not start has an exit status of its own, 4, which a calling script
        // can tell from a match that was played.
        EXPECT_EQ(HeadlessMatch::ExitStatus(engine), 4);
    }
}

TEST_F(MatchScene, TheProgramExitsWithAnErrorWhenTheSceneDoesNotLoad) {
    // An assets folder whose match scene lacks a required reference.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / fmt::format("quorrel-match-{}", ::getpid());
    // The process id keeps runs at the same time apart, but an id can come round again, so a
    // folder left by an earlier run is cleared first.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "Scenes");
    // The other folders are linked, not copied; only Scenes is real and holds the altered match.
    // The targets are made absolute because a relative link is resolved from the folder it lies
    // in, not from the working directory.
    for (const char* sub : {"Data", "Animation", "Art", "Shaders"}) std::filesystem::create_directory_symlink(std::filesystem::absolute(root / sub), dir / sub);
    engine::Json json = ReadMatchScene(root);
    Component(json, "Ball", "BallController").erase("ballStateSignal");
    // The stream is a temporary, destroyed at the end of this statement, so the file is written
    // out and closed before the program below reads it.
    std::ofstream(dir / "Scenes" / "Match.scene.json") << json.dump();

    engine::HeadlessOptions options;
    HeadlessMatch::Configure(options, 1);
    // Set after Configure, so that this folder is the one used whatever the options held before.
    options.assetsRoot = dir;
    testing::internal::CaptureStdout();
    const int status = engine::RunHeadless(options);
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    // remove_all deletes symbolic links without following them, so the real asset folders stay
    // untouched.
    std::filesystem::remove_all(dir);
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("object 'Ball': component 'BallController', field 'ballStateSignal': missing required reference"),
              std::string::npos)
        << out;
}

// ---- whole matches ------------------------------------------------------------------------------

class CpuMatch : public MatchScene {
protected:
    // The seed is set before the load, so random numbers drawn while the scene starts belong to
    // the repeatable match too. The counter needs the loaded scene's teams and director and is
    // attached before any step is played. An ASSERT in a helper leaves only the helper: the
    // calling test goes on after Play.
    void Play(std::uint32_t seed, int innings = 1) {
        engine::Random::InitState(seed);
        Load(innings);
        counter.Attach(engine.assets(), teams, director);
        ASSERT_TRUE(PlayToTheEnd()) << "seed " << seed << " did not end";
    }
    // The scores of the "Resultado Final" line.
    std::pair<int, int> FinalScores() const {
        // Matches the whole line, with A's name first and B's second. "Resultado Final: [CPU]
        // Nico: 3 - [CPU] Vera: 1" gives {3, 1}. The names and the [CPU] mark are fixed, so the
        // pattern fits computer matches between these two only.
        const std::regex line(R"(^Resultado Final: \[CPU\] Nico: (\d+) - \[CPU\] Vera: (\d+)$)");
        std::smatch m;
        for (const std::string& t : log.Texts())
            if (std::regex_match(t, m, line)) return {std::stoi(m[1]), std::stoi(m[2])};
        // Records the failure without stopping, then returns scores that no count of runs can
        // equal.
        ADD_FAILURE() << "no final result";
        return {-1, -1};
    }
    // Every toss is struck before the next toss or reset.
    void ExpectEveryTossStruck() const {
        // A toss line sets the flag and a hit line clears it, so toss, hit, toss passes while
        // toss, toss fails at the second one.
        bool tossed = false;
        int tosses = 0;
        for (const std::string& t : log.Texts()) {
            if (t.find("hace el toss.") != std::string::npos) {
                EXPECT_FALSE(tossed) << "a toss never struck";
                tossed = true;
                ++tosses;
            } else if (t.starts_with("Pelota golpeada")) {
                tossed = false;
            }
        }
        // A log without tosses would pass the loop untouched, so at least one is demanded.
        EXPECT_GT(tosses, 0);
    }
    // A tally kept apart from the game's own score: runs[0] is held against the first number of
    // the final line and runs[1] against the second.
    RunCounter counter;
};

// The largest numbers the stats take still make a match that ends with the runs it scored: the
// bound refuses only what play cannot take.
TEST_F(CpuMatch, FiguresAtTheLargestStatsTheLoaderTakesStillEndTheMatch) {
    // The stats are changed in the engine's asset store before Play loads the scene, so the
    // figures start with them. SetFieldByName answers false if it cannot set the field, and the
    // ASSERT then stops the test from playing with ordinary numbers.
    for (const char* id : {"Player1Stats", "Player2Stats"}) {
        auto* stats = engine.assets().Get<Tarrowind::CharacterSystem::Scriptables::CharacterStatsScriptable>(id);
        for (const char* field : {"runningToBaseSpeed", "runningFieldSpeed", "runningToPositionsMin", "runningToPositionsMax",
                                  "throwingStrength", "catchRadius", "battingPower"})
            ASSERT_TRUE(engine::SetFieldByName(*stats, field, 1000.f)) << field;
    }
    Play(5);
    const auto [a, b] = FinalScores();
    EXPECT_EQ(a, counter.runs[0]);
    EXPECT_EQ(b, counter.runs[1]);
    EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty()) << testing::PrintToString(log.Texts(engine::LogLevel::Error));
}

TEST_F(CpuMatch, OneInningPlaysBothHalvesInOrderAndEnds) {
    Play(11);
    // The match's milestones, in order.
    const std::vector<std::string> expected = {
        "<color=lime>===== INICIO DEL JUEGO =====</color>",
        "--- INICIO DEL JUEGO: Posicionando equipo defensor ---",
        "--- INICIO DEL JUEGO: Enviando equipo atacante a la banca ---",
        "<color=yellow>GAME MANAGER: ¡3 Outs! Fin de la media entrada.</color>",
        "<color=lime>INICIO: Inning 1 - Parte Baja</color>",
        "--- INTERCAMBIO (Paso 1: Intercambiando listas) ---",
        "--- INTERCAMBIO (Paso 2: Limpiando el campo y enviando a TODOS a la banca) ---",
        "--- INTERCAMBIO (Paso 3: Posicionando nuevos defensores) ---",
        "--- INTERCAMBIO (Paso 4: Esperando 2 segundos a que se posicionen...) ---",
        "--- INTERCAMBIO (Paso 5: Transición completada) ---",
        "<color=yellow>GAME MANAGER: ¡3 Outs! Fin de la media entrada.</color>",
        "<color=lime>===== FIN DEL JUEGO =====</color>",
    };
    // One inning has two halves, so the line for three outs comes twice, with the five steps of
    // the exchange between them. After the second there is no exchange: the end of the game
    // follows at once.
    EXPECT_EQ(LinesWith({"=====", "--- INICIO", "INTERCAMBIO", "GAME MANAGER", "INICIO: Inning"}), expected);
    const auto [a, b] = FinalScores();
    EXPECT_EQ(a, counter.runs[0]);
    EXPECT_EQ(b, counter.runs[1]);
    EXPECT_EQ(scene().Find("Canvas/TeamAScore")->GetComponent<engine::Text>()->text(), std::to_string(a));
    EXPECT_EQ(scene().Find("Canvas/TeamBScore")->GetComponent<engine::Text>()->text(), std::to_string(b));
    EXPECT_TRUE(scene().Find("Canvas/GameOverPanel")->activeSelf());
    const std::string winner = scene().Find("Canvas/GameOverPanel/WinnerText")->GetComponent<engine::Text>()->text();
    // A tie is tested first, so the second choice only has to tell which side has more: 2 to 1
    // names Nico, 1 to 2 names Vera.
    EXPECT_EQ(winner, a == b ? "¡EMPATE!" : a > b ? "¡EL EQUIPO DE [CPU] Nico HA GANADO!" : "¡EL EQUIPO DE [CPU] Vera HA GANADO!");
    ExpectEveryTossStruck();
    EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty()) << testing::PrintToString(log.Texts(engine::LogLevel::Error));
}

// The field as tuned: hits go into the field, fielders catch, both kinds of out and runs happen.
TEST_F(CpuMatch, PlaysLikeTheGame) {
    // The minimum counts below are for the match of this seed. A change to the tuning, or to the
    // order in which random numbers are drawn, gives a different match and can move them.
    Play(3);
    EXPECT_GE(log.Count("¡FLYOUT! Bateador"), 1u);
    EXPECT_GE(log.Count("¡OUT EN BASE"), 1u);
    EXPECT_GE(counter.runs[0] + counter.runs[1], 1);
    EXPECT_GE(log.Count("atrapando la bola"), 6u);
    EXPECT_GE(log.Count("lanza a"), 3u);
    // A strike always rises off the toss spot a couple of metres first.
    EXPECT_EQ(log.Count("hace el toss."), log.Count("Pelota golpeada"));
}

// Each run in an engine of its own, as each run of the program is.
std::vector<std::string> PlayInAFreshEngine(std::uint32_t seed) {
    // The capture is made before the engine, so it takes the log from the start and is destroyed
    // after it. The data is loaded ahead of the scene, which refers to assets by name, and the
    // seed is set just before the scene, so nothing in the set-up uses up random numbers.
    engine::LogCapture capture;
    engine::Engine e;
    const auto root = engine::DefaultAssetsRoot();
    e.Module<engine::AnimationSystem>().SetDirectory(root / "Animation");
    e.Module<engine::SpriteLibrary>().SetDirectory(root / "Art");
    std::string error;
    EXPECT_TRUE(e.assets().LoadDirectory(root / "Data", &error)) << error;
    e.SetSceneLoader(engine::SceneLoader::FromDirectory(root / "Scenes"));
    engine::Random::InitState(seed);
    EXPECT_TRUE(e.LoadSceneNow(Tarrowind::GameSystem::Managers::HeadlessMatch::SceneName));
    EXPECT_TRUE(Tarrowind::GameSystem::Managers::HeadlessMatch::Prepare(e, 1));
    auto* d = Tarrowind::GameSystem::Managers::HeadlessMatch::FindDirector(e);
    // At most 60 * 60 * 15 = 54000 steps, so a match that never ends fails instead of running on.
    EXPECT_TRUE(e.StepUntil([&] { return d->HasEnded(); }, 60 * 60 * 15));
    // The match scene is replaced before the log is read, so lines written while it goes away are
    // compared too.
    e.NewScene("Empty");
    return capture.Texts();
}

TEST(CpuMatchDeterminism, TheSameSeedPlaysTheSameMatch) {
    const std::vector<std::string> first = PlayInAFreshEngine(5);
    const std::vector<std::string> second = PlayInAFreshEngine(5);
    // The loop indexes both lists by the length of the first, so the lengths must agree before it
    // runs. It then stops at the first line that differs, the one where the two matches part.
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "line " << i;
    // Two matches that broke off at the same point would also have equal logs; a final result
    // shows that this one was played out.
    EXPECT_NE(std::find_if(first.begin(), first.end(), [](const std::string& t) { return t.starts_with("Resultado Final"); }),
              first.end());
}

class TwentyMatches : public CpuMatch, public testing::WithParamInterface<std::uint32_t> {};

TEST_P(TwentyMatches, EndsWithTheRunsItScored) {
    Play(GetParam());
    const auto [a, b] = FinalScores();
    EXPECT_EQ(a, counter.runs[0]);
    EXPECT_EQ(b, counter.runs[1]);
    ExpectEveryTossStruck();
    EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty()) << testing::PrintToString(log.Texts(engine::LogLevel::Error));
}

// The end of the range is left out: seeds 100 to 119, twenty matches, each reported as a test of
// its own.
INSTANTIATE_TEST_SUITE_P(Seeds, TwentyMatches, testing::Range<std::uint32_t>(100, 120));

}  // namespace
}  // namespace match_test
