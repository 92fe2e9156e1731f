// The AimTest scene with the game's asset files: the crosshair is built and placed at the first
// frame, shows while the tossed ball rises, grades the strike, and the whole toss and strike runs
// without an error or a warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Scripts/GameSystem/Controllers/AimingController.h"
#include "Scripts/GameSystem/Controllers/BallController.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/support/EngineFixture.h"

namespace {

using Tarrowind::GameSystem::Controllers::AimingController;
using Tarrowind::GameSystem::Controllers::BallController;
using Tarrowind::GameSystem::Enums::BallState;

const std::filesystem::path kAssets = std::filesystem::path(QUORREL_SOURCE_DIR) / "Assets";

class AimTestScene : public testing_support::EngineTest {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(engine.assets().LoadDirectory(kAssets / "Data", &error)) << error;
        engine.SetSceneLoader(engine::SceneLoader::FromDirectory(kAssets / "Scenes"));
        ASSERT_TRUE(engine.LoadSceneNow("AimTest")) << ::testing::PrintToString(log.Texts());
        ball = scene().FindObjectOfType<BallController>();
        aim = scene().FindObjectOfType<AimingController>();
        ASSERT_NE(ball, nullptr);
        ASSERT_NE(aim, nullptr);
    }
    engine::GameObject* Crosshair() {
        engine::Transform* t = aim->transform()->Find("Crosshair");
        return t ? t->gameObject() : nullptr;
    }
    std::string Label(const char* path) { return scene().Find(path)->GetComponent<engine::Text>()->text(); }

    BallController* ball = nullptr;
    AimingController* aim = nullptr;
};

TEST_F(AimTestScene, ATossAndAStrikeRunClean) {
    Frames(1);
    ASSERT_NE(Crosshair(), nullptr);
    EXPECT_EQ(log.Count("Crosshair mejorado creado y configurado exitosamente"), 1u);
    EXPECT_EQ(log.Count("Crosshair posición fija establecida en: Screen("), 1u) << "placed at the first frame";
    EXPECT_FALSE(Crosshair()->activeSelf());
    Frames(30);  // the ball waits at the toss spot
    EXPECT_EQ(ball->CurrentState(), BallState::Waiting);
    EXPECT_FALSE(Crosshair()->activeSelf());

    ball->Toss();
    Frames(1);
    EXPECT_TRUE(Crosshair()->activeSelf());
    EXPECT_TRUE(log.Contains("Crosshair visible: True, Estado pelota: PreTossed"));
    ASSERT_TRUE(engine.StepUntil([&] { return ball->CurrentState() == BallState::Tossed; }, 300));
    Frames(1);
    EXPECT_TRUE(Crosshair()->activeSelf());
    // The hand camera frames the top of the toss: the ball rises into the crosshair and falls
    // back through it. A well-timed swing waits for it.
    ASSERT_TRUE(engine.StepUntil(
        [&] { return ball->CurrentState() == BallState::Tossed && aim->GetAccuracyLevel() == "PERFECTO"; }, 300));

    // The swing freezes the ball and grades it, as the batter does.
    ball->StopAndHover();
    const float multiplier = aim->GetForceMultiplier();
    EXPECT_GE(multiplier, 1.32f) << "within the perfect zone's 80 pixels";
    EXPECT_LE(multiplier, 2.0f);
    Frames(1);
    EXPECT_FALSE(Crosshair()->activeSelf());
    EXPECT_TRUE(log.Contains("Crosshair visible: False, Estado pelota: Hovering"));
    EXPECT_EQ(Label("Canvas/Readout/Accuracy"), "Precisión: " + aim->GetAccuracyLevel());
    EXPECT_EQ(Label("Canvas/Readout/Force"), "Fuerza: " + engine::FormatPercent(multiplier, 0));
    EXPECT_NEAR(scene().Find("Canvas/Readout/Slider")->GetComponent<engine::Slider>()->value(), multiplier, 1e-5f);
    // The frozen ball keeps its grade: the measure does not depend on the crosshair being shown.
    EXPECT_FLOAT_EQ(aim->GetForceMultiplier(), multiplier);

    ball->Hit(nullptr, engine::Vector3(0.2f, 0.6f, 0.f), 10.f * multiplier);
    EXPECT_EQ(ball->CurrentState(), BallState::Hit);
    Frames(240);
    EXPECT_FALSE(Crosshair()->activeSelf());
    EXPECT_EQ(log.Count("Crosshair visible: True"), 1u);
    EXPECT_EQ(log.Count("Crosshair visible: False"), 1u);
    EXPECT_GE(log.Count("Crosshair color cambiado"), 1u) << "the builder's white gave way to a zone colour";
    EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty()) << ::testing::PrintToString(log.Texts());
    EXPECT_TRUE(log.Texts(engine::LogLevel::Warning).empty()) << ::testing::PrintToString(log.Texts());
}

}  // namespace
