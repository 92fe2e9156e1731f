#pragma once

namespace engine {

class Engine;
class Scene;

// The phases of a frame that engine layers (physics, navigation, animation, UI, cameras, render)
// plug into; see Engine::Step for where each runs.
enum class FramePhase { Input, FixedStep, UI, Agents, Animators, CameraBrain, Render };

class EngineModule {
public:
    virtual ~EngineModule() = default;
    virtual void RunPhase(FramePhase /*phase*/, Engine& /*engine*/) {}
    // A loaded scene is about to get its Awake and OnEnable hooks.
    virtual void OnSceneActivating(Scene& /*scene*/) {}
    // A scene's objects are about to be destroyed.
    virtual void OnSceneUnloading(Scene& /*scene*/) {}
};

}  // namespace engine
