#pragma once
// Engine-internal (Bullet side). A sphere's narrow phase against a plane it is clearly above: the
// ball in flight costs Bullet's plane test every step for a manifold that stays empty.
#include "engine/physics/detail/WrappingAlgorithm.h"

namespace engine::detail {

// Wraps Bullet's convex-plane algorithm for a sphere and a plane. A step is answered without it
// only when the manifold holds no points and the sphere is above the plane by more than the
// contact distance, with room to spare for the rounding of Bullet's float arithmetic: Bullet would
// then add no point and refresh nothing, and leave the result pointing at the manifold, as done here.
class PlaneGapAlgorithm final : public WrappingAlgorithm {
public:
    PlaneGapAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, btCollisionAlgorithm* inner);
    using CreateFunc = WrappingAlgorithm::CreateFunc<PlaneGapAlgorithm>;

    void processCollision(const btCollisionObjectWrapper* body0Wrap, const btCollisionObjectWrapper* body1Wrap,
                          const btDispatcherInfo& dispatchInfo, btManifoldResult* resultOut) override;

    // The sphere is above the plane by more than `reach` and the rounding allowance.
    static bool ClearlyAbove(const btCollisionObjectWrapper* sphere, const btCollisionObjectWrapper* plane, double reach);

private:
    // The manifold of Bullet's convex-plane algorithm when it is the inner one: made with it and
    // kept for its life, so it is asked for once.
    btPersistentManifold* manifold_ = nullptr;
};

}  // namespace engine::detail
