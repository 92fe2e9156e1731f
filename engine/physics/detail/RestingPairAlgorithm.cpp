/*
 * Skips the narrow phase of a pair whose last full run changed nothing but the ages of its contact
 * points. Each step the pair's inputs and its live manifold are compared bit for bit with those
 * kept from the last full run. When both match, the points are only aged by one; otherwise the
 * inner algorithm runs, and inputs_, after_ and resting_ are taken anew. Since the manifold is
 * compared across steps, a contact point changed between two runs also brings back the full run.
 */
#include "engine/physics/detail/RestingPairAlgorithm.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <cstring>

namespace engine::detail {
namespace {

// Stricter than ==: 0.0 and -0.0 count as different, while a NaN matches a NaN of the same bits.
template <class T>
bool Bits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Chosen over the template for vectors. The fourth float is left out, so a difference there cannot
// spoil a match.
bool Bits(const btVector3& a, const btVector3& b) { return Bits(a.x(), b.x()) && Bits(a.y(), b.y()) && Bits(a.z(), b.z()); }

// Every field the narrow phase writes or reads back, but the age.
bool SamePoint(const btManifoldPoint& a, const btManifoldPoint& b) {
    // The impulses count too: the solver writes them between runs, so a touching pair takes the
    // short way only once they repeat to the bit.
    return Bits(a.m_localPointA, b.m_localPointA) && Bits(a.m_localPointB, b.m_localPointB) &&
           Bits(a.m_positionWorldOnB, b.m_positionWorldOnB) && Bits(a.m_positionWorldOnA, b.m_positionWorldOnA) &&
           Bits(a.m_normalWorldOnB, b.m_normalWorldOnB) && Bits(a.m_distance1, b.m_distance1) &&
           Bits(a.m_combinedFriction, b.m_combinedFriction) && Bits(a.m_combinedRollingFriction, b.m_combinedRollingFriction) &&
           Bits(a.m_combinedSpinningFriction, b.m_combinedSpinningFriction) &&
           Bits(a.m_combinedRestitution, b.m_combinedRestitution) && a.m_partId0 == b.m_partId0 && a.m_partId1 == b.m_partId1 &&
           a.m_index0 == b.m_index0 && a.m_index1 == b.m_index1 && a.m_userPersistentData == b.m_userPersistentData &&
           a.m_contactPointFlags == b.m_contactPointFlags && Bits(a.m_appliedImpulse, b.m_appliedImpulse) &&
           Bits(a.m_prevRHS, b.m_prevRHS) && Bits(a.m_appliedImpulseLateral1, b.m_appliedImpulseLateral1) &&
           Bits(a.m_appliedImpulseLateral2, b.m_appliedImpulseLateral2) && Bits(a.m_contactMotion1, b.m_contactMotion1) &&
           Bits(a.m_contactMotion2, b.m_contactMotion2) && Bits(a.m_contactCFM, b.m_contactCFM) &&
           Bits(a.m_contactERP, b.m_contactERP) && Bits(a.m_frictionCFM, b.m_frictionCFM) &&
           Bits(a.m_lateralFrictionDir1, b.m_lateralFrictionDir1) && Bits(a.m_lateralFrictionDir2, b.m_lateralFrictionDir2);
}

}  // namespace

// Each side fills 20 slots in a fixed order: 9 of basis, 3 of origin, 7 material figures, then the
// flags.
RestingPairAlgorithm::Inputs RestingPairAlgorithm::Read(const btCollisionObjectWrapper* body0Wrap,
                                                        const btCollisionObjectWrapper* body1Wrap) {
    Inputs in;
    const btCollisionObjectWrapper* wraps[2] = {body0Wrap, body1Wrap};
    for (int side = 0; side < 2; ++side) {
        const btCollisionObject* obj = wraps[side]->getCollisionObject();
        const btCollisionShape* shape = wraps[side]->getCollisionShape();
        in.objects[side] = obj;
        in.shapes[side] = shape;
        btScalar* f = in.figures[side];
        const btTransform& t = wraps[side]->getWorldTransform();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) *f++ = t.getBasis()[r][c];
        for (int c = 0; c < 3; ++c) *f++ = t.getOrigin()[c];
        *f++ = shape->getMargin();
        *f++ = obj->getFriction();
        *f++ = obj->getRestitution();
        *f++ = obj->getRollingFriction();
        *f++ = obj->getSpinningFriction();
        *f++ = obj->getContactStiffness();
        *f++ = obj->getContactDamping();
        const int flags = obj->getCollisionFlags();
        // Copied as raw bytes without conversion, since the slots are compared as bytes.
        std::memcpy(f, &flags, sizeof flags);
    }
    // These callbacks are global and replaceable, so their answers are recorded beside the figures
    // of each object.
    in.combined[0] = gCalculateCombinedFrictionCallback(in.objects[0], in.objects[1]);
    in.combined[1] = gCalculateCombinedRestitutionCallback(in.objects[0], in.objects[1]);
    return in;
}

// Compares the whole struct, padding included, so bytes left unset in Inputs could make equal
// inputs differ.
bool RestingPairAlgorithm::Same(const Inputs& a, const Inputs& b) { return std::memcmp(&a, &b, sizeof(Inputs)) == 0; }

btPersistentManifold* RestingPairAlgorithm::OwnManifold() {
    // The query appends, so without emptying the array the second call in a step would count the
    // same manifold twice and return null. Resizing to 0 keeps its room.
    manifolds_.resize(0);
    inner_->getAllContactManifolds(manifolds_);
    return manifolds_.size() == 1 ? manifolds_[0] : nullptr;
}

RestingPairAlgorithm::Manifold RestingPairAlgorithm::Snapshot(const btPersistentManifold* m) {
    Manifold s;
    if (!m) return s;
    s.count = m->getNumContacts();
    s.bodies[0] = m->getBody0();
    s.bodies[1] = m->getBody1();
    s.thresholds[0] = m->getContactBreakingThreshold();
    s.thresholds[1] = m->getContactProcessingThreshold();
    for (int i = 0; i < s.count; ++i) s.points[i] = m->getContactPoint(i);
    return s;
}

bool RestingPairAlgorithm::SameButAge(const Manifold& earlier, const btPersistentManifold* now, int ageStep) {
    // The null test must come first, as the rest reads through now. A negative count matches
    // nothing, while two empty manifolds can match.
    if (!now || earlier.count < 0 || earlier.count != now->getNumContacts() || earlier.bodies[0] != now->getBody0() ||
        earlier.bodies[1] != now->getBody1() || !Bits(earlier.thresholds[0], now->getContactBreakingThreshold()) ||
        !Bits(earlier.thresholds[1], now->getContactProcessingThreshold()))
        return false;
    for (int i = 0; i < earlier.count; ++i) {
        const btManifoldPoint& point = now->getContactPoint(i);
        // With ageStep 1, a point of age 7 before the run must be 8 after it; with 0, the ages
        // must be equal.
        if (point.m_lifeTime != earlier.points[i].m_lifeTime + ageStep || !SamePoint(earlier.points[i], point)) return false;
    }
    return true;
}

void RestingPairAlgorithm::processCollision(const btCollisionObjectWrapper* body0Wrap, const btCollisionObjectWrapper* body1Wrap,
                                            const btDispatcherInfo& dispatchInfo, btManifoldResult* resultOut) {
    const Inputs in = Read(body0Wrap, body1Wrap);
    // Only top-level objects: their wrappers carry the objects' own poses.
    const bool topLevel = !body0Wrap->m_parent && !body1Wrap->m_parent;
    btPersistentManifold* m = OwnManifold();
    // The manifold as it is, without a copy, against the last run's answer.
    if (resting_ && topLevel && m && Same(in, inputs_) && SameButAge(after_, m, 0)) {
        resultOut->setPersistentManifold(m);
        for (int i = 0; i < m->getNumContacts(); ++i) ++m->getContactPoint(i).m_lifeTime;
        // The kept copy ages with the live points, both going from 8 to 9, say. Otherwise the next
        // step's comparison with ageStep 0 would fail and force a full run.
        for (int i = 0; i < after_.count; ++i) ++after_.points[i].m_lifeTime;
        return;
    }
    // Copied before the inner run, which changes the manifold in place.
    const Manifold before = Snapshot(m);
    inner_->processCollision(body0Wrap, body1Wrap, dispatchInfo, resultOut);
    const btPersistentManifold* now = OwnManifold();
    after_ = Snapshot(now);
    inputs_ = in;
    // A run that gave back its own starting manifold, one step older, would do so again from the
    // same inputs. That is what allows the next step to skip it.
    resting_ = topLevel && SameButAge(before, now, 1);
}

}  // namespace engine::detail
