#pragma once
// Engine-internal (Bullet side). Bullet's sequential impulse solver, which answers a lone flying
// body itself: the ball in the air is handed to the solver every step with nothing to solve.
#include <btBulletDynamicsCommon.h>

namespace engine::detail {

// A group of one body that moves by forces, with no constraint and no contact point in any of its
// manifolds, whose manifolds touch only static objects: Bullet's solver then has no row to solve,
// and all it writes is the body's velocities, each taking the step's push of its forces (and the
// gyroscopic term Bullet works out for the turn), its frame again, and its companion mark. Those
// are written here with Bullet's own float operations in its order. Anything else goes to Bullet.
class EngineSolver final : public btSequentialImpulseConstraintSolver {
public:
    btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                        btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                        btDispatcher* dispatcher) override;

    // Groups answered without Bullet's solver so far.
    long long lonesAnswered() const { return lonesAnswered_; }

private:
    long long lonesAnswered_ = 0;
};

}  // namespace engine::detail
