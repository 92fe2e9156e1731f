/*
 * Tests how animator controllers are read from JSON and how a clip time becomes a frame. The
 * fixture gives each of its tests a fresh folder and points the engine's animation system at it;
 * those tests write files there, load them by id, through a data asset or through a scene, and
 * check the error text or the resulting pointers. The remaining tests do without the fixture. They
 * check the Player1 and Player2 controllers against what the figures need, and compare the frame
 * lookup and the loop wrap with plain reference arithmetic over many times.
 */
#include "engine/animation/AnimatorController.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <string>

#include <unistd.h>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/SceneLoader.h"
#include "tests/support/EngineFixture.h"

namespace {

namespace fs = std::filesystem;
using engine::AnimationSystem;
using engine::AnimatorController;
using engine::Json;

// A data asset naming a controller, as a character's stats do.
class AnimatedThing : public engine::ScriptableObject {
public:
    AnimatorController* animation = nullptr;
    static void Reflect(engine::TypeBuilder<AnimatedThing>& t) { t.Field("animation", &AnimatedThing::animation); }
};
// Registration lets the asset file below name this class in its "type" field.
ENGINE_REGISTER_TYPE(AnimatedThing);

class AnimatorControllerTest : public testing_support::EngineTest {
protected:
    fs::path dir;
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        dir = fs::path(testing::TempDir()) /
              ("anim_" + std::to_string(::getpid()) + "_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an earlier run with the same process id may have left, so a test sees only
        // the files it writes.
        fs::remove_all(dir);
        fs::create_directories(dir / "Animation");
        engine.Module<AnimationSystem>().SetDirectory(dir / "Animation");
    }
    void TearDown() override { fs::remove_all(dir); }
    void Write(const fs::path& file, const std::string& text) {
        // Creates the parent first, so a test can write to Data/ although SetUp makes only
        // Animation/.
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // The full path of a controller's file, which is how the loader's errors begin.
    std::string Label(const std::string& id) { return (dir / "Animation" / (id + ".json")).string(); }
};

// A controller that loads, for tests where the file's content is not the point.
constexpr const char* kGood =
    R"({"defaultState": "Idle", "states": [{"name": "Idle", "length": 1, "loop": true}]})";

TEST_F(AnimatorControllerTest, ABadFileGivesOneErrorNamingFileStateAndField) {
    // Some cases hold two faults and so fix the order of the checks. The unknown field 'speed' is
    // reported before the empty 'states', and a fault inside state 'Hit' before the default state
    // 'Idle' that does not exist. The last two differ in where the number fails: 1e999 is too
    // large for a double, so the parser refuses it, while 1e39 parses but exceeds the largest
    // float, about 3.4e38.
    const struct {
        const char* text;
        const char* error;  // after "<file>: "
    } cases[] = {
        {R"({"defaultState": "Idle", "states": [)", "malformed JSON: "},
        {R"([1, 2])", "a controller file holds one JSON object"},
        {R"({"defaultState": "Idle"})", "field 'states': missing, or not a non-empty array"},
        {R"({"defaultState": "Idle", "states": [], "speed": 2})", "field 'speed': unknown field"},
        {R"({"states": [{"name": "Idle", "length": 1}]})", "field 'defaultState': missing"},
        {R"({"defaultState": "Run", "states": [{"name": "Idle", "length": 1}]})",
         "field 'defaultState': no state named 'Run'"},
        {R"({"defaultState": "Idle", "states": [{"length": 1}]})", "state #0, field 'name': missing"},
        {R"({"defaultState": "Idle", "states": [{"name": "Idle", "length": 1}, {"name": "Idle", "length": 2}]})",
         "state 'Idle', field 'name': a second state of that name"},
        {R"({"defaultState": "Idle", "states": [{"name": "Idle"}]})", "state 'Idle', field 'length': missing"},
        {R"({"defaultState": "Idle", "states": [{"name": "Idle", "length": 0}]})",
         "state 'Idle', field 'length': must be above zero, got 0"},
        {R"({"defaultState": "Idle", "states": [{"name": "Idle", "length": "1"}]})",
         "state 'Idle', field 'length': expected a number of seconds, got a string"},
        {R"({"defaultState": "Idle", "states": [{"name": "Idle", "length": 1, "loop": 1}]})",
         "state 'Idle', field 'loop': expected true or false, got a number"},
        {R"({"defaultState": "Idle", "states": [{"name": "Hit", "length": 0.5,
              "events": [{"time": 0.1, "method": "A"}, {"time": 0.7, "method": "B"}]}]})",
         "state 'Hit', field 'events[1].time': 0.7 s is outside the clip (0 to 0.5 s)"},
        {R"({"defaultState": "Idle", "states": [{"name": "Hit", "length": 0.5, "events": [{"time": 0.1}]}]})",
         "state 'Hit', field 'events[0].method': missing"},
        {R"({"defaultState": "Idle", "states": [{"name": "Hit", "length": 0.5, "events": [{"time": 0.1, "method": ""}]}]})",
         "state 'Hit', field 'events[0].method': must not be empty"},
        {R"({"defaultState": "Idle", "states": [{"name": "Hit", "length": 0.5, "events": [{"time": 0.1, "method": "A", "arg": 1}]}]})",
         "state 'Hit', field 'events[0].arg': unknown field"},
        {R"({"defaultState": "Idle", "states": [{"name": "Run", "length": 1, "frames": ["a.png", 3]}]})",
         "state 'Run', field 'frames[1]': expected a string, got a number"},
        {R"({"defaultState": "Idle", "states": [{"name": "Idle", "length": 1e999}]})", "malformed JSON: "},
        {R"({"defaultState": "Idle", "states": [{"name": "Idle", "length": 1e39}]})",
         "state 'Idle', field 'length': not a finite number"},
    };
    auto& animation = engine.Module<AnimationSystem>();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new id for each case, Bad0, Bad1 and so on, so no case can meet a result kept from
        // another.
        const std::string id = "Bad" + std::to_string(n++);
        Write(dir / "Animation" / (id + ".json"), c.text);
        std::string error;
        EXPECT_EQ(animation.LoadController(id, &error), nullptr);
        // Only the start is compared, because after "malformed JSON: " comes the parser's own
        // wording.
        EXPECT_TRUE(error.starts_with(Label(id) + ": " + c.error)) << error;
        // An error must stay on one line, even when it quotes the parser.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    std::string error;
    EXPECT_EQ(animation.LoadController("Nowhere", &error), nullptr);
    EXPECT_EQ(error, Label("Nowhere") + ": animation controller file not found");
    // A folder with a controller's file name exists but cannot be read as one, and gets a
    // different message from a missing file.
    fs::create_directories(dir / "Animation" / "Folder.json");
    EXPECT_EQ(animation.LoadController("Folder", &error), nullptr);
    EXPECT_EQ(error, Label("Folder") + ": animation controller file is not a regular file");
    // Ids name files of the animation folder only.
    Write(dir / "Outside.json", kGood);
    // Outside.json exists and would load, so "../Outside" can only fail because of the id itself.
    // "./Idle" would stay inside the folder and is refused all the same: an id is a bare file
    // name, not a path.
    for (const char* id : {"../Outside", "/etc/passwd", "", "./Idle"}) {
        EXPECT_EQ(animation.LoadController(id, &error), nullptr) << id;
        EXPECT_NE(error.find("is not a file name inside the animation folder"), std::string::npos) << id << ": " << error;
    }
}

TEST_F(AnimatorControllerTest, FieldsNameControllersByIdAndShareOneInstance) {
    Write(dir / "Animation" / "Runner.json", kGood);
    Write(dir / "Data" / "Thing.asset.json", R"({"type": "AnimatedThing", "id": "Thing", "animation": "Runner"})");
    std::string error;
    // The asset loads before the scene, so the scene's two references must find the controller the
    // asset already brought in.
    ASSERT_TRUE(engine.assets().LoadDirectory(dir / "Data", &error)) << error;
    AnimatorController* fromAsset = engine.assets().Get<AnimatedThing>("Thing")->animation;
    ASSERT_NE(fromAsset, nullptr);
    EXPECT_EQ(fromAsset->id(), "Runner");

    auto s = engine::SceneLoader::LoadJson(engine, Json::parse(R"({"objects": [
        {"name": "A", "components": [{"type": "Animator", "controller": "Runner"}]},
        {"name": "B", "components": [{"type": "Animator", "controller": "Runner"}]}]})"),
                                           "Anim", "Anim.scene.json", &error);
    ASSERT_TRUE(s) << error;
    engine.ActivateScene(std::move(s));
    auto* a = scene().Find("A")->GetComponent<engine::Animator>();
    // Pointers are compared, not contents: a second load of the same file would give an equal
    // controller at another address and fail here.
    EXPECT_EQ(a->controller(), fromAsset);
    EXPECT_EQ(scene().Find("B")->GetComponent<engine::Animator>()->controller(), fromAsset);
    // No frame has been stepped yet, so activating the scene must be enough to enter the default
    // state.
    EXPECT_EQ(a->CurrentStateName(), "Idle") << "starts in the default state";
}

TEST_F(AnimatorControllerTest, ABadReferenceFailsTheWholeLoadNamingTheField) {
    // Well-formed JSON whose only state lacks its length, so the reference finds a file but the
    // file is refused.
    Write(dir / "Animation" / "Broken.json", R"({"defaultState": "Idle", "states": [{"name": "Idle"}]})");
    // Each value is pasted into the scene text as it stands, which is why the ids carry their own
    // quotes and the 3 is a JSON number. The three cases are a file that is missing, a file that
    // is refused, and a value that is no id at all.
    const struct {
        const char* value;
        std::string reason;
    } cases[] = {
        {R"("Missing")", Label("Missing") + ": animation controller file not found"},
        {R"("Broken")", Label("Broken") + ": state 'Idle', field 'length': missing"},
        {R"(3)", "expected the id of an animation controller"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::string error;
        auto s = engine::SceneLoader::LoadJson(
            engine, Json::parse(std::string(R"({"objects": [{"name": "Figure", "components": [{"type": "Animator", "controller": )") +
                                c.value + "}]}]}"),
            "Anim", "Anim.scene.json", &error);
        EXPECT_EQ(s, nullptr);
        // The scene loader puts file, object, component and field in front of the controller's own
        // error, so the full message for "Missing" names both the scene file and the controller
        // file.
        EXPECT_TRUE(error.starts_with("Anim.scene.json: object 'Figure': component 'Animator', field 'controller': " +
                                      c.reason))
            << error;
    }
}

// The controllers the figures play: the states their roles ask for and the events they relay.
TEST(CharacterControllers, HaveEveryStateAndTheEventsTheFiguresRelay) {
    // A plain engine with no folder set, so the controllers come from wherever the animation
    // system looks by default.
    engine::Engine engine;
    auto& animation = engine.Module<AnimationSystem>();
    for (const char* id : {"Player1", "Player2"}) {
        SCOPED_TRACE(id);
        std::string error;
        const AnimatorController* c = animation.LoadController(id, &error);
        ASSERT_NE(c, nullptr) << error;
        EXPECT_EQ(c->state(c->defaultState()).name, "Idle");
        for (const char* loop : {"Idle", "RunningUp", "RunningDown"}) {
            // FindState gives a negative index for an unknown name, so this must stop the test
            // before the next line uses the index.
            ASSERT_GE(c->FindState(loop), 0) << loop;
            EXPECT_TRUE(c->state(c->FindState(loop)).loop) << loop;
        }
        // Time of the first event calling the method, or -1 when there is none; event times are
        // never negative, so -1 cannot be mistaken for one.
        auto timeOf = [](const AnimatorController::State& s, const char* method) {
            for (const auto& e : s.events)
                if (e.method == method) return e.time;
            return -1.0f;
        };
        const struct {
            const char* state;
            const char* relay;  // called before the end, or null
            float latest;       // the relay's latest acceptable time
        } actions[] = {
            {"HandingBall", nullptr, 0},
            {"TossBall", "RaiseOnTossTriggered", 0.3f},
            {"HittingBall", "RaiseOnHitTriggered", 0.2f},  // a frozen ball is struck promptly
            {"Throwing", "RaiseOnThrowTriggered", 0.3f},
        };
        for (const auto& a : actions) {
            SCOPED_TRACE(a.state);
            ASSERT_GE(c->FindState(a.state), 0);
            const AnimatorController::State& s = c->state(c->FindState(a.state));
            EXPECT_FALSE(s.loop);
            // An exact match is meant: a clip of 0.5 s needs this event at 0.5 s, the last time
            // the loader accepts. A missing event gives -1 and fails here too.
            EXPECT_EQ(timeOf(s, "AnimationActionFinished"), s.length) << "the lock is released at the clip's end";
            if (a.relay) {
                const float t = timeOf(s, a.relay);
                // Fails for a missing relay, which gives -1, and also for one placed at the very
                // start of the clip.
                EXPECT_GT(t, 0.0f);
                EXPECT_LE(t, a.latest);
            }
        }
    }
}

// Animators look frames up in the per-clip table of frame start times; it must give the very frame
// of the division it replaces, at every time, the doubles either side of each frame change too.
TEST(ClipFrames, TheStartTableGivesTheFrameOfThePlainDivisionAtEveryTime) {
    struct Clip {
        float length;
        std::size_t frames;
    };
    // Lengths with no exact binary value, such as 0.4 and a third, make the frame boundaries
    // round. The others cover a single frame and lengths near both ends of the float range.
    std::vector<Clip> clips = {{1.f, 4}, {0.4f, 4}, {1.f / 3.f, 6}, {0.7f, 3}, {0.55f, 2}, {0.1f, 1},
                               {1e-30f, 5}, {3e38f, 7}, {0.3f, 10}};
    engine::Engine engine;
    for (const char* id : {"Player1", "Player2"}) {
        std::string error;
        const AnimatorController* c = engine.Module<AnimationSystem>().LoadController(id, &error);
        ASSERT_NE(c, nullptr) << error;
        // The lengths and frame counts in actual use are checked along with the made-up ones.
        for (const auto& s : c->states()) clips.push_back({s.length, s.frames.size()});
    }
    // A fixed seed gives the same times on every run, so a failure can be repeated.
    std::mt19937_64 random(7);
    for (const Clip& clip : clips) {
        SCOPED_TRACE(testing::Message() << clip.length << " s, " << clip.frames << " frames");
        // A state may have no frames, and then there is no frame to look up.
        if (clip.frames == 0) continue;
        Json frames = Json::array();
        for (std::size_t i = 0; i < clip.frames; ++i) frames.push_back(fmt::format("f{}.png", i));
        Json j = {{"defaultState", "S"},
                  {"states", Json::array({{{"name", "S"}, {"length", clip.length}, {"loop", true}, {"frames", frames}}})}};
        std::string error;
        auto c = AnimatorController::FromJson(j, "Clip", "Clip.json", &error);
        ASSERT_TRUE(c) << error;
        const AnimatorController::State& s = c->state(0);
        // The length passes through JSON and back to a float; if it changed on the way, the times
        // below would probe the wrong boundaries.
        ASSERT_EQ(s.length, clip.length);
        // The edges: both zeros, the clip's end, infinity and the smallest positive double.
        std::vector<double> times = {0.0, -0.0, s.length, HUGE_VAL, std::numeric_limits<double>::denorm_min()};
        for (std::size_t k = 0; k <= clip.frames; ++k) {
            // Where frame k should begin: for 1 s and 4 frames this gives 0, 0.25, 0.5, 0.75 and
            // the end, 1.
            double at = static_cast<double>(k) * s.length / static_cast<double>(clip.frames);
            double below = at, above = at;
            // Rounding can move the real change a step or so away from the computed boundary, so
            // three neighbouring doubles on each side are tried as well.
            for (int step = 0; step < 3; ++step) {
                below = std::nextafter(below, 0.0);
                above = std::nextafter(above, HUGE_VAL);
                times.insert(times.end(), {below, above});
            }
            times.push_back(at);
        }
        // The table's own entries and the double just below each, where an entry that is off by
        // one step would show.
        for (double b : s.frameStarts) times.insert(times.end(), {b, std::nextafter(b, 0.0)});
        // Half a length past the end is included, so times after the last frame are compared too.
        std::uniform_real_distribution<double> within(0.0, 1.5 * s.length);
        for (int i = 0; i < 4000; ++i) times.push_back(within(random));
        std::size_t changes = 0;
        for (double t : times) {
            const std::size_t plain = AnimatorController::FrameIndex(t, s.length, clip.frames);
            ASSERT_EQ(AnimatorController::FrameOf(s, t), plain) << "at " << std::hexfloat << t;
            // Counts the times that are the first double of a new frame by the plain division,
            // meaning the double just below still gives another frame.
            if (t > 0 && AnimatorController::FrameIndex(std::nextafter(t, 0.0), s.length, clip.frames) != plain) ++changes;
        }
        // A clip of 4 frames has 3 changes. The same time can be in the list more than once, so
        // the count may be higher but not lower.
        EXPECT_GE(changes, clip.frames - 1) << "every frame change was probed exactly";
    }
}

// A looping clip's time wraps by one subtraction while it is under two lengths; it must be the
// remainder std::fmod gives, bit for bit, at every time, around the wrap points too.
TEST(ClipFrames, AWrappedLoopTimeIsTheRemainderToTheBit) {
    // Zero and negative lengths are included, so the wrap must agree with std::fmod there as well.
    const float lengths[] = {1.f, 0.4f, 1.f / 3.f, 0.7f, 0.55f, 0.1f, 1e-30f, 3e38f, 0.f, -1.f};
    std::mt19937_64 random(11);
    for (float length : lengths) {
        SCOPED_TRACE(testing::Message() << "length " << length);
        const double l = length;
        std::vector<double> times = {0.0, -0.0, HUGE_VAL, -HUGE_VAL, std::nan(""), -l, 0.5 * l};
        // One, two and three lengths are the wrap points, and two is also where a single
        // subtraction stops being enough. 1.5 lies in the middle of the range where it suffices.
        for (double k : {1.0, 2.0, 3.0, 1.5}) {
            double below = k * l, above = k * l;
            times.push_back(k * l);
            for (int step = 0; step < 3; ++step) {
                // Steps towards minus infinity, not zero, so that for a length of zero the times
                // below it are negative.
                below = std::nextafter(below, -HUGE_VAL);
                above = std::nextafter(above, HUGE_VAL);
                times.insert(times.end(), {below, above});
            }
        }
        // What an animator adds: a frame's step, a float, to a time inside the clip.
        std::uniform_real_distribution<double> inside(0.0, l > 0 ? l : 1.0);
        // For the 0.1 s clip the sum stays below two lengths, while for 1e-30 s nearly any step
        // spans a huge number of them, so both ways of wrapping are reached.
        std::uniform_real_distribution<float> step(0.f, 0.1f);
        for (int i = 0; i < 4000; ++i) times.push_back(inside(random) + step(random));
        // Up to five lengths, for times that need several lengths taken off; a length of zero or
        // less uses 1 instead, to keep the range valid.
        std::uniform_real_distribution<double> far(0.0, 5.0 * (l > 0 ? l : 1.0));
        for (int i = 0; i < 1000; ++i) times.push_back(far(random));
        for (double t : times) {
            // The reference: a time under one length is kept as it is, any other takes the
            // remainder, so 2.5 in a clip of 1 s gives 0.5. NaN fails the comparison and goes to
            // std::fmod, as does every time when the length is zero or negative.
            const double plain = std::fabs(t) < l ? t : std::fmod(t, l);
            const double wrapped = AnimatorController::WrapTime(t, l);
            // Bytes are compared because == would not do: NaN never equals itself, and 0.0 equals
            // -0.0, although std::fmod(-1, 1) is -0.0 and the sign has to match.
            EXPECT_EQ(std::memcmp(&wrapped, &plain, sizeof plain), 0)
                << "at " << std::hexfloat << t << ": " << wrapped << " instead of " << plain;
        }
    }
}

}  // namespace
