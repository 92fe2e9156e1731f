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
class EngineBroadphase final : public btDbvtBroadphase {
public:
    using btDbvtBroadphase::btDbvtBroadphase;

    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;

private:
    static constexpr int kRoom = 64;  // nodes waiting on the walk, and leaves met; more go to Bullet's walk
    btAlignedObjectArray<const btDbvtNode*> stack_;  // for Bullet's walk
};

}  // namespace engine::detail
