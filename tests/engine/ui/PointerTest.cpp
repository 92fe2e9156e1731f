// The pointer over the UI: button looks by state, enter and exit of the topmost target, and the
// scene-bound events a scene file names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneLoader.h"
#include "engine/core/Screen.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEvent.h"
#include "tests/support/EngineFixture.h"

namespace {

// The scene loader creates the recorders, so the tests have no place to hand them a list; they
// share this static one instead, and SetUp empties it because it outlives each test.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// A listener that scene files may name.
class Recorder : public engine::Component {
public:
    // Set from the scene file through Reflect, so entries from several recorders can be told
    // apart, as in "A.Ping".
    std::string tag = "r";
    void Ping() { Calls().push_back(tag + ".Ping"); }
    void Pong() { Calls().push_back(tag + ".Pong"); }
    static void Reflect(engine::TypeBuilder<Recorder>& t) { t.Field("tag", &Recorder::tag); }
};
// Registering makes the type and its two methods known by name to scene files. A name not
// registered here fails to load with "unknown method", as "Missing" does further down.
ENGINE_REGISTER_TYPE(Recorder);
UI_EVENT_METHOD(Recorder, Ping);
UI_EVENT_METHOD(Recorder, Pong);

using engine::Button;
using engine::ButtonState;
using engine::Vector2;

class PointerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        engine::Screen::SetSize(800, 600);
        Calls().clear();
    }
    // The screen size is static, so without this the next tests would run at 800 x 600.
    void TearDown() override { engine::Screen::SetSize(engine::Screen::DefaultWidth, engine::Screen::DefaultHeight); }

    // A canvas over an 800 x 600 screen; 100 x 100 widgets are placed by their centre's offset
    // from the screen's centre (400, 300).
    void Load(const std::string& objects) {
        // The given objects become children of the canvas, so tests find them by paths such as
        // Canvas/B; several are passed as one string joined with commas.
        const auto json = engine::Json::parse(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
            "children": [)" + objects + "]}]}");
        std::string error;
        auto s = engine::SceneLoader::LoadJson(engine, json, "P", "P.scene.json", &error);
        ASSERT_TRUE(s) << error;
        engine.ActivateScene(std::move(s));
    }
    // x is the offset of the centre from the screen's centre and y stays 0: x = 60 gives a widget
    // from 410 to 510. No size is written, so the default 100 x 100 applies.
    static std::string Widget(const char* name, int x, const std::string& components) {
        return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "RectTransform", "anchoredPosition": [)" +
               std::to_string(x) + R"(, 0]}, )" + components + "]}";
    }
    // The path must name an object in the scene, since what Find returns is used unchecked.
    template <class T>
    T* Get(const char* path) { return scene().Find(path)->GetComponent<T>(); }

    // Kept for the whole test, so the pointer's place and the held press carry over from one step
    // to the next.
    engine::ScriptedInput input{engine};
};

TEST_F(PointerTest, AButtonsStateFollowsThePointerAndItsTintColoursItsImage) {
    // The green of 0.5 in the image's own colour shows that the tint multiplies it: hovered gives
    // (1 x 0.5, 0.5 x 1, 1, 1).
    Load(Widget("B", 0, R"({"type": "Image", "color": [1, 0.5, 1, 1]}, {"type": "Button",
        "normalColor": [1, 1, 1, 1], "hoveredColor": [0.5, 1, 1, 1], "pressedColor": [0.25, 1, 1, 1],
        "notInteractableColor": [1, 1, 1, 0.5]})"));
    Button* b = Get<Button>("Canvas/B");
    const engine::Image* image = Get<engine::Image>("Canvas/B");
    struct Step {
        const char* what;
        void (*act)(engine::ScriptedInput&, Button&);
        ButtonState state;
        engine::Color drawn;
    };
    // Each step starts from where the last one left the pointer and button. Dragging off shows
    // Normal but keeps the press, so coming back gives Pressed without a new one; and becoming
    // interactable again gives Hovered at once, as the pointer never left.
    const Step steps[] = {
        {"nothing yet", [](engine::ScriptedInput&, Button&) {}, ButtonState::Normal, {1, 0.5f, 1, 1}},
        {"pointer over it", [](engine::ScriptedInput& in, Button&) { in.MovePointer({400, 300}); }, ButtonState::Hovered, {0.5f, 0.5f, 1, 1}},
        {"pressed on it", [](engine::ScriptedInput& in, Button&) { in.PressPointer(); }, ButtonState::Pressed, {0.25f, 0.5f, 1, 1}},
        {"dragged off while held", [](engine::ScriptedInput& in, Button&) { in.MovePointer({100, 100}); }, ButtonState::Normal, {1, 0.5f, 1, 1}},
        {"back over it, still held", [](engine::ScriptedInput& in, Button&) { in.MovePointer({410, 300}); }, ButtonState::Pressed, {0.25f, 0.5f, 1, 1}},
        {"released over it", [](engine::ScriptedInput& in, Button&) { in.ReleasePointer(); }, ButtonState::Hovered, {0.5f, 0.5f, 1, 1}},
        {"made not interactable", [](engine::ScriptedInput&, Button& b) { b.interactable = false; }, ButtonState::NotInteractable, {1, 0.5f, 1, 0.5f}},
        {"interactable again", [](engine::ScriptedInput&, Button& b) { b.interactable = true; }, ButtonState::Hovered, {0.5f, 0.5f, 1, 1}},
        {"pointer away", [](engine::ScriptedInput& in, Button&) { in.MovePointer({700, 500}); }, ButtonState::Normal, {1, 0.5f, 1, 1}},
    };
    for (const Step& s : steps) {
        s.act(input, *b);
        Frames(1);
        EXPECT_EQ(b->state(), s.state) << s.what;
        EXPECT_EQ(image->DrawColor(), s.drawn) << s.what;
    }
}

TEST_F(PointerTest, AButtonHiddenWhileHoveredComesBackAtRest) {
    Load(Widget("B", 0, R"({"type": "Image"}, {"type": "Button"})"));
    Button* b = Get<Button>("Canvas/B");
    input.PressPointerAt({400, 300});
    Frames(1);
    ASSERT_EQ(b->state(), ButtonState::Pressed);
    b->gameObject()->SetActive(false);
    input.MovePointer({700, 500});
    input.ReleasePointer();
    Frames(1);
    b->gameObject()->SetActive(true);
    // No frame has run since the object was shown, so hover and press must have been cleared
    // already, not by the next pointer update.
    EXPECT_EQ(b->state(), ButtonState::Normal);
}

// With nothing hovered or pressed the looks are written only to the buttons a frame lit; each step
// checks every button's flags against what writing the whole scene's active buttons gives.
TEST_F(PointerTest, ButtonLooksMatchTheWholeWalkWhenNothingIsHoveredOrPressed) {
    // "E" is hovered through its events while its button is disabled: the walk still lights that
    // button, and its object going inactive delivers no disable to clear it.
    Load(Widget("A", 0, R"({"type": "Button"})") + ", " + Widget("E", 200, R"({"type": "PointerEvents"}, {"type": "Button"})"));
    Button* a = Get<Button>("Canvas/A");
    Button* e = Get<Button>("Canvas/E");
    e->SetEnabled(false);
    struct Flags {
        bool over, pressed;
        bool operator==(const Flags&) const = default;
    };
    struct Step {
        const char* what;
        void (*act)(engine::ScriptedInput&, Button& e);
        Flags a, e;
    };
    // The over flag follows the pointer, while pressed lasts until the release, hence {false,
    // true} when dragged off. E keeps over while hidden, since an inactive button is not written,
    // and loses it in the first frame after it is shown.
    const Step steps[] = {
        {"over A", [](engine::ScriptedInput& in, Button&) { in.MovePointer({400, 300}); }, {true, false}, {false, false}},
        {"pressed on A", [](engine::ScriptedInput& in, Button&) { in.PressPointer(); }, {true, true}, {false, false}},
        {"dragged off A", [](engine::ScriptedInput& in, Button&) { in.MovePointer({100, 100}); }, {false, true}, {false, false}},
        {"released off A", [](engine::ScriptedInput& in, Button&) { in.ReleasePointer(); }, {false, false}, {false, false}},
        {"over E", [](engine::ScriptedInput& in, Button&) { in.MovePointer({600, 300}); }, {false, false}, {true, false}},
        {"E hidden, pointer away", [](engine::ScriptedInput& in, Button& e) {
             // Hidden first, in the same step as the move, so no frame sees the pointer leave E
             // while it is active.
             e.gameObject()->SetActive(false);
             in.MovePointer({100, 100});
         }, {false, false}, {true, false}},
        {"nothing changes while hidden", [](engine::ScriptedInput&, Button&) {}, {false, false}, {true, false}},
        {"E shown again", [](engine::ScriptedInput&, Button& e) { e.gameObject()->SetActive(true); }, {false, false}, {false, false}},
        {"pressed on A again", [](engine::ScriptedInput& in, Button&) { in.PressPointerAt({400, 300}); }, {true, true}, {false, false}},
        {"dragged away and released in one frame", [](engine::ScriptedInput& in, Button&) {
             // Both come before the next frame, so A goes from lit to neither hovered nor pressed
             // in a single frame and still has to be cleared.
             in.MovePointer({100, 100});
             in.ReleasePointer();
         }, {false, false}, {false, false}},
    };
    for (const Step& s : steps) {
        s.act(input, *e);
        Frames(1);
        EXPECT_EQ((Flags{a->pointerOver(), a->pressedByPointer()}), s.a) << s.what;
        EXPECT_EQ((Flags{e->pointerOver(), e->pressedByPointer()}), s.e) << s.what;
    }
}

TEST_F(PointerTest, EnterAndExitGoToTheTopmostTargetUnderThePointer) {
    // Each % stands for the widget's name, filled in by with below, so one text serves both
    // widgets and every listener points at its own recorder.
    const std::string events = R"({"type": "Recorder", "tag": "%"}, {"type": "PointerEvents",
        "onPointerEnter": [{"object": "Canvas/%", "component": "Recorder", "method": "Ping"}],
        "onPointerExit": [{"object": "Canvas/%", "component": "Recorder", "method": "Pong"}],
        "onPointerClick": [{"object": "Canvas/%", "component": "Recorder", "method": "Ping"},
                           {"object": "Canvas/%", "component": "Recorder", "method": "Pong"}]})";
    auto with = [&](std::string s, const char* name) {
        // Searches from the start after each replacement, so name must not contain a % or the loop
        // would not end.
        for (std::size_t at; (at = s.find('%')) != std::string::npos;) s.replace(at, 1, name);
        return s;
    };
    // "A" spans x 350..450, "B" (later, on top) 410..510.
    Load(Widget("A", 0, with(events, "A")) + ", " + Widget("B", 60, with(events, "B")));
    struct Step {
        const char* what;
        Vector2 to;
        std::vector<std::string> calls;
    };
    // The widgets overlap from 410 to 450, so 430 lies in both; the lower one gets its exit before
    // the upper one gets its enter.
    const Step steps[] = {
        {"over A", {360, 300}, {"A.Ping"}},
        {"still over A", {370, 300}, {}},
        {"into the overlap: B is on top", {430, 300}, {"A.Pong", "B.Ping"}},
        {"over B only", {500, 300}, {}},
        {"off both", {700, 300}, {"B.Pong"}},
    };
    for (const Step& s : steps) {
        Calls().clear();
        input.MovePointer(s.to);
        Frames(1);
        EXPECT_EQ(Calls(), s.calls) << s.what;
    }
    // A tap lands on A (enter), clicks it (both listeners, in file order).
    Calls().clear();
    // The pointer was last off both widgets at x 700, so the press itself brings the enter that
    // opens the list.
    input.PressPointerAt({360, 300});
    Frames(1);
    input.ReleasePointer();
    Frames(1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A.Ping", "A.Ping", "A.Pong"}));
}

TEST_F(PointerTest, NothingIsHoveredBeforeThePointerIsKnown) {
    // A widget over the screen's corner, where the pointer's unset position lies.
    Load(R"({"name": "C", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0]},
        {"type": "Image"}, {"type": "Button"}]})");
    engine.Module<engine::InputSystem>();  // as a window makes it, before any pointer event
    Frames(2);
    EXPECT_EQ(Get<Button>("Canvas/C")->state(), ButtonState::Normal);
    // The same place as the unset position: hovering now shows that it takes a pointer event, not
    // merely a matching position.
    input.MovePointer({0, 0});
    Frames(1);
    EXPECT_EQ(Get<Button>("Canvas/C")->state(), ButtonState::Hovered);
}

TEST_F(PointerTest, ABadListenerIsALoadErrorNamingFileObjectAndField) {
    struct Case {
        const char* what;
        const char* listener;
        const char* message;
    };
    // Each case breaks one link. An unknown type is reported as an unknown method of that type,
    // with no message of its own; in the third case "Canvas" exists but carries no Recorder.
    const Case cases[] = {
        {"unknown method", R"({"object": "Canvas/T", "component": "Recorder", "method": "Missing"})",
         "P.scene.json: object 'Canvas/T': component 'PointerEvents', field 'onPointerClick': [0]: unknown method \"Missing\" of Recorder"},
        {"unknown component type", R"({"object": "Canvas/T", "component": "Nope", "method": "Ping"})",
         "P.scene.json: object 'Canvas/T': component 'PointerEvents', field 'onPointerClick': [0]: unknown method \"Ping\" of Nope"},
        {"object without that component", R"({"object": "Canvas", "component": "Recorder", "method": "Ping"})",
         "P.scene.json: object 'Canvas/T': component 'PointerEvents', field 'onPointerClick': [0]: dangling reference: object \"Canvas\" has no component Recorder"},
        {"no such object", R"({"object": "Canvas/X", "component": "Recorder", "method": "Ping"})",
         "P.scene.json: object 'Canvas/T': component 'PointerEvents', field 'onPointerClick': [0]: dangling reference: no object \"Canvas/X\""},
        {"no method named", R"({"object": "Canvas/T", "component": "Recorder"})",
         "P.scene.json: object 'Canvas/T': component 'PointerEvents', field 'onPointerClick': [0]: \"method\" missing or not a string"},
    };
    for (const Case& c : cases) {
        // T holds a valid Recorder, so the listener is the only thing in the scene that can fail.
        const auto json = engine::Json::parse(std::string(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
            "children": [{"name": "T", "components": [{"type": "Recorder"}, {"type": "PointerEvents", "onPointerClick": [)") +
                                              c.listener + "]}]}]}]}");
        std::string error;
        EXPECT_EQ(engine::SceneLoader::LoadJson(engine, json, "P", "P.scene.json", &error), nullptr) << c.what;
        EXPECT_EQ(error, c.message) << c.what;
    }
}

TEST_F(PointerTest, AUIEventCallsTheScenesListenersThenTheCodesSkippingOnesGone) {
    Load(Widget("A", 0, R"({"type": "Recorder", "tag": "A"})") + ", " + Widget("B", 200, R"({"type": "Recorder", "tag": "B"})"));
    engine::UIEvent e;
    engine::LoadContext ctx;
    // The event is read outside a scene load, so the test supplies the function that turns object
    // paths into objects.
    ctx.findObject = [this](std::string_view p) { return scene().Find(p); };
    // B is named before A although A comes first in the scene, so the expected order can only be
    // that of the list.
    e.ReadSceneListeners(engine::Json::parse(R"([{"object": "Canvas/B", "component": "Recorder", "method": "Pong"},
        {"object": "Canvas/A", "component": "Recorder", "method": "Ping"}])"), ctx);
    e.AddListener(engine::Handler<>::Function(this, 0, [] { Calls().push_back("code"); }));
    e.Invoke();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"B.Pong", "A.Ping", "code"}));
    Calls().clear();
    // The event was given B's recorder before it went, so Invoke has to pass over that entry while
    // the others still run in order.
    engine::Object::DestroyImmediate(Get<Recorder>("Canvas/B"));
    e.Invoke();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A.Ping", "code"}));
}

}  // namespace
