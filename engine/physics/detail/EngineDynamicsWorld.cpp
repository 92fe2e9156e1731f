#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <algorithm>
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

}  // namespace

EngineDynamicsWorld::StaticBox* EngineDynamicsWorld::BoxOf(const btCollisionObject* object) {
    for (auto& [o, box] : staticBoxes_)
        if (o == object) return &box;
    staticBoxes_.push_back({object, StaticBox{}});
    return &staticBoxes_.back().second;
}

void EngineDynamicsWorld::removeCollisionObject(btCollisionObject* object) {
    staticBoxes_.erase(std::remove_if(staticBoxes_.begin(), staticBoxes_.end(),
                                      [object](const auto& entry) { return entry.first == object; }),
                       staticBoxes_.end());
    btDiscreteDynamicsWorld::removeCollisionObject(object);
}

void EngineDynamicsWorld::updateAabbs() {
    auto* broadphase = dynamic_cast<btDbvtBroadphase*>(getBroadphase());
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* object = m_collisionObjects[i];
        if (!m_forceUpdateAllAabbs && !object->isActive()) continue;
        auto* proxy = static_cast<btDbvtProxy*>(object->getBroadphaseHandle());
        if (!broadphase || !proxy || !object->isStaticObject()) {
            updateSingleAabb(object);
            continue;
        }
        StaticBox& box = *BoxOf(object);
        // Unmoved, the same shape, and the broadphase still holding the box it was given last: the
        // box Bullet would work out is that box, the proxy's tree leaf already holds it, and all
        // the broadphase does is count the call and move the proxy to the current stage. A proxy
        // in the fixed set (the last stage) would change sets, so Bullet does that itself.
        if (box.shape == object->getCollisionShape() && box.threshold == gContactBreakingThreshold &&
            SameBytes(box.transform, object->getWorldTransform()) && SameBytes(box.min, proxy->m_aabbMin) &&
            SameBytes(box.max, proxy->m_aabbMax) && proxy->stage != btDbvtBroadphase::STAGECOUNT) {
            ++broadphase->m_updates_call;
            StageRemove(proxy, broadphase->m_stageRoots[proxy->stage]);
            proxy->stage = broadphase->m_stageCurrent;
            StageAppend(proxy, broadphase->m_stageRoots[broadphase->m_stageCurrent]);
            continue;
        }
        updateSingleAabb(object);
        box.shape = object->getCollisionShape();
        box.threshold = gContactBreakingThreshold;
        box.transform = object->getWorldTransform();
        box.min = proxy->m_aabbMin;
        box.max = proxy->m_aabbMax;
    }
}

}  // namespace engine::detail
