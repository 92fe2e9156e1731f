#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/EngineModule.h"

namespace engine {

class Animator;
class AnimatorController;
class Engine;

// The engine's animation layer: the animation controllers loaded so far (one shared instance per
// file) and the animators it advances in FramePhase::Animators, on scaled time.
class AnimationSystem : public EngineModule {
public:
    explicit AnimationSystem(Engine& engine);
    ~AnimationSystem() override;

    // Where controller files are looked up: ./Assets/Animation when present, else the source tree's.
    const std::filesystem::path& directory() const { return directory_; }
    void SetDirectory(std::filesystem::path dir) { directory_ = std::move(dir); }

    // The controller of <directory>/<id>.json, read on first use and shared from then on. Null,
    // with one line naming the file, the state and the field in *error, when it cannot be loaded.
    AnimatorController* LoadController(std::string_view id, std::string* error);

    // The enabled animators it advances (between phases).
    std::size_t animatorCount() const { return animators_.size(); }

    void RunPhase(FramePhase phase, Engine& engine) override;
    std::uint32_t Phases() const override { return PhaseBit(FramePhase::Animators); }

private:
    friend class Animator;
    void Register(Animator* animator);
    void Unregister(Animator* animator);

    std::filesystem::path directory_;
    std::map<std::string, std::unique_ptr<AnimatorController>, std::less<>> controllers_;
    std::vector<Animator*> animators_;  // null: unregistered while the phase runs
    bool running_ = false;
    bool dropped_ = false;  // an animator left while the phase ran: its slot is null
};

}  // namespace engine
