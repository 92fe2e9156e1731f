#pragma once
// Engine-internal (Bullet side). Bullet's tree broadphase with a cheaper ray walk: the ball's
// continuous-collision sweep asks it for the objects along its path once a step.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

namespace engine::detail {

// Bullet's ray walk tests every node on the way down, a node's second child before its first, and
// hands on each leaf whose box the ray meets. A node's box holds the boxes of all the leaves under
// it, and the ray-box test can only pass for a box that holds one it passes for, so testing the
// leaves alone, in the same order, hands on the same leaves in the same order. Anything that is
// not a plain finite figure goes through Bullet's own walk.
//
// While the world's continuous-collision pass runs, every ray is the sweep of a sphere (Bullet
// sweeps a moving body as one, from its frame this step to where it would be), and a static plane
// the sphere stays clear of all the way is not handed on: Bullet's time of impact against a plane
// gives no hit while the distance it works out stays over a millimetre, and a miss writes nothing.
class EngineBroadphase final : public btDbvtBroadphase {
public:
    using btDbvtBroadphase::btDbvtBroadphase;

    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;

    // Around the world's continuous-collision pass, and nothing else.
    void SetSweeping(bool sweeping) { sweeping_ = sweeping; }
    // Planes left out of sweeps so far.
    long long planesCleared() const { return planesCleared_; }

private:
    static constexpr int kRoom = 64;  // nodes waiting on the walk, and leaves met; more go to Bullet's walk
    btAlignedObjectArray<const btDbvtNode*> stack_;  // for Bullet's walk
    bool sweeping_ = false;
    long long planesCleared_ = 0;
};

}  // namespace engine::detail
