// The match scene drawn offscreen as the window draws it: a field, its figures and the HUD's
// text all show, and the picture follows the camera the ball switches to.
#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/gl/GlRenderBackend.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/game/Match/MatchScene.h"
#include "tests/support/OffscreenGl.h"

namespace match_test {
namespace {

using testing_support::OffscreenGl;

class MatchPictureTest : public MatchScene {
protected:
    void SetUp() override {
        QUORREL_REQUIRE_GL();
        // Set before the scene is loaded. Draw and the pixel loops below rely on exactly this
        // size.
        engine::Screen::SetSize(640, 360);
        MatchScene::SetUp();
        backend = std::make_unique<engine::gl::GlRenderBackend>(*OffscreenGl::Device(), false);
    }
    // The screen size is static and would carry over into the next test, so it is put back. A null
    // backend means SetUp stopped before its last line, and the base's TearDown is then left out.
    void TearDown() override {
        engine.Module<engine::RenderPipeline>().SetBackend(nullptr);
        engine::Screen::SetSize(engine::Screen::DefaultWidth, engine::Screen::DefaultHeight);
        if (backend) MatchScene::TearDown();
    }
    // The current frame drawn again, without playing on.
    std::vector<std::uint8_t> Draw() {
        // The backend is attached for this one draw only, so the frames stepped between pictures
        // do not render into it. Running the Render phase alone redraws the same moment of play,
        // which lets two pictures differ only by what the test changed.
        engine.Module<engine::RenderPipeline>().SetBackend(backend.get());
        engine.Module<engine::RenderPipeline>().RunPhase(engine::FramePhase::Render, engine);
        engine.Module<engine::RenderPipeline>().SetBackend(nullptr);
        int w = 0, h = 0;
        auto px = backend->ReadFrame(w, h);
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 360);
        return px;
    }
    // Counts pixels, not channels: a pixel whose red and green both differ adds one. Alpha is
    // ignored, and the loop stops at the shorter of the two pictures.
    static int Differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        int n = 0;
        for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
            if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++n;
        return n;
    }
    void ShowSprites(bool show) {
        for (auto* f : scene().FindObjectsOfType<Tarrowind::CharacterSystem::Entities::CharacterEntity>())
            f->gameObject()->GetComponent<engine::SpriteRenderer>()->SetEnabled(show);
    }

    std::unique_ptr<engine::gl::GlRenderBackend> backend;
};

TEST_F(MatchPictureTest, ShowsTheFieldTheFiguresAndTheHud) {
    Load(1);
    Frames(600);
    const auto picture = Draw();
    std::set<std::uint32_t> colours;
    int grass = 0, dirt = 0;
    for (std::size_t i = 0; i < picture.size(); i += 4) {
        const int r = picture[i], g = picture[i + 1], b = picture[i + 2];
        // Packs the three channels into one number so that the set can count distinct colours; r
        // 1, g 2, b 3 gives 0x030201.
        colours.insert(static_cast<std::uint32_t>(r | g << 8 | b << 16));
        if (g > r + 25 && g > b + 25) ++grass;
        if (r > 120 && r > g + 25 && g > b + 10) ++dirt;
    }
    // 640 by 360 makes 230400 pixels, so grass must cover more than 11520 of them and dirt more
    // than 1152.
    const int total = static_cast<int>(picture.size() / 4);
    EXPECT_GT(colours.size(), 100u) << "not one flat colour";
    EXPECT_GT(grass, total / 20) << "grass";
    EXPECT_GT(dirt, total / 200) << "the dirt of the diamond";

    // The figures: hiding their sprites changes the picture.
    ShowSprites(false);
    // No frame is stepped between the two draws, so the figures' sprites are the one thing that
    // changed.
    const auto noFigures = Draw();
    ShowSprites(true);
    EXPECT_GT(Differing(picture, noFigures), 20) << "the figures are drawn";

    // The HUD: the home team's name label is drawn, light on the field, in its rectangle.
    engine::GameObject* name = scene().Find("Canvas/TeamAName");
    ASSERT_NE(name, nullptr);
    ASSERT_FALSE(name->GetComponent<engine::Text>()->text().empty());
    engine::Vector2 lo, hi;
    ASSERT_TRUE(name->GetComponent<engine::RectTransform>()->PixelCorners(lo, hi));
    const auto withName = Draw();
    name->GetComponent<engine::Text>()->SetEnabled(false);
    const auto withoutName = Draw();
    name->GetComponent<engine::Text>()->SetEnabled(true);
    int inside = 0, outside = 0;
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 640; ++x) {
            // Rows follow one another at four bytes a pixel: x 5, y 2 starts at byte (2 * 640 + 5)
            // * 4 = 5140. The test below allows one pixel around the rectangle for glyph edges.
            const std::size_t i = (static_cast<std::size_t>(y) * 640 + x) * 4;
            if (withName[i] == withoutName[i] && withName[i + 1] == withoutName[i + 1] && withName[i + 2] == withoutName[i + 2]) continue;
            (x >= lo.x - 1 && x <= hi.x + 1 && y >= lo.y - 1 && y <= hi.y + 1 ? inside : outside)++;
        }
    EXPECT_GT(inside, 30) << "the name's glyphs";
    // Hiding the label may change nothing elsewhere in the picture; a single pixel beyond the
    // margin fails the test.
    EXPECT_EQ(outside, 0);
}

TEST_F(MatchPictureTest, FollowsTheCameraTheBallSwitchesTo) {
    Load(1);
    using Tarrowind::GameSystem::Enums::BallState;
    // The hand camera is live while the ball waits to be tossed; the ball camera from the strike.
    ASSERT_TRUE(engine.StepUntil([&] { return ball->CurrentState() == BallState::PreTossed; }, 60 * 60));
    const auto handView = Draw();
    ASSERT_TRUE(engine.StepUntil([&] { return ball->CurrentState() == BallState::Hit; }, 60 * 60));
    Frames(20);
    const auto ballView = Draw();
    engine::Camera* main = engine::Camera::Main();
    ASSERT_NE(main, nullptr);
    // Checks the main camera's own position as well as the picture, since the views could differ
    // merely because the figures have moved. The picture must then differ in more than 23040
    // pixels.
    EXPECT_LT(engine::Math::Distance(main->transform()->position(), scene().Find("BallCamera")->transform()->position()), 1e-3f);
    EXPECT_GT(Differing(handView, ballView), 640 * 360 / 10) << "the picture is the ball camera's";
}

}  // namespace
}  // namespace match_test
