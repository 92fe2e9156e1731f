#pragma once
// Engine-internal (Bullet side). A pair's narrow phase that is not run again while nothing it
// reads has changed: the ball resting inside a trigger box costs a deep-penetration solve per step
// for a manifold that comes out the same every time.
#include "engine/physics/detail/WrappingAlgorithm.h"

namespace engine::detail {

// Wraps the algorithm Bullet would use for the pair. A step is answered without it only when the
// last run had the same objects, shapes, poses and material figures, started from the manifold
// now there and gave it back unchanged but for each point's age; the answer is then that manifold
// with every point one step older, which is what the run would give.
class RestingPairAlgorithm final : public WrappingAlgorithm {
public:
    using WrappingAlgorithm::WrappingAlgorithm;
    using CreateFunc = WrappingAlgorithm::CreateFunc<RestingPairAlgorithm>;

    void processCollision(const btCollisionObjectWrapper* body0Wrap, const btCollisionObjectWrapper* body1Wrap,
                          const btDispatcherInfo& dispatchInfo, btManifoldResult* resultOut) override;

private:
    // Everything the narrow phase reads besides the manifold.
    struct Inputs {
        const btCollisionObject* objects[2] = {nullptr, nullptr};
        const btCollisionShape* shapes[2] = {nullptr, nullptr};
        btScalar figures[2][20] = {};  // pose, margin, material and flags of each side
        btScalar combined[2] = {0, 0};  // friction and restitution by the engine's rule
    };
    struct Manifold {
        int count = -1;  // -1: none yet
        const btCollisionObject* bodies[2] = {nullptr, nullptr};
        btScalar thresholds[2] = {0, 0};
        btManifoldPoint points[MANIFOLD_CACHE_SIZE];
    };

    static Inputs Read(const btCollisionObjectWrapper* body0Wrap, const btCollisionObjectWrapper* body1Wrap);
    static bool Same(const Inputs& a, const Inputs& b);
    btPersistentManifold* OwnManifold();
    static Manifold Snapshot(const btPersistentManifold* m);
    // Whether `now` holds `earlier` equal in every field but the points' ages, each point
    // `ageStep` steps older.
    static bool SameButAge(const Manifold& earlier, const btPersistentManifold* now, int ageStep);

    btManifoldArray manifolds_;  // the inner one's, asked for twice a step in the same room
    bool resting_ = false;  // the last run changed nothing but the ages
    Inputs inputs_;
    Manifold after_;
};

}  // namespace engine::detail
