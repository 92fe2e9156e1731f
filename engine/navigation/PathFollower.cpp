#include "engine/navigation/PathFollower.h"

#include "engine/navigation/NavMesh.h"

#include <algorithm>
#include <cmath>

namespace engine {

PathFollower::PathFollower(const NavMesh* mesh, glm::vec3 position)
    : position_(position), mesh_(mesh), destination_(position) {
    Warp(position);
    destination_ = position_;
}

void PathFollower::SetNavMesh(const NavMesh* mesh) {
    mesh_ = mesh;
    kept_.Forget();  // a mesh made later at the old one's address is another mesh
    Warp(position_);
}

bool PathFollower::Warp(glm::vec3 position) {
    ResetPath();
    glm::vec3 projected;
    const bool onMesh = mesh_ && mesh_->ProjectPoint(position, &projected);
    position_ = onMesh ? projected : position;
    return onMesh;
}

bool PathFollower::SetDestination(glm::vec3 dest) {
    glm::vec3 projected;
    // PathTo leaves the corners as they are when it fails, so the old path stays.
    if (!mesh_ || !mesh_->PathTo(position_, dest, &projected, &corners_, &kept_)) return false;
    destination_ = projected;
    count_ = corners_.size();
    legs_.resize(count_);  // a path has a corner at least
    legs_[0] = 0.0f;
    for (size_t i = 1; i < count_; ++i) legs_[i] = glm::distance(corners_[i - 1], corners_[i]);
    // The first corner is the path's start, where the agent already is.
    next_ = count_ > 1 ? 1 : count_;
    if (!hasPath()) {
        speed_ = 0.0f;
        velocity_ = glm::vec3(0.0f);
    }
    return true;
}

void PathFollower::ResetPath() {
    corners_.clear();
    count_ = 0;
    legs_.clear();
    next_ = 0;
    speed_ = 0.0f;
    velocity_ = glm::vec3(0.0f);
}

void PathFollower::CapSpeed() {
    speed_ = maxSpeed_;
    const float v = glm::length(velocity_);
    if (v > 0.0f) velocity_ *= maxSpeed_ / v;
}

void PathFollower::Move(float dt) {
    // Speed up by the acceleration, capped by the max speed and by the speed from which the
    // same acceleration still stops on the end.
    // remainingDistance(), its first leg kept: the walk below starts with that very leg.
    float d = glm::distance(position_, corners_[next_]);
    float remaining = d;
    for (size_t i = next_ + 1; i < count_; ++i) remaining += legs_[i];
    const float braking = std::sqrt(2.0f * acceleration_ * remaining);
    speed_ = std::min({speed_ + acceleration_ * dt, maxSpeed_, braking});

    float travel = speed_ * dt;
    if (travel >= remaining) travel = remaining + 1.0f;  // rounding must not leave us a hair short
    while (true) {
        const glm::vec3 target = corners_[next_];
        if (travel < d) {
            position_ += (target - position_) * (travel / d);
            break;
        }
        position_ = target;
        travel -= d;
        if (++next_ == count_) break;
        d = glm::distance(position_, corners_[next_]);
    }
    if (!hasPath()) {
        // Arrived: stand exactly on the end.
        ResetPath();
        return;
    }
    const glm::vec3 toTarget = corners_[next_] - position_;
    const float len = glm::length(toTarget);
    velocity_ = len > 0.0f ? toTarget * (speed_ / len) : glm::vec3(0.0f);
}

}  // namespace engine
