#pragma once
// A fresh engine per test, with the log captured.
#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"

namespace testing_support {

class EngineTest : public ::testing::Test {
protected:
    engine::Engine engine;
    engine::LogCapture log;

    engine::Scene& scene() { return engine.scene(); }
    void Frames(int n, float dt = 1.f / 60.f) { engine.StepFrames(n, dt); }
};

}  // namespace testing_support
