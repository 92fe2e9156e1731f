/*
 * Answers clock queries from the TimeState of the engine that Engine::Get returns, so no time is
 * stored here.
 */
#include "engine/core/Time.h"

#include "engine/core/Engine.h"

namespace engine {

static TimeState& T() { return Engine::Get().time(); }

float Time::time() { return static_cast<float>(T().time); }
double Time::timeAsDouble() { return T().time; }
float Time::deltaTime() { return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime; }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
double Time::fixedTime() { return T().fixedTime; }
float Time::unscaledTime() { return static_cast<float>(T().unscaledTime); }
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::timeScale() { return T().timeScale; }
// A negative scale becomes 0: -0.5 stops game time instead of running it backwards.
void Time::SetTimeScale(float s) { T().timeScale = s < 0.f ? 0.f : s; }
std::int64_t Time::frameCount() { return T().frameCount; }

}  // namespace engine
