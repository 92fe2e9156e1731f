#pragma once
#include <cstdint>

namespace engine {

class Engine;
class Scene;

// The phases of a frame that engine layers (physics, navigation, animation, UI, cameras, render)
// plug into; see Engine::Step for where each runs.
enum class FramePhase { Input, FixedStep, UI, Agents, Animators, CameraBrain, Render };
inline constexpr int kFramePhaseCount = 7;
constexpr std::uint32_t PhaseBit(FramePhase p) { return 1u << static_cast<int>(p); }

class EngineModule {
public:
    virtual ~EngineModule() = default;
    // Called only in the phases Phases() names (a bit per phase, PhaseBit); a layer that runs in a
    // phase must name it.
    virtual void RunPhase(FramePhase /*phase*/, Engine& /*engine*/) {}
    virtual std::uint32_t Phases() const { return 0; }
    // A loaded scene is about to get its Awake and OnEnable hooks.
    virtual void OnSceneActivating(Scene& /*scene*/) {}
    // A scene's objects are about to be destroyed.
    virtual void OnSceneUnloading(Scene& /*scene*/) {}
};

}  // namespace engine
