#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/physics/detail/PhysicsBackend.h"

namespace engine::detail {

namespace {

bool SameBytes(const btTransform& a, const btTransform& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A proxy's box: both corners, one after the other, all four figures of each.
constexpr std::size_t kBoxAt = offsetof(btBroadphaseProxy, m_aabbMin);
constexpr std::size_t kBoxBytes = 2 * sizeof(btVector3);
static_assert(offsetof(btBroadphaseProxy, m_aabbMax) == kBoxAt + sizeof(btVector3));
const unsigned char* BoxBytes(const btBroadphaseProxy* proxy) { return reinterpret_cast<const unsigned char*>(proxy) + kBoxAt; }

unsigned ThresholdBits() {
    unsigned bits;
    static_assert(sizeof bits == sizeof gContactBreakingThreshold);
    std::memcpy(&bits, &gContactBreakingThreshold, sizeof bits);
    return bits;
}

// The 64 bytes of a frame and the 32 of a box against their kept copies, in one pass.
static_assert(sizeof(btTransform) == 64 && kBoxBytes == 32);
bool SameFrameAndBox(const unsigned char* keptFrame, const btTransform& frame, const unsigned char* keptBox, const unsigned char* box) {
#if defined(__SSE2__)
    const auto* f = reinterpret_cast<const unsigned char*>(&frame);
    const auto eq = [](const unsigned char* a, const unsigned char* b) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)), _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)));
    };
    const __m128i frames = _mm_and_si128(_mm_and_si128(eq(keptFrame, f), eq(keptFrame + 16, f + 16)),
                                         _mm_and_si128(eq(keptFrame + 32, f + 32), eq(keptFrame + 48, f + 48)));
    const __m128i boxes = _mm_and_si128(eq(keptBox, box), eq(keptBox + 16, box + 16));
    return _mm_movemask_epi8(_mm_and_si128(frames, boxes)) == 0xffff;
#else
    return std::memcmp(keptFrame, &frame, sizeof frame) == 0 && std::memcmp(keptBox, box, kBoxBytes) == 0;
#endif
}

// The broadphase's stage lists, as it keeps them: a proxy is put at the head of its stage's list.
void StageRemove(btDbvtProxy* item, btDbvtProxy*& list) {
    if (item->links[0])
        item->links[0]->links[1] = item->links[1];
    else
        list = item->links[1];
    if (item->links[1]) item->links[1]->links[0] = item->links[0];
}
void StageAppend(btDbvtProxy* item, btDbvtProxy*& list) {
    item->links[0] = nullptr;
    item->links[1] = list;
    if (list) list->links[0] = item;
    list = item;
}

// A body's update count, which Bullet's own kinematic save and damping leave alone but the public
// setters count up.
struct Revision : btCollisionObject {
    static constexpr int btCollisionObject::*kField = &Revision::m_updateRevision;
};

// Whether a body damps more than by its two factors, which Bullet's damping then also does. Bullet
// keeps it private; an explicit instantiation may name a private member, and hands it out here.
bool btRigidBody::*AdditionalDampingField();
template <bool btRigidBody::*Field>
struct AdditionalDampingAccess {
    friend bool btRigidBody::*AdditionalDampingField() { return Field; }
};
template struct AdditionalDampingAccess<&btRigidBody::m_additionalDamping>;

}  // namespace

void EngineDynamicsWorld::saveKinematicState(btScalar timeStep) {
    if (rigidBodiesAt_ != listChanges_) {
        rigidBodies_.clear();
        for (int i = 0; i < m_collisionObjects.size(); ++i)
            if (btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i])) rigidBodies_.push_back(body);
        rigidBodiesAt_ = listChanges_;
    }
    // Bullet's loop: every kinematic rigid body that is not asleep.
    for (btRigidBody* body : rigidBodies_) {
        if (body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject()) continue;
        KinematicAnswer& k = kinematic_;
        if (k.known && !body->getMotionState() && std::memcmp(&k.step, &timeStep, sizeof timeStep) == 0 &&
            SameBytes(k.from, body->getInterpolationWorldTransform()) && SameBytes(k.to, body->getWorldTransform())) {
            // What Bullet's save writes, through the setters, with their counts taken back.
            const int revision = body->*Revision::kField;
            body->setLinearVelocity(k.linear);
            body->setAngularVelocity(k.angular);
            body->setInterpolationLinearVelocity(k.linear);
            body->setInterpolationAngularVelocity(k.angular);
            body->setInterpolationWorldTransform(body->getWorldTransform());
            body->*Revision::kField = revision;
            continue;
        }
        const btTransform from = body->getInterpolationWorldTransform();
        body->saveKinematicState(timeStep);
        k.known = timeStep != 0 && !body->getMotionState();
        k.from = from;
        k.to = body->getWorldTransform();
        k.step = timeStep;
        k.linear = body->getLinearVelocity();
        k.angular = body->getAngularVelocity();
    }
}

bool EngineDynamicsWorld::Still() const {
    if (m_nonStaticRigidBodies.size() != 0 || m_constraints.size() != 0) return false;
    for (int i = 0; i < m_collisionObjects.size(); ++i)
        if (!m_collisionObjects[i]->isStaticOrKinematicObject()) return false;
    return true;
}

void EngineDynamicsWorld::solveConstraints(btContactSolverInfo& solverInfo) {
    if (Still()) return;
    btDiscreteDynamicsWorld::solveConstraints(solverInfo);
}

void EngineDynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    // Bullet's pass: each body that moves by forces is damped, then its frame at the step's end
    // predicted. Its damping scales each velocity by (1 - damping)^step, and the two powers are
    // the same for the same damping figures and step: they are worked out once for those bits.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* const body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject()) continue;
        if (body->*AdditionalDampingField()) {
            body->applyDamping(timeStep);
        } else {
            DampingPowers& d = damping_;
            const btScalar key[3] = {body->getLinearDamping(), body->getAngularDamping(), timeStep};
            if (!d.known || std::memcmp(d.key, key, sizeof key) != 0) {
                d.linear = btPow(btScalar(1) - key[0], timeStep);
                d.angular = btPow(btScalar(1) - key[1], timeStep);
                std::memcpy(d.key, key, sizeof key);
                d.known = true;
            }
            // What Bullet's damping writes, through the setters, with their counts taken back.
            const int revision = body->*Revision::kField;
            body->setLinearVelocity(body->getLinearVelocity() * d.linear);
            body->setAngularVelocity(body->getAngularVelocity() * d.angular);
            body->*Revision::kField = revision;
        }
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

void EngineDynamicsWorld::integrateTransforms(btScalar timeStep) {
    if (!m_nonStaticRigidBodies.size() && !m_predictiveManifolds.size()) return;
    // Bullet's pass asks the broadphase for nothing but the sweeps of moving bodies.
    EngineBroadphase* const own = CastBroadphase();
    if (own) own->SetSweeping(true);
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    if (own) own->SetSweeping(false);
}

EngineBroadphase* EngineDynamicsWorld::CastBroadphase() {
    if (getBroadphase() != castFrom_) {
        castFrom_ = getBroadphase();
        dbvt_ = dynamic_cast<btDbvtBroadphase*>(getBroadphase());
        own_ = dynamic_cast<EngineBroadphase*>(getBroadphase());
    }
    return own_;
}

void EngineDynamicsWorld::updateActivationState(btScalar timeStep) {
    if (m_nonStaticRigidBodies.size()) btDiscreteDynamicsWorld::updateActivationState(timeStep);
}

void EngineDynamicsWorld::addCollisionObject(btCollisionObject* object, int group, int mask) {
    ++listChanges_;
    btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
}

void EngineDynamicsWorld::removeRigidBody(btRigidBody* body) {
    ++listChanges_;
    btDiscreteDynamicsWorld::removeRigidBody(body);
}

void EngineDynamicsWorld::removeCollisionObject(btCollisionObject* object) {
    // Forgotten at once: a later object may be made at the same address.
    const int index = object->getWorldArrayIndex();
    if (index >= 0 && static_cast<std::size_t>(index) < staticBoxes_.size()) staticBoxes_[static_cast<std::size_t>(index)] = StaticBox{};
    btDiscreteDynamicsWorld::removeCollisionObject(object);
}

void EngineDynamicsWorld::updateAabbs() {
    CastBroadphase();
    btDbvtBroadphase* const broadphase = dbvt_;
    if (!broadphase) {
        btCollisionWorld::updateAabbs();
        return;
    }
    // Working out a box adds and removes no object, so the list and its memo keep their size.
    const int count = m_collisionObjects.size();
    if (count == 0) return;
    if (staticBoxes_.size() < static_cast<std::size_t>(count)) staticBoxes_.resize(static_cast<std::size_t>(count));
    StaticBox* const boxes = staticBoxes_.data();
    // What the short way reads of the world and the broadphase, read again after each time Bullet
    // has run; the calls it counts are handed over before Bullet runs and at the end.
    btCollisionObject* const* objects = nullptr;
    bool forceAll = false;
    unsigned threshold = 0;
    int current = 0;
    unsigned calls = 0;
    const auto read = [&] {
        objects = &m_collisionObjects[0];
        forceAll = m_forceUpdateAllAabbs;
        threshold = ThresholdBits();
        current = broadphase->m_stageCurrent;
    };
    const auto bullet = [&](btCollisionObject* object) {
        broadphase->m_updates_call += calls;
        calls = 0;
        updateSingleAabb(object);
        read();
    };
    read();
    for (int i = 0; i < count; ++i) {
        btCollisionObject* const object = objects[i];
        if (!forceAll && !object->isActive()) continue;
        auto* const proxy = static_cast<btDbvtProxy*>(object->getBroadphaseHandle());
        if (!proxy || !object->isStaticObject()) {
            bullet(object);
            continue;
        }
        // By the object's place in the world's list; a place taken over by another object is
        // filled afresh.
        StaticBox& box = boxes[i];
        // Unmoved, the same shape, and the broadphase still holding the box it was given last: the
        // box Bullet would work out is that box, the proxy's tree leaf already holds it, and all
        // the broadphase does is count the call and move the proxy to the current stage. A proxy
        // in the fixed set (the last stage) would change sets, so Bullet does that itself.
        if (box.object == object && box.shape == object->getCollisionShape() && box.threshold == threshold &&
            proxy->stage != btDbvtBroadphase::STAGECOUNT && SameFrameAndBox(box.frame, object->getWorldTransform(), box.box, BoxBytes(proxy))) {
            ++calls;
            StageRemove(proxy, broadphase->m_stageRoots[proxy->stage]);
            proxy->stage = current;
            StageAppend(proxy, broadphase->m_stageRoots[current]);
            continue;
        }
        bullet(object);
        box.object = object;
        box.shape = object->getCollisionShape();
        box.threshold = threshold;
        std::memcpy(box.frame, &object->getWorldTransform(), sizeof box.frame);
        std::memcpy(box.box, BoxBytes(proxy), sizeof box.box);
    }
    broadphase->m_updates_call += calls;
}

}  // namespace engine::detail
