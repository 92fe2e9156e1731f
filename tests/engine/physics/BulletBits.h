#pragma once
// Bullet figures as hex bytes, so two worlds can be compared bit for bit in one string.
#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <string>

namespace physics_test {

inline std::string Bits(const void* p, std::size_t n) {
    std::string s;
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) s += "0123456789abcdef"[b[i] >> 4], s += "0123456789abcdef"[b[i] & 15];
    return s;
}

// Every manifold of the dispatcher with each point's frames, distance and friction as bits, and
// its age.
inline std::string Manifolds(const btCollisionDispatcher& dispatcher) {
    std::string s;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        s += "manifold " + std::to_string(m->getNumContacts()) + ":";
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            const btVector3 v[] = {p.m_localPointA, p.m_localPointB, p.m_positionWorldOnA, p.m_positionWorldOnB, p.m_normalWorldOnB};
            for (const btVector3& x : v) s += " " + Bits(&x, 3 * sizeof(btScalar));
            s += " d=" + Bits(&p.m_distance1, sizeof p.m_distance1) + " f=" + Bits(&p.m_combinedFriction, sizeof p.m_combinedFriction) +
                 " i=" + Bits(&p.m_appliedImpulse, sizeof p.m_appliedImpulse) + " age=" + std::to_string(p.m_lifeTime);
        }
        s += "\n";
    }
    return s;
}

// Every object of the world as the step leaves it: frames, island and activation, and a rigid
// body's velocities, pushes and forces, as bits.
inline std::string Objects(const btCollisionWorld& world) {
    std::string s;
    const btCollisionObjectArray& objects = world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        const btCollisionObject* o = objects[i];
        const btScalar deactivation = o->getDeactivationTime(), fraction = o->getHitFraction();
        s += "object " + std::to_string(i) + " " + Bits(&o->getWorldTransform(), sizeof(btTransform)) + " interp " +
             Bits(&o->getInterpolationWorldTransform(), sizeof(btTransform)) + " state " + std::to_string(o->getActivationState()) +
             " island " + std::to_string(o->getIslandTag()) + " companion " + std::to_string(o->getCompanionId()) + " asleep " +
             Bits(&deactivation, sizeof deactivation) + " hit " + Bits(&fraction, sizeof fraction);
        if (const btRigidBody* b = btRigidBody::upcast(o)) {
            const btVector3 v[] = {b->getLinearVelocity(),     b->getAngularVelocity(), b->getInterpolationLinearVelocity(),
                                   b->getInterpolationAngularVelocity(), b->getPushVelocity(), b->getTurnVelocity(),
                                   b->getTotalForce(),        b->getTotalTorque()};
            for (const btVector3& x : v) s += " " + Bits(&x, 3 * sizeof(btScalar));
        }
        s += "\n";
    }
    return s;
}

}  // namespace physics_test
