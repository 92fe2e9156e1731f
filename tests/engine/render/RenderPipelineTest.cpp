// The render pipeline drawn offscreen: things land where their transforms put them, colour tags
// colour text, the main camera shows what the brain cut to, the after-opaques point sees the
// opaques and not yet the transparent geometry, and bad input draws magenta instead of failing.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/VirtualCamera.h"
#include "engine/render/gl/GlRenderBackend.h"
#include "engine/render/gl/GlRenderTarget.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/OffscreenGl.h"

namespace {

using namespace engine;
using testing_support::OffscreenGl;

using Rgb = std::array<int, 3>;

// Draws one frame at a time into an offscreen backend of 96 by 64 pixels, seen by a main camera at
// z -10 over a black background. At and AtWorld read the copy that the last Render took, so a test
// must call Render before its first look and again after each change.
class RenderPipelineTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        // Has to come first, since the lines below dereference the offscreen device.
        QUORREL_REQUIRE_GL();
        Screen::SetSize(96, 64);
        backend = std::make_unique<gl::GlRenderBackend>(*OffscreenGl::Device(), false);
        engine.Module<RenderPipeline>().SetBackend(backend.get());
        GameObject* cam = scene().CreateGameObject("Camera");
        cam->transform()->SetPosition({0, 0, -10});
        camera = cam->AddComponent<Camera>();
        camera->SetIsMain(true);
        camera->SetBackgroundColor(Color::Black());
    }
    void TearDown() override {
        // The pipeline was given a plain pointer while the fixture owns the backend. It is taken
        // back here, before the unique_ptr destroys the backend and leaves the engine with a
        // dangling pointer.
        engine.Module<RenderPipeline>().SetBackend(nullptr);
        Screen::SetSize(Screen::DefaultWidth, Screen::DefaultHeight);
    }

    void Render() {
        Frames(1);
        // ReadFrame also fills width and height, so the size the tests check is that of the
        // picture read back and not the one asked of Screen.
        frame = backend->ReadFrame(width, height);
    }
    // Four bytes a pixel, rows counted from the bottom, alpha left out. In a frame 96 wide, At(9,
    // 45) starts at byte (45 * 96 + 9) * 4 = 17316. Nothing checks the range, so x and y must lie
    // inside the frame.
    Rgb At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        return {frame[i], frame[i + 1], frame[i + 2]};
    }
    // Projects with the camera as it is now, then cuts the result down to a whole pixel. The point
    // must be on screen, and the camera must not have changed since Render, or another pixel is
    // read.
    Rgb AtWorld(const Vector3& p) const {
        const Vector3 s = camera->WorldToScreenPoint(p);
        return At(static_cast<int>(s.x), static_cast<int>(s.y));
    }
    MeshRenderer* Box(const char* name, const Vector3& at, const Color& c) {
        GameObject* go = scene().CreateGameObject(name);
        go->transform()->SetPosition(at);
        auto* m = go->AddComponent<MeshRenderer>();
        m->shape = MeshShape::Box;
        m->color = c;
        // Without lighting the colour reaches the frame unchanged, which lets the tests compare
        // pixels exactly.
        m->lit = false;
        return m;
    }
    SpriteRenderer* SpriteAt(const Vector3& at, const Color& texel) {
        auto tex = std::make_shared<Texture2D>(8, 8);
        tex->SetPixels(texel);
        tex->Apply();
        GameObject* go = scene().CreateGameObject("Sprite");
        go->transform()->SetPosition(at);
        auto* r = go->AddComponent<SpriteRenderer>();
        // 8 texels at 8 to the unit make a sprite one unit wide and high. The pivot in the middle
        // lets it reach 0.5 to each side of its position.
        r->SetSprite(Sprite::Create(tex, Rect(0, 0, 8, 8), {0.5f, 0.5f}, 8.f));
        return r;
    }
    GameObject* CanvasObject() {
        GameObject* go = scene().CreateGameObject("Canvas");
        go->AddComponent<Canvas>();
        return go;
    }
    RectTransform* Widget(GameObject* canvas, const char* name, const Vector2& pos, const Vector2& size) {
        GameObject* go = scene().CreateGameObject(name);
        go->transform()->SetParent(canvas->transform(), false);
        auto* rt = go->AddComponent<RectTransform>();
        // With both anchors and the pivot in the lower-left corner, pos is simply where the
        // widget's lower-left corner goes. A widget at (4, 40) of size 12 by 12 covers x 4 to 16
        // and y 40 to 52.
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return rt;
    }

    std::unique_ptr<gl::GlRenderBackend> backend;
    Camera* camera = nullptr;
    std::vector<std::uint8_t> frame;
    int width = 0, height = 0;
};

TEST_F(RenderPipelineTest, SpriteMeshAndImageLandWhereTheirTransformsPutThem) {
    Box("Box", {2, 1, 0}, Color(0, 1, 0, 1));
    SpriteAt({-2, -1, 0}, Color(1, 0, 0, 1));
    GameObject* canvas = CanvasObject();
    Widget(canvas, "Image", {4, 40}, {12, 12})->gameObject()->AddComponent<Image>()->color = Color(0, 0, 1, 1);
    Render();
    ASSERT_EQ(width, 96);
    ASSERT_EQ(height, 64);
    EXPECT_EQ(AtWorld({2, 1, 0}), (Rgb{0, 255, 0}));
    // The two empty places matter as much as the filled ones: a picture flipped left to right
    // would show green at (-2, 1), and one flipped top to bottom would show it at (2, -1).
    EXPECT_EQ(AtWorld({-2, 1, 0}), (Rgb{0, 0, 0})) << "nothing mirrored";
    EXPECT_EQ(AtWorld({-2, -1, 0}), (Rgb{255, 0, 0}));
    EXPECT_EQ(AtWorld({2, -1, 0}), (Rgb{0, 0, 0}));
    EXPECT_EQ(At(9, 45), (Rgb{0, 0, 255})) << "the image's rectangle, from the lower-left corner";
    EXPECT_EQ(At(9, 20), (Rgb{0, 0, 0}));
    EXPECT_EQ(At(20, 45), (Rgb{0, 0, 0}));

    // Moving the objects moves what is drawn.
    scene().Find("Box")->transform()->SetPosition({-2, 1, 0});
    Render();
    EXPECT_EQ(AtWorld({-2, 1, 0}), (Rgb{0, 255, 0}));
    EXPECT_EQ(AtWorld({2, 1, 0}), (Rgb{0, 0, 0}));
}

TEST_F(RenderPipelineTest, TransparentSpritesDrawBackToFrontOverOpaques) {
    Box("Wall", {0, 0, 5}, Color(0, 0, 1, 1))->transform()->SetLocalScale({20, 20, 1});
    // The near sprite is created before the farther one. Drawing in order of creation would put
    // the opaque green on top, so the expected mix comes out only if the sprites are sorted by
    // depth.
    SpriteRenderer* near = SpriteAt({0, 0, -2}, Color(1, 0, 0, 1));
    near->SetColor(Color(1, 1, 1, 0.5f));
    SpriteAt({0, 0, 0}, Color(0, 1, 0, 1));  // farther, opaque texels
    Render();
    // Red at half over the green sprite, which hides the blue wall.
    const Rgb c = AtWorld({0, 0, -2});
    // Half of 255 is 127.5, so rounding may go either way and a small tolerance is allowed. Blue
    // has to be exactly 0, because the green texels cover the wall completely before the red is
    // mixed in.
    EXPECT_NEAR(c[0], 128, 3);
    EXPECT_NEAR(c[1], 127, 3);
    EXPECT_EQ(c[2], 0);
}

TEST_F(RenderPipelineTest, ColourTagsColourTheTextAndAreNotDrawn) {
    GameObject* canvas = CanvasObject();
    auto* tagged = Widget(canvas, "Tagged", {2, 2}, {92, 60})->gameObject()->AddComponent<Text>();
    tagged->SetText("<color=red>HÑ</color>");
    tagged->fontSize = 28;
    Render();
    // A copy is needed, as the next Render overwrites frame.
    const std::vector<std::uint8_t> withTags = frame;
    int red = 0, other = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb c = At(x, y);
            // Black is background. Soft glyph edges mix red with black and keep green and blue at
            // 0, so even the faintest of them counts as red, while any trace of white lands in
            // other.
            if (c == Rgb{0, 0, 0}) continue;
            (c[1] == 0 && c[2] == 0 && c[0] > 0 ? red : other)++;
        }
    EXPECT_GT(red, 40) << "the glyphs are drawn in the tag's colour";
    EXPECT_EQ(other, 0) << "nothing in the label's own white";

    // The same letters in red without tags draw the very same picture: no '<' or tag name shows.
    tagged->SetText("HÑ");
    tagged->color = Color(1, 0, 0, 1);
    Render();
    // Comparing whole frames checks positions too: a tag that was hidden but still took up room
    // would shift the letters and fail here.
    EXPECT_EQ(frame, withTags);
    // And a text that shows a '<' does differ.
    tagged->SetText("<HÑ");
    Render();
    EXPECT_NE(frame, withTags);
}

TEST_F(RenderPipelineTest, MainCameraShowsWhatTheBrainCutTo) {
    Box("Green", {0, 0, 20}, Color(0, 1, 0, 1));
    Box("Red", {40, 0, 20}, Color(1, 0, 0, 1));
    // The target is looked up by name and dereferenced at once, so the boxes must exist before
    // this is called. Each eye stands 10 units in front of its box.
    auto eye = [&](const char* name, const Vector3& at, const char* target, int priority) {
        GameObject* go = scene().CreateGameObject(name);
        go->transform()->SetPosition(at);
        auto* v = go->AddComponent<VirtualCamera>();
        v->SetLookAt(scene().Find(target)->transform());
        v->SetPriority(priority);
        return v;
    };
    eye("OnGreen", {0, 0, 10}, "Green", 2);
    VirtualCamera* onRed = eye("OnRed", {40, 0, 10}, "Red", 1);
    Render();
    EXPECT_EQ(At(width / 2, height / 2), (Rgb{0, 255, 0}));
    // This is the step that proves the cut. From its own place at (0, 0, -10) the camera already
    // has the green box straight ahead, but the red one, 40 units to the side, reaches the centre
    // only if the camera takes over the view of OnRed.
    onRed->SetPriority(3);
    Render();
    EXPECT_EQ(At(width / 2, height / 2), (Rgb{255, 0, 0}));
}

// Records what the after-opaques point is given.
struct Probe : RenderInjection {
    int created = 0;
    std::vector<CameraTargetDescription> targets;
    std::vector<Rgb> centre;
    void Create() override { ++created; }
    void AfterOpaques(CameraRenderContext& ctx) override {
        targets.push_back(ctx.target);
        // Without a colour target just the description is recorded, so centre can end up shorter
        // than targets. The tests check its size before they index it.
        if (!ctx.activeColor) return;
        // The pixels have to be read here, in the middle of the frame, because the transparent
        // geometry is drawn over them later.
        gl::RenderTarget read(*ctx.activeColor);
        const auto px = read.ReadPixels();
        // The middle of this camera's own target, not of the screen. For 48 by 32 that is pixel
        // (24, 16), at byte (16 * 48 + 24) * 4 = 3168.
        const std::size_t i = (static_cast<std::size_t>(ctx.target.height / 2) * ctx.target.width + ctx.target.width / 2) * 4;
        centre.push_back({px[i], px[i + 1], px[i + 2]});
    }
};

TEST_F(RenderPipelineTest, AfterOpaquesSeesEachCamerasOpaquesOnly) {
    // The main camera takes 4 samples while the second keeps its default, so the two descriptions
    // checked below differ in sample count as well as in size.
    camera->SetMsaaSamples(4);
    Box("Wall", {0, 0, 5}, Color(0, 0, 1, 1))->transform()->SetLocalScale({40, 40, 1});
    SpriteAt({0, 0, 0}, Color(1, 0, 0, 1));
    GameObject* second = scene().CreateGameObject("Second");
    second->transform()->SetPosition({0, 0, -10});
    auto* cam2 = second->AddComponent<Camera>();
    // Half the width and half the height of 96 by 64 give the 48 by 32 target expected below.
    cam2->SetViewport({0.5f, 0.f}, {0.5f, 0.5f});
    auto probe = std::make_shared<Probe>();
    engine.Module<RenderPipeline>().AddInjection(probe);
    // Create runs when the injection is added, before any frame is drawn.
    EXPECT_EQ(probe->created, 1);
    Render();
    ASSERT_EQ(probe->targets.size(), 2u) << "once per camera";
    EXPECT_EQ(probe->targets[0], (CameraTargetDescription{96, 64, RenderColorFormat::RGBA8, 4, true}));
    EXPECT_EQ(probe->targets[1], (CameraTargetDescription{48, 32, RenderColorFormat::RGBA8, 1, true}));
    ASSERT_EQ(probe->centre.size(), 2u);
    EXPECT_EQ(probe->centre[0], (Rgb{0, 0, 255})) << "the wall, not yet the sprite in front of it";
    EXPECT_EQ(probe->centre[1], (Rgb{0, 0, 255}));
    // Looks a little to the upper left, because the second camera's picture has its corner at the
    // centre of the screen. The sprite reaches 0.5 from its middle, so (-0.3, 0.3) is still on it.
    EXPECT_EQ(AtWorld({-0.3f, 0.3f, 0}), (Rgb{255, 0, 0})) << "the sprite is drawn after the point";
    engine.Module<RenderPipeline>().RemoveInjection(probe.get());
    Render();
    // Both cameras have drawn again, yet the count stays at two, so a removed injection is no
    // longer called.
    EXPECT_EQ(probe->targets.size(), 2u);

    // One camera of one sample over the whole screen draws straight into the frame: the point
    // still sees the opaques alone.
    second->SetActive(false);
    camera->SetMsaaSamples(1);
    auto single = std::make_shared<Probe>();
    engine.Module<RenderPipeline>().AddInjection(single);
    Render();
    ASSERT_EQ(single->centre.size(), 1u);
    EXPECT_EQ(single->targets[0], (CameraTargetDescription{96, 64, RenderColorFormat::RGBA8, 1, true}));
    EXPECT_EQ(single->centre[0], (Rgb{0, 0, 255}));
    // The centre can be read directly now that the second camera is off and no longer draws beside
    // it.
    EXPECT_EQ(AtWorld({0, 0, 0}), (Rgb{255, 0, 0}));
}

TEST_F(RenderPipelineTest, MissingTextureIsOneErrorAndMagenta) {
    Box("Box", {0, 0, 0}, Color::White())->texture = "Field/NoSuchPicture.png";
    Render();
    // The second frame is what tests the count below: if the failed lookup were repeated for each
    // frame, the error would be logged twice.
    Render();
    EXPECT_EQ(AtWorld({0, 0, 0}), (Rgb{255, 0, 255}));
    EXPECT_EQ(log.Count("NoSuchPicture.png"), 1u) << testing::PrintToString(log.Texts());
}

TEST_F(RenderPipelineTest, TinyAndEmptyScreensDrawWithoutFailing) {
    Box("Box", {0, 0, 0}, Color::White());
    GameObject* canvas = CanvasObject();
    // Against this reference the screens below are tiny, the first just 1/1920 as wide, which
    // pushes the canvas scale towards zero. It must still stay positive and finite.
    canvas->GetComponent<Canvas>()->referenceResolution = {1920, 1080};
    Widget(canvas, "Image", {4, 4}, {100, 100})->gameObject()->AddComponent<Image>();
    auto* label = Widget(canvas, "Label", {0, 0}, {300, 60})->gameObject()->AddComponent<Text>();
    label->SetText("Inning #1");
    // One pixel, a sliver and a strip, with aspect ratios from 0.003 to 500.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 1000}, std::pair{1000, 2}}) {
        Screen::SetSize(w, h);
        Render();
        // The same backend serves all three sizes, so the frame read back has to follow each
        // change of the screen.
        EXPECT_EQ(width, w);
        EXPECT_EQ(height, h);
        const float k = canvas->GetComponent<Canvas>()->EffectiveScale();
        EXPECT_TRUE(std::isfinite(k) && k > 0.f) << w << "x" << h;
    }
}

}  // namespace
