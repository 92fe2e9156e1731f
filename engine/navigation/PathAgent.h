#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/navigation/PathFollower.h"

namespace engine {

class NavMesh;
class NavigationWorld;

// Walks its object over the scene's navigation mesh (see NavigationWorld). One agent on its own:
// agents never push each other. Paths are computed inside SetDestination, so a path is never
// pending and the remaining distance is up to date at once. The agent writes only its transform's
// position, in FramePhase::Agents, on scaled time (a time scale of 0 freezes it). Setting the
// transform's position from outside warps the agent there and drops its path.
// Starts on a cache line: the fields a step reads then take two lines.
class alignas(64) PathAgent : public Component {
public:
    static void Reflect(TypeBuilder<PathAgent>& t);

    // Projects the target onto the mesh (tall vertical search, so a point in the air finds the
    // ground below) and paths to it. False, with the old path kept, when it projects nowhere or
    // there is no mesh. An unreachable target is walked to its nearest reachable point.
    bool SetDestination(Vector3 target);
    Vector3 destination() const;  // the last accepted one, on the mesh
    void ResetPath();
    // Teleports onto the mesh (the transform follows) and drops the path; false when off the mesh.
    bool Warp(Vector3 position);

    float speed() const { return speed_; }
    void SetSpeed(float metresPerSecond);  // a lower speed applies at once
    float acceleration() const { return acceleration_; }
    void SetAcceleration(float metresPerSecond2);
    bool isStopped() const { return isStopped_; }
    void SetIsStopped(bool stopped);  // halts in place and keeps the path

    bool pathPending() const { return false; }
    // Asked by every figure every frame, so kept inline.
    bool hasPath() const {  // false once the end is reached
        FollowTransform();
        return follower_.hasPath();
    }
    float remainingDistance() const {  // path length left; 0 without a path
        FollowTransform();
        return follower_.remainingDistance();
    }
    Vector3 velocity() const {
        FollowTransform();
        return follower_.velocity();
    }
    Vector3 steeringTarget() const {  // the corner walked to; the position without a path
        FollowTransform();
        return follower_.steeringTarget();
    }
    // The path as it stands, after taking over a position written from outside: for reading
    // several of the values above with one look at the transform.
    const PathFollower& path() const {
        FollowTransform();
        return follower_;
    }
    bool isOnNavMesh() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationWorld;
    void AttachMesh(NavigationWorld* world, const NavMesh* mesh);
    // Inline up to the move: most agents stand still most frames.
    void Step(float dt) {
        FollowTransform();
        // Fields may have been set by name or by the loader since the last step. A value equal
        // to the one the follower holds is one it took before, and taking it again changes
        // nothing (its speed never stays above its cap).
        if (!(speed_ == follower_.maxSpeed())) follower_.setMaxSpeed(speed_);
        if (!(acceleration_ == follower_.acceleration())) follower_.setAcceleration(acceleration_);
        follower_.setIsStopped(isStopped_);
        const bool moving = follower_.hasPath() && !isStopped_ && dt > 0.0f;
        follower_.Step(dt);  // also clears the velocity of a stopped agent
        if (moving) WritePosition();
    }
    // Puts the transform where the follower moved to.
    void WritePosition();
    // Takes over a position someone else wrote to the transform.
    void FollowTransform() const {
        if (OwnTransform()->positionVersion() != positionVersion_) TakeOverPosition();
    }
    // The object's transform, looked up once (a component never changes object, nor an object its
    // transform) and kept next to the fields below: the component's own copy is on another line.
    Transform* OwnTransform() const {
        if (!ownTransform_) ownTransform_ = transform();
        return ownTransform_;
    }
    void TakeOverPosition() const;
    void RememberPose() const;

    // What every step and every read-out looks at comes first, next to the component's own fields
    // (the follower keeps its own such fields at its start).
    mutable std::uint64_t positionVersion_ = 0;
    mutable Transform* ownTransform_ = nullptr;
    float speed_ = 3.5f;
    float acceleration_ = 8.0f;
    bool isStopped_ = false;
    mutable PathFollower follower_;
    mutable Vector3 posePosition_{0.0f};
    NavigationWorld* world_ = nullptr;
};

}  // namespace engine
