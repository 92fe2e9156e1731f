#pragma once
#include <cstdint>

namespace engine {

// The clock of the running engine. Game time is scaled; a scale of 0 stops it (and physics,
// agents, animators and second waits), while frames, UI, input and next-frame waits go on.
class Time {
public:
    static float time();
    static double timeAsDouble();
    // The frame's scaled delta; inside a fixed step, the fixed delta.
    static float deltaTime();
    static float fixedDeltaTime();
    static double fixedTime();
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static std::int64_t frameCount();
};

struct TimeState {
    double time = 0.0;
    double fixedTime = 0.0;
    double unscaledTime = 0.0;
    float deltaTime = 0.f;
    float unscaledDeltaTime = 0.f;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.f;
    std::int64_t frameCount = 0;
    std::int64_t fixedStepCount = 0;
    bool inFixedStep = false;
    double accumulator = 0.0;
    // Catch-up limit: game time consumed by fixed steps in one frame.
    double maximumDeltaTime = 1.0 / 3.0;
};

}  // namespace engine
