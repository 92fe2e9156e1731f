#pragma once
// The camera brain, run in the camera phase of every frame: the highest-priority enabled virtual
// camera goes live and the main camera cuts to its pose and field of view (no blend).
#include "engine/core/EngineModule.h"
#include "engine/core/Object.h"

namespace engine {

class Engine;
class VirtualCamera;

class CameraBrain final : public EngineModule {
public:
    explicit CameraBrain(Engine&) {}
    static CameraBrain& Get();

    void RunPhase(FramePhase phase, Engine& engine) override;
    std::uint32_t Phases() const override { return PhaseBit(FramePhase::CameraBrain); }

    // The live one as of the last camera phase; null when none was enabled.
    VirtualCamera* ActiveVirtualCamera() const;
    // Chooses now without moving any camera.
    static VirtualCamera* Choose(Engine& engine);

private:
    Ref<VirtualCamera> live_;
};

}  // namespace engine
