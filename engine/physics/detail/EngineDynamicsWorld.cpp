#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <cstring>

#include "engine/physics/detail/PhysicsBackend.h"

namespace engine::detail {

namespace {

bool SameBytes(const btTransform& a, const btTransform& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBytes(const btVector3& a, const btVector3& b) { return std::memcmp(&a, &b, sizeof(btScalar) * 3) == 0; }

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

// A body's update count, which Bullet's own kinematic save leaves alone but the public setters
// count up.
struct Revision : btCollisionObject {
    static constexpr int btCollisionObject::*kField = &Revision::m_updateRevision;
};

}  // namespace

void EngineDynamicsWorld::saveKinematicState(btScalar timeStep) {
    // Bullet's loop: every kinematic rigid body that is not asleep.
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]);
        if (!body || body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject()) continue;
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

void EngineDynamicsWorld::removeCollisionObject(btCollisionObject* object) {
    // Forgotten at once: a later object may be made at the same address.
    const int index = object->getWorldArrayIndex();
    if (index >= 0 && static_cast<std::size_t>(index) < staticBoxes_.size()) staticBoxes_[static_cast<std::size_t>(index)] = StaticBox{};
    btDiscreteDynamicsWorld::removeCollisionObject(object);
}

void EngineDynamicsWorld::updateAabbs() {
    if (getBroadphase() != castFrom_) {
        castFrom_ = getBroadphase();
        dbvt_ = dynamic_cast<btDbvtBroadphase*>(getBroadphase());
    }
    btDbvtBroadphase* const broadphase = dbvt_;
    if (staticBoxes_.size() < static_cast<std::size_t>(m_collisionObjects.size()))
        staticBoxes_.resize(static_cast<std::size_t>(m_collisionObjects.size()));
    std::size_t boxCount = staticBoxes_.size();
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* object = m_collisionObjects[i];
        if (!m_forceUpdateAllAabbs && !object->isActive()) continue;
        auto* proxy = static_cast<btDbvtProxy*>(object->getBroadphaseHandle());
        if (!broadphase || !proxy || !object->isStaticObject()) {
            updateSingleAabb(object);
            continue;
        }
        // By the object's place in the world's list; a place taken over by another object is
        // filled afresh.
        if (static_cast<std::size_t>(i) >= boxCount) boxCount = (staticBoxes_.resize(static_cast<std::size_t>(i) + 1), staticBoxes_.size());
        StaticBox& box = staticBoxes_[static_cast<std::size_t>(i)];
        // Unmoved, the same shape, and the broadphase still holding the box it was given last: the
        // box Bullet would work out is that box, the proxy's tree leaf already holds it, and all
        // the broadphase does is count the call and move the proxy to the current stage. A proxy
        // in the fixed set (the last stage) would change sets, so Bullet does that itself.
        if (box.object == object && box.shape == object->getCollisionShape() && box.threshold == gContactBreakingThreshold &&
            SameBytes(box.transform, object->getWorldTransform()) && SameBytes(box.min, proxy->m_aabbMin) &&
            SameBytes(box.max, proxy->m_aabbMax) && proxy->stage != btDbvtBroadphase::STAGECOUNT) {
            ++broadphase->m_updates_call;
            StageRemove(proxy, broadphase->m_stageRoots[proxy->stage]);
            proxy->stage = broadphase->m_stageCurrent;
            StageAppend(proxy, broadphase->m_stageRoots[broadphase->m_stageCurrent]);
            continue;
        }
        updateSingleAabb(object);
        box.object = object;
        box.shape = object->getCollisionShape();
        box.threshold = gContactBreakingThreshold;
        box.transform = object->getWorldTransform();
        box.min = proxy->m_aabbMin;
        box.max = proxy->m_aabbMax;
    }
}

}  // namespace engine::detail
