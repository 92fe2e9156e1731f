#pragma once

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/navigation/NavMesh.h"

namespace engine {

// One agent walking straight-path corners over a NavMesh; no crowd, agents never push each other.
// Paths are computed inside SetDestination, so there is never a pending path. Stopping distance is 0.
class PathFollower {
public:
    explicit PathFollower(const NavMesh* mesh = nullptr, glm::vec3 position = glm::vec3(0.0f));

    // Drops the path; the current position is warped onto the new mesh.
    void SetNavMesh(const NavMesh* mesh);
    const NavMesh* navMesh() const { return mesh_; }

    glm::vec3 position() const { return position_; }
    // Teleports (projected onto the mesh when possible) and drops the path: a warped agent stands still
    // until it gets a new destination. False when the point is off the mesh; it is then kept as given.
    bool Warp(glm::vec3 position);

    // Projects dest onto the mesh (tall vertical search) and paths to it from the current position.
    // False, with the old path kept, when dest projects nowhere or no path starts here. When the
    // projected dest is unreachable the path ends at the nearest reachable point.
    bool SetDestination(glm::vec3 dest);
    glm::vec3 destination() const { return destination_; }  // last accepted, projected
    void ResetPath();

    float maxSpeed() const { return maxSpeed_; }
    // A lower cap slows the agent at once. Inline: agents set both every step.
    void setMaxSpeed(float metresPerSecond) {
        maxSpeed_ = std::isfinite(metresPerSecond) ? std::max(0.0f, metresPerSecond) : 0.0f;
        if (speed_ > maxSpeed_) CapSpeed();
    }
    float acceleration() const { return acceleration_; }
    void setAcceleration(float metresPerSecond2) {
        acceleration_ = std::isfinite(metresPerSecond2) ? std::max(0.0f, metresPerSecond2) : 0.0f;
    }
    bool isStopped() const { return isStopped_; }
    void setIsStopped(bool stopped) { isStopped_ = stopped; }  // halts in place, keeps the path

    bool pathPending() const { return false; }
    // True until the end is reached; arriving drops the path.
    bool hasPath() const { return next_ < count_; }
    // Length from the position through the remaining corners; 0 without a path. Inline: game code
    // asks for it twice a frame per figure.
    float remainingDistance() const {
        if (!hasPath()) return 0.0f;
        float total = glm::distance(position_, corners_[next_]);
        for (size_t i = next_ + 1; i < count_; ++i) total += legs_[i];
        return total;
    }
    glm::vec3 velocity() const { return velocity_; }
    // The corner being walked to; the position without a path.
    glm::vec3 steeringTarget() const { return hasPath() ? corners_[next_] : position_; }
    const std::vector<glm::vec3>& corners() const { return corners_; }

    // Moves along the path by dt seconds of scaled time, braking to stop exactly on the end.
    // dt <= 0 changes nothing. Inline up to the move: most agents stand still most frames.
    void Step(float dt) {
        if (!(dt > 0.0f)) return;
        if (!hasPath() || isStopped_) {
            speed_ = 0.0f;
            velocity_ = glm::vec3(0.0f);
            return;
        }
        Move(dt);
    }

private:
    void CapSpeed();
    void Move(float dt);

    // What every step and every read-out looks at comes first, on as few cache lines as it fits.
    size_t next_ = 0;
    size_t count_ = 0;  // corners_.size(), kept: read-outs ask for it every frame
    glm::vec3 position_;
    glm::vec3 velocity_{0.0f};
    float speed_ = 0.0f;  // along the path
    float maxSpeed_ = 3.5f;
    float acceleration_ = 8.0f;
    bool isStopped_ = false;
    std::vector<glm::vec3> corners_;  // corners_[0] is where the path started
    std::vector<float> legs_;         // legs_[i]: from corners_[i - 1] to corners_[i]; asked for often
    const NavMesh* mesh_;
    glm::vec3 destination_;
    NavMesh::Destination kept_;  // the last destination asked for, worked out
};

}  // namespace engine
