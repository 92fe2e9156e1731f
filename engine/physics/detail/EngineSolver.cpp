#include "engine/physics/detail/EngineSolver.h"

namespace engine::detail {
namespace {

// Whether Bullet's solver maps the object to its fixed body, which it never writes back: a plain
// collision object, or a static rigid body without mass.
bool Fixed(const btCollisionObject* object) {
    const btRigidBody* body = btRigidBody::upcast(object);
    return !body || (body->isStaticObject() && !body->isKinematicObject() && body->getInvMass() == 0);
}

// The lone body of a group Bullet's solver has nothing to solve in, or none.
btRigidBody* Lone(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds, int numConstraints,
                  const btContactSolverInfo& info) {
    if (numBodies != 1 || numConstraints != 0 || !info.m_splitImpulse) return nullptr;
    btRigidBody* body = btRigidBody::upcast(bodies[0]);
    // Bullet's gyroscopic terms other than its default one, in the body's own frame, go to Bullet.
    if (!body || body->isStaticOrKinematicObject() || !(body->getInvMass() != 0) ||
        (body->getFlags() & (BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD)))
        return nullptr;
    for (int i = 0; i < numManifolds; ++i) {
        const btPersistentManifold* m = manifolds[i];
        if (m->getNumContacts() != 0) return nullptr;
        for (const btCollisionObject* o : {m->getBody0(), m->getBody1()})
            if (o != body && !Fixed(o)) return nullptr;
    }
    return body;
}

}  // namespace

btScalar EngineSolver::solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                                  btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info,
                                  btIDebugDraw* debugDrawer, btDispatcher* dispatcher) {
    btRigidBody* const body = Lone(bodies, numBodies, manifolds, numManifolds, numConstraints, info);
    if (!body)
        return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds, numManifolds, constraints, numConstraints,
                                                               info, debugDrawer, dispatcher);
    ++lonesAnswered_;
    const btScalar step = info.m_timeStep;
    // The step's pushes as Bullet's solver body takes them, the turn's with the gyroscopic term.
    const btVector3 push = body->getTotalForce() * body->getInvMass() * step;
    btVector3 turn = body->getTotalTorque() * body->getInvInertiaTensorWorld() * step;
    if (body->getFlags() & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY) turn += body->computeGyroscopicImpulseImplicit_Body(step);
    // No row changed the velocities: Bullet adds its zero changes, writes the velocities with the
    // pushes, and the frame (with no push or turn to correct it) as it was.
    const btVector3 none(0, 0, 0);
    const btVector3 linear = body->getLinearVelocity() + none;
    const btVector3 angular = body->getAngularVelocity() + none;
    const btTransform frame = body->getWorldTransform();
    body->setLinearVelocity(linear + push);
    body->setAngularVelocity(angular + turn);
    body->setWorldTransform(frame);
    body->setCompanionId(-1);
    return 0;
}

}  // namespace engine::detail
