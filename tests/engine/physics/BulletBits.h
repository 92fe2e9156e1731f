#pragma once
// Bullet figures as hex bytes, so two worlds can be compared bit for bit in one string.
#include <btBulletCollisionCommon.h>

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
                 " age=" + std::to_string(p.m_lifeTime);
        }
        s += "\n";
    }
    return s;
}

}  // namespace physics_test
