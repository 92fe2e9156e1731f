#include "engine/animation/AnimationSystem.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/JsonFile.h"

namespace engine {
namespace {

std::filesystem::path DefaultDirectory() {
    std::error_code ec;
    if (std::filesystem::is_directory("Assets/Animation", ec)) return "Assets/Animation";
#ifdef QUORREL_SOURCE_DIR
    return std::filesystem::path(QUORREL_SOURCE_DIR) / "Assets" / "Animation";
#else
    return "Assets/Animation";
#endif
}

}  // namespace

AnimationSystem::AnimationSystem(Engine&) : directory_(DefaultDirectory()) {}

AnimationSystem::~AnimationSystem() {
    for (Animator* a : animators_)
        if (a) a->system_ = nullptr;
}

AnimatorController* AnimationSystem::LoadController(std::string_view id, std::string* error) {
    if (auto it = controllers_.find(id); it != controllers_.end()) return it->second.get();
    // An id names a file of the animation folder, as a sprite names one of the art folder.
    if (!IsPathInsideFolder(id)) {
        if (error) *error = fmt::format("animation controller id \"{}\" is not a file name inside the animation folder", id);
        return nullptr;
    }
    auto c = AnimatorController::LoadFile(directory_ / (std::string(id) + ".json"), std::string(id), error);
    if (!c) return nullptr;
    AnimatorController* raw = c.get();
    controllers_.emplace(std::string(id), std::move(c));
    return raw;
}

void AnimationSystem::RunPhase(FramePhase phase, Engine& engine) {
    if (phase != FramePhase::Animators) return;
    const float dt = engine.time().deltaTime;
    running_ = true;
    // Events run game code, which may enable (appended, next frame) or disable animators.
    const std::size_t count = animators_.size();
    if (dt > 0.0f) {
        // The clips' times are doubles: the step is converted once for all of them, as each
        // addition would convert it.
        const double step = dt;
        for (std::size_t i = 0; i < count; ++i)
            if (Animator* a = animators_[i]) {
                if (a->AdvanceLoopWithoutEvents(step)) {
                    // No event ran: it is still here, playing the controller it was given.
                    if (!a->KnownFrameStillShownWhilePlaying()) a->ShowCurrentFrame();
                    continue;
                }
                a->EvaluateFully(dt);
                // An event may have disabled it.
                if (animators_[i] == a) a->ShowFrame();
            }
    } else {
        // A frozen frame moves no clip on: none takes the short way.
        for (std::size_t i = 0; i < count; ++i)
            if (Animator* a = animators_[i]) {
                a->EvaluateFully(dt);
                if (animators_[i] == a) a->ShowFrame();
            }
    }
    running_ = false;
    if (dropped_) std::erase(animators_, nullptr);
    dropped_ = false;
}

void AnimationSystem::Register(Animator* animator) {
    if (std::find(animators_.begin(), animators_.end(), animator) == animators_.end()) animators_.push_back(animator);
    animator->system_ = this;
}

void AnimationSystem::Unregister(Animator* animator) {
    auto it = std::find(animators_.begin(), animators_.end(), animator);
    if (it != animators_.end()) {
        if (running_) {
            *it = nullptr;
            dropped_ = true;
        } else
            animators_.erase(it);
    }
    animator->system_ = nullptr;
}

}  // namespace engine
