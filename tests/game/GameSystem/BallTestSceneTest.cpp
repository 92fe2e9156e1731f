// The ball's test scene from Assets: it loads through the scene loader, runs clean, and a toss, a
// strike and the flight that follows all play out in it.
#include <gtest/gtest.h>

#include "Scripts/GameSystem/Controllers/BallController.h"
#include "Scripts/GameSystem/Views/BallView.h"
#include "engine/app/HeadlessRunner.h"
#include "engine/audio/HeadlessAudio.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraBrain.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/VirtualCamera.h"
#include "tests/support/EngineFixture.h"

namespace {

using Tarrowind::GameSystem::Controllers::BallController;
using Tarrowind::GameSystem::Enums::BallState;
using Tarrowind::GameSystem::Views::BallView;
using engine::Vector3;

// Each test starts from a freshly loaded scene. The engine takes ownership of that scene on
// activation, so both pointers here are borrowed and must not be deleted or kept past the test.
class BallTestSceneTest : public testing_support::EngineTest {
protected:
    BallController* controller = nullptr;
    engine::Scene* s = nullptr;

    void SetUp() override {
        const auto root = engine::DefaultAssetsRoot();
        std::string error;
        // The data assets go in before the scene file is read. A fatal assertion in SetUp makes
        // gtest skip the test body, so a failed load shows up once with the loader's own message.
        ASSERT_TRUE(engine.assets().LoadDirectory(root / "Data", &error)) << error;
        auto loaded = engine::SceneLoader::LoadFile(engine, root / "Scenes" / "BallTest.scene.json", &error);
        ASSERT_TRUE(loaded) << error;
        s = &engine.ActivateScene(std::move(loaded));
        controller = s->Find("Ball")->GetComponent<BallController>();
        ASSERT_NE(controller, nullptr);
    }
    engine::VirtualCamera* Live() { return engine::CameraBrain::Get().ActiveVirtualCamera(); }
    // Plain info lines are allowed, because the ball logs its normal state changes and bounces
    // there.
    bool Clean() const {
        return log.Texts(engine::LogLevel::Warning).empty() && log.Texts(engine::LogLevel::Error).empty();
    }
};

TEST_F(BallTestSceneTest, LoadsAndRunsClean) {
    Frames(300);
    EXPECT_TRUE(Clean()) << testing::PrintToString(log.Texts());
    EXPECT_EQ(controller->CurrentState(), BallState::Waiting);
    // The comparison is exact, so even a slight sag under gravity over the 300 idle frames would
    // fail.
    EXPECT_EQ(controller->WorldPosition(), Vector3(0, 1, 0.6f)) << "waiting at the toss spot";
    EXPECT_EQ(Live()->name(), "HandCamera");
    EXPECT_EQ(engine::Camera::Main()->transform()->position(), s->Find("HandCamera")->transform()->position());
}

TEST_F(BallTestSceneTest, UnstruckTossRisesACoupleOfMetresAndComesBackToTheSpot) {
    Frames(10);
    controller->Toss();
    float highest = 0.f;
    ASSERT_TRUE(engine.StepUntil(
        [&] {
            // The height is sampled before the state is tested, so the frame that ends the wait
            // counts as well.
            highest = std::max(highest, controller->WorldPosition().y);
            return controller->CurrentState() == BallState::Waiting;
        },
        300));
    // The toss starts at y = 1, so subtracting 1 gives the rise alone: the peak has to lie between
    // y = 2.5 and y = 3.5.
    EXPECT_GT(highest - 1.f, 1.5f);
    EXPECT_LT(highest - 1.f, 2.5f);
    EXPECT_EQ(controller->WorldPosition(), Vector3(0, 1, 0.6f));
    EXPECT_EQ(log.Count("Pelota en estado Tossed - Lista para batear"), 1u);
    EXPECT_EQ(log.Count("Pelota reseteada"), 1u);
    EXPECT_TRUE(Clean());
}

TEST_F(BallTestSceneTest, StruckBallFliesWithItsCameraAndShadowAndSettles) {
    controller->Toss();
    // The toss needs time to reach the Tossed state, so the test waits for it, 120 steps at most,
    // before asking for the hover.
    ASSERT_TRUE(engine.StepUntil([&] { return controller->CurrentState() == BallState::Tossed; }, 120));
    controller->StopAndHover();
    Frames(5);
    // The direction need not be a unit vector, since its length scales the strike. With a mass of
    // 0.145 the start velocity is about 0.3 / 0.145 = 2.1 m/s sideways and 0.5 / 0.145 = 3.4 m/s
    // up.
    controller->Hit(nullptr, {0.3f, 0.5f, 0.f}, 1.f);
    Frames(2);
    EXPECT_EQ(Live()->name(), "BallCamera");
    auto* shadow = s->Find("BallShadow")->GetComponent<engine::SpriteRenderer>();
    EXPECT_TRUE(shadow->enabled());
    float lowest = 1e9f;
    for (int i = 0; i < 900; ++i) {
        Frames(1);
        const Vector3 p = controller->WorldPosition();
        lowest = std::min(lowest, p.y);
        // A fatal assertion ends the test on the first frame out of bounds instead of repeating
        // the failure for the rest of the 900.
        ASSERT_LT(std::abs(p.x), 30.f);
        ASSERT_LT(std::abs(p.z), 30.f);
    }
    EXPECT_GT(lowest, 0.f) << "never under the ground";
    EXPECT_TRUE(controller->HasBounced());
    // Only the fixed start of the line is matched, because the speeds after it depend on the
    // flight.
    EXPECT_EQ(log.Count("Rebote #1 - Velocidad: "), 1u);
    // The strike cracks once at full volume; every counted bounce thuds, louder the faster it lands.
    const auto& plays = engine::HeadlessAudio::Get().plays();
    std::size_t strikes = 0, bounces = 0;
    for (const auto& p : plays) {
        EXPECT_EQ(p.source, "Ball");
        if (p.clip == "BallStrike") {
            ++strikes;
            EXPECT_FLOAT_EQ(p.volume, 1.f);
        } else if (p.clip == "BallBounce") {
            ++bounces;
            EXPECT_GT(p.volume, 0.f);
            EXPECT_LE(p.volume, 1.f);
        } else {
            ADD_FAILURE() << p.clip;
        }
    }
    EXPECT_EQ(strikes, 1u);
    // The shorter prefix matches a bounce line of whatever number, which ties the thuds one to one
    // to the logged bounces.
    EXPECT_EQ(bounces, log.Count("Rebote #"));
    EXPECT_GE(bounces, 1u);
    // Coming to rest does not end the Hit state; no reset happens by itself within these 900
    // frames.
    EXPECT_EQ(controller->CurrentState(), BallState::Hit);
    EXPECT_TRUE(shadow->enabled()) << "a struck ball lying still keeps its shadow";
    EXPECT_LT(glm::length(controller->Velocity()), 1.f);
    EXPECT_TRUE(Clean()) << testing::PrintToString(log.Texts());
}

TEST_F(BallTestSceneTest, HeadlessRunnerRunsTheScene) {
    engine::HeadlessOptions o;
    o.scene = "BallTest";
    o.frames = 120;
    // The runner gets the scene by its bare name, without folder or extension, and reports success
    // as exit code 0.
    EXPECT_EQ(engine::RunHeadless(o), 0);
}

}  // namespace
