/*
 * Checks how rectangles are laid out under a canvas, how screen points are taken into them, and
 * how text, sliders and images treat their values. The root rectangle takes its size from the
 * screen or a camera's viewport, divided by the scale factor; children derive theirs from the
 * parent through anchors, pivot and offsets, and point conversion undoes that chain. The fixture
 * sets the screen size first, since the expected numbers follow from it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/Screen.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Canvas;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

// Every test gets an 800 x 600 screen and gives the default back.
class UiTest : public testing_support::EngineTest {
protected:
    void SetUp() override { engine::Screen::SetSize(800, 600); }
    void TearDown() override { engine::Screen::SetSize(engine::Screen::DefaultWidth, engine::Screen::DefaultHeight); }

    // Opens a new scene on each call, so call it before MakeRect, which adds to scene() under a
    // parent from that canvas.
    Canvas* MakeCanvas(float scale = 1.f) {
        auto* go = engine.NewScene("UI").CreateGameObject("Canvas");
        auto* c = go->AddComponent<Canvas>();
        c->scaleFactor = scale;
        return c;
    }
    RectTransform* MakeRect(engine::Transform* parent, const char* name = "Rect") {
        auto* go = scene().CreateGameObject(name, parent);
        return go->AddComponent<RectTransform>();
    }
};

void ExpectVec(const Vector2& actual, const Vector2& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

TEST_F(UiTest, TheRootRectangleSpansTheScreenOverTheScaleFactor) {
    Canvas* c = MakeCanvas(2.f);
    ASSERT_NE(c->rectTransform(), nullptr) << "the canvas adds its root rectangle";
    ExpectVec(c->rectTransform()->size(), {400, 300}, "size");
    EXPECT_EQ(c->rectTransform()->rootCanvas(), c);
    engine::Screen::SetSize(1000, 500);
    ExpectVec(c->rectTransform()->size(), {500, 250}, "follows the screen");
}

struct LayoutCase {
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    Vector3 localPosition;  // in the 800 x 600 root, pivot at its centre
    // Relative to the rectangle's own pivot, so moving the rectangle leaves it unchanged.
    engine::Rect rect;
};

TEST_F(UiTest, AnchorsPivotAndSizePlaceTheRectangle) {
    // Size is the anchor span times the parent's size plus sizeDelta; the pivot sits at
    // anchoredPosition from the anchor point. For the inset strip: width 1 * 800 - 20 = 780,
    // height 0 * 600 + 60 = 60, pivot y 600 - 300 - 10 = 290 from the root's centre, and rect min
    // (-0.5 * 780, -1 * 60) = (-390, -60).
    const LayoutCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {80, 80}, {0, 0}, {0, 0, 0}, {-40, -40, 80, 80}},
        {"centred, moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {80, 40}, {10, -20}, {10, -20, 0}, {-40, -20, 80, 40}},
        {"bottom-left corner, pivot at its corner", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {5, 5}, {-395, -295, 0}, {0, 0, 100, 50}},
        {"stretched to the parent", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 0}, {-400, -300, 800, 600}},
        {"stretched across the top, inset", {0, 1}, {1, 1}, {0.5f, 1}, {-20, 60}, {0, -10}, {0, 290, 0}, {-390, -60, 780, 60}},
    };
    for (const LayoutCase& c : cases) {
        Canvas* canvas = MakeCanvas();
        RectTransform* r = MakeRect(canvas->transform());
        r->SetAnchorMin(c.anchorMin);
        r->SetAnchorMax(c.anchorMax);
        r->SetPivot(c.pivot);
        r->SetSizeDelta(c.sizeDelta);
        r->SetAnchoredPosition(c.anchoredPosition);
        const Vector3 lp = r->localPosition();
        ExpectVec({lp.x, lp.y}, {c.localPosition.x, c.localPosition.y}, c.what);
        const Vector3 tp = r->transform()->localPosition();
        ExpectVec({tp.x, tp.y}, {c.localPosition.x, c.localPosition.y}, std::string(c.what) + " (Transform mirrors it)");
        const engine::Rect rc = r->rect();
        ExpectVec(rc.min(), c.rect.min(), std::string(c.what) + " rect min");
        ExpectVec(rc.size(), c.rect.size(), std::string(c.what) + " rect size");
    }
}

TEST_F(UiTest, SettingTheLocalPositionMovesTheAnchoredPosition) {
    Canvas* canvas = MakeCanvas();
    RectTransform* r = MakeRect(canvas->transform());
    r->SetAnchorMin({0, 0});
    r->SetAnchorMax({0, 0});
    // The bottom-left anchor lies at (-400, -300) from the root's centre, so (-300, -200) is (100,
    // 100) away from it.
    r->SetLocalPosition({-300, -200, 0});
    ExpectVec(r->anchoredPosition(), {100, 100}, "anchored to the bottom-left corner");
    EXPECT_EQ(r->transform()->localPosition(), Vector3(-300, -200, 0));
}

TEST_F(UiTest, ScreenPointsConvertIntoNestedRectanglesOverTheScreen) {
    Canvas* canvas = MakeCanvas(2.f);  // root: 400 x 300 units
    RectTransform* panel = MakeRect(canvas->transform(), "Panel");
    panel->SetAnchoredPosition({50, 0});
    panel->transform()->SetLocalScale({2, 2, 1});
    RectTransform* item = MakeRect(panel->transform(), "Item");
    item->SetAnchoredPosition({10, 10});
    struct Case {
        const RectTransform* rect;
        Vector2 screen, local;
    };
    // Going down a level subtracts the rectangle's position and divides by its scale. For the
    // item: (540 - 400) / 2 = 70 and (340 - 300) / 2 = 20 root units, then (70 - 50) / 2 = 10 and
    // 20 / 2 = 10 in the panel, which is the item's own position, hence (0, 0).
    const Case cases[] = {
        {canvas->rectTransform(), {400, 300}, {0, 0}},
        {canvas->rectTransform(), {0, 0}, {-200, -150}},
        {canvas->rectTransform(), {600, 300}, {100, 0}},
        {panel, {500, 300}, {0, 0}},   // (500 - 400) / 2 = 50 units = the panel's pivot
        {panel, {540, 320}, {10, 5}},  // 20 units right, 10 up, inside a scale of 2
        {item, {540, 340}, {0, 0}},
    };
    for (const Case& c : cases) {
        // Starts away from the expected values, so a call that returns true without writing the
        // result is noticed.
        Vector2 local{-1, -1};
        EXPECT_TRUE(RectTransform::ScreenPointToLocalPointInRectangle(c.rect, c.screen, nullptr, local));
        ExpectVec(local, c.local, c.rect->name() + " at " + engine::ToString(c.screen));
    }
    EXPECT_TRUE(item->ContainsScreenPoint({540, 340}, nullptr));
    EXPECT_FALSE(item->ContainsScreenPoint({800, 600}, nullptr));
}

TEST_F(UiTest, ACameraCanvasMapsThroughTheCamerasViewport) {
    Canvas* canvas = MakeCanvas(2.f);
    auto* camGo = scene().CreateGameObject("Main Camera");
    auto* cam = camGo->AddComponent<engine::Camera>();
    // Origin and size are fractions of the screen: 0.5 * 800 = 400 and 0.5 * 600 = 300, which the
    // scale factor of 2 turns into a 200 x 150 root.
    cam->SetViewport({0.5f, 0.f}, {0.5f, 0.5f});  // the lower-right quarter: 400 x 300 from (400, 0)
    canvas->renderMode = engine::CanvasRenderMode::ScreenSpaceCamera;
    canvas->worldCamera = cam;
    EXPECT_EQ(canvas->camera(), cam);
    ExpectVec(canvas->rectTransform()->size(), {200, 150}, "sized to the camera over the scale");
    struct Case {
        Vector2 screen, local;
    };
    // Points are measured from the viewport's centre at (600, 150) and divided by the scale: (660
    // - 600) / 2 = 30, (110 - 150) / 2 = -20.
    const Case cases[] = {{{600, 150}, {0, 0}}, {{400, 0}, {-100, -75}}, {{660, 110}, {30, -20}}};
    for (const Case& c : cases) {
        Vector2 local;
        ASSERT_TRUE(RectTransform::ScreenPointToLocalPointInRectangle(canvas->rectTransform(), c.screen, cam, local));
        ExpectVec(local, c.local, engine::ToString(c.screen));
    }
    // The same points over the screen (no camera) measure from the screen's centre.
    Vector2 local;
    // (600 - 400) / 2 = 100 and (150 - 300) / 2 = -75: passing null measures over the screen even
    // though the canvas is still in camera mode.
    ASSERT_TRUE(RectTransform::ScreenPointToLocalPointInRectangle(canvas->rectTransform(), {600, 150}, nullptr, local));
    ExpectVec(local, {100, -75}, "overlay");

    canvas->renderMode = engine::CanvasRenderMode::ScreenSpaceOverlay;
    EXPECT_EQ(canvas->camera(), nullptr) << "overlay mode ignores the camera field";
    canvas->renderMode = engine::CanvasRenderMode::ScreenSpaceCamera;
    // worldCamera is left set, so the canvas itself has to notice that its camera is gone and fall
    // back to 800 / 2 by 600 / 2.
    engine::Object::DestroyImmediate(camGo);
    EXPECT_EQ(canvas->camera(), nullptr);
    ExpectVec(canvas->rectTransform()->size(), {400, 300}, "back to the screen");
}

TEST_F(UiTest, ConversionFailsCleanlyOutsideACanvas) {
    Canvas* canvas = MakeCanvas();
    RectTransform* loose = scene().CreateGameObject("Loose")->AddComponent<RectTransform>();
    RectTransform* flat = MakeRect(canvas->transform(), "Flat");
    flat->transform()->SetLocalScale({0, 1, 1});
    auto* plain = scene().CreateGameObject("Plain", canvas->transform());
    RectTransform* underPlain = MakeRect(plain->transform(), "UnderPlain");
    struct Case {
        const char* what;
        const RectTransform* rect;
        Vector2 screen;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A conversion needs an unbroken line of rectangles up to a canvas, a scale it can divide by
    // and a point made of numbers. Plain has no RectTransform, which breaks the line for the
    // rectangle below it.
    const Case cases[] = {
        {"no canvas above", loose, {10, 10}},
        {"collapsed scale", flat, {10, 10}},
        {"parent without a rectangle", underPlain, {10, 10}},
        {"not a number", canvas->rectTransform(), {nan, 10}},
        {"no rectangle", nullptr, {10, 10}},
    };
    for (const Case& c : cases) {
        // Filled with 7s to show that a failed call resets the output to zero, so callers can't
        // read a stale point.
        Vector2 local{7, 7};
        EXPECT_FALSE(RectTransform::ScreenPointToLocalPointInRectangle(c.rect, c.screen, nullptr, local)) << c.what;
        EXPECT_EQ(local, Vector2(0, 0)) << c.what;
    }
}

TEST_F(UiTest, UiScenesLoadWithTheirLayoutFields) {
    // The label's anchor and pivot are both the top-left corner, at (-400, 300) in the 800 x 600
    // root; adding (20, -20) gives (-380, 280). The slider's 5.0 lies above its maximum and is
    // read back as 2.
    const auto json = engine::Json::parse(R"({"objects": [{"name": "Canvas", "components": [
        {"type": "Canvas", "renderMode": "ScreenSpaceOverlay", "scaleFactor": 1.0}],
        "children": [{"name": "Label", "components": [
            {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
             "sizeDelta": [300, 40], "anchoredPosition": [20, -20]},
            {"type": "Text", "text": "Precisión: <color=lime>PERFECTO</color>", "fontSize": 24},
            {"type": "Slider", "minValue": 0.3, "maxValue": 2.0, "value": 5.0}]}]}]})");
    std::string error;
    auto s = engine::SceneLoader::LoadJson(engine, json, "UI", "UI.scene.json", &error);
    ASSERT_TRUE(s) << error;
    engine.ActivateScene(std::move(s));
    auto* label = scene().Find("Canvas/Label");
    ASSERT_NE(label, nullptr);
    auto* r = label->GetComponent<RectTransform>();
    const Vector3 lp = r->transform()->localPosition();
    ExpectVec({lp.x, lp.y}, {-380, 280}, "placed at load");
    EXPECT_EQ(label->GetComponent<engine::Text>()->PlainText(), "Precisión: PERFECTO");
    EXPECT_FLOAT_EQ(label->GetComponent<engine::Slider>()->value(), 2.0f) << "clamped at load";
}

// ---- widgets -----------------------------------------------------------------------------

TEST_F(UiTest, RichTextIsKeptAsSetAndShownWithoutItsTags) {
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"Fuerza: 115%", "Fuerza: 115%"},
        {"<color=lime>PERFECTO</color>", "PERFECTO"},
        {"<color=#9400D3>Ñandú</color> <b>ok</b>", "Ñandú ok"},
        {"<size=30>grande</size><i>x</i>", "grandex"},
        {"a < b > c", "a < b > c"},  // not a tag
        {"<unknown>kept", "<unknown>kept"},
        {"unclosed <color=red", "unclosed <color=red"},
    };
    auto* text = MakeCanvas()->gameObject()->AddComponent<engine::Text>();
    for (const Case& c : cases) {
        text->SetText(c.text);
        EXPECT_EQ(text->text(), c.text);
        EXPECT_EQ(text->PlainText(), c.shown) << c.text;
    }
    text->richText = false;
    text->SetText("<b>x</b>");
    EXPECT_EQ(text->PlainText(), "<b>x</b>");
}

TEST_F(UiTest, SliderValuesStayInsideTheRange) {
    auto* slider = MakeCanvas()->gameObject()->AddComponent<engine::Slider>();
    slider->SetMinValue(0.3f);
    slider->SetMaxValue(2.f);
    struct Case {
        float set, read;
    };
    // Values below the range read as the minimum and values above it as the maximum. NaN compares
    // false with both limits, so it needs a rule of its own: it reads as the minimum.
    const Case cases[] = {{1.15f, 1.15f}, {0.f, 0.3f}, {2.f, 2.f}, {9.f, 2.f}, {-1.f, 0.3f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.3f}};
    for (const Case& c : cases) {
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->value(), c.read) << c.set;
    }
    slider->SetValue(2.f);
    // The held 2.0 must drop to 1.0 with no SetValue call; it then fills the range, (1 - 0.3) / (1
    // - 0.3) = 1.
    slider->SetMaxValue(1.f);
    EXPECT_FLOAT_EQ(slider->value(), 1.f) << "a lower maximum pulls the value in";
    EXPECT_NEAR(slider->normalizedValue(), 1.f, 1e-6f);
}

TEST_F(UiTest, ImagesAreLaidOutAndCompareColoursApproximately) {
    Canvas* canvas = MakeCanvas();
    auto* go = scene().CreateGameObject("Crosshair", canvas->transform());
    auto* image = go->AddComponent<engine::Image>();
    EXPECT_NE(go->GetComponent<RectTransform>(), nullptr) << "an image adds its rectangle";
    image->color = engine::Color(1, 0.92156863f, 0.015686275f, 1);
    EXPECT_EQ(image->color, engine::Color::Yellow());
    // The tolerance of colour equality lies between these two checks: 5e-6 off in green is equal,
    // about 1.3e-4 off (0.9217 against 0.92157) is not.
    EXPECT_EQ(image->color, engine::Color(1, 0.92156863f + 5e-6f, 0.015686275f, 1)) << "within the tolerance";
    EXPECT_NE(image->color, engine::Color(1, 0.9216f + 1e-4f, 0.015686275f, 1));
}

}  // namespace
