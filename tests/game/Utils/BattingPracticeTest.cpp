#include <gtest/gtest.h>

#include "engine/app/HeadlessRunner.h"
#include "engine/core/Debug.h"

namespace {

// The aim's test scene bats by itself: the practice batter walks to the plate, is handed the ball,
// and his computer controller tosses and strikes it.
TEST(BattingPracticeTest, TheAimSceneTossesAndStrikesCleanHeadless) {
    for (std::uint32_t seed : {1u, 7u}) {
        engine::LogCapture log;
        engine::HeadlessOptions o;
        o.scene = "AimTest";
        o.frames = 600;
        o.seed = seed;
        ASSERT_EQ(engine::RunHeadless(o), 0);
        EXPECT_TRUE(log.Contains("Batter (CPU) ha cambiado al rol: BatterRole"));
        EXPECT_TRUE(log.Contains("Pelota reseteada"));
        EXPECT_TRUE(log.Contains("Pelota en estado Tossed - Lista para batear"));
        EXPECT_TRUE(log.Contains("Pelota detenida para bateo"));
        EXPECT_TRUE(log.Contains("Pelota golpeada - Fuerza: ")) << "seed " << seed;
        EXPECT_TRUE(log.Texts(engine::LogLevel::Warning).empty()) << log.Texts(engine::LogLevel::Warning).front();
        EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty()) << log.Texts(engine::LogLevel::Error).front();
    }
}

}  // namespace
