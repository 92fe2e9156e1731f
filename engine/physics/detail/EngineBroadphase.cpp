#include "engine/physics/detail/EngineBroadphase.h"

#include <LinearMath/btAabbUtil2.h>

#include <cmath>

namespace engine::detail {
namespace {

bool Finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

// Hands each leaf on to the ray's callback, as Bullet's own walk does.
struct HandOn : btDbvt::ICollide {
    btBroadphaseRayCallback& callback;
    explicit HandOn(btBroadphaseRayCallback& c) : callback(c) {}
    void Process(const btDbvtNode* leaf) override { callback.process(static_cast<btBroadphaseProxy*>(leaf->data)); }
};

}  // namespace

void EngineBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                               const btVector3& aabbMin, const btVector3& aabbMax) {
    HandOn handOn(rayCallback);
    const bool finite = Finite(rayCallback.m_rayDirectionInverse) && Finite(rayFrom) && Finite(aabbMin) && Finite(aabbMax);
    for (btDbvt& set : m_sets) {
        const btDbvtNode* const root = set.m_root;
        if (!root) continue;
        const btScalar lambdaMax = rayCallback.m_lambda_max;
        // The leaves the ray meets, found before any is handed on, so a doubt on the way can still
        // hand the whole set to Bullet's walk.
        const btDbvtNode* hits[kRoom];
        int hitCount = 0;
        bool plain = finite;
        if (plain) {
            const btDbvtNode* stack[kRoom];
            int depth = 1;
            stack[0] = root;
            do {
                const btDbvtNode* node = stack[--depth];
                if (node->isinternal()) {
                    if (depth + 2 > kRoom) {
                        plain = false;
                        break;
                    }
                    stack[depth++] = node->childs[0];
                    stack[depth++] = node->childs[1];
                    continue;
                }
                const btVector3 bounds[2] = {node->volume.Mins() - aabbMax, node->volume.Maxs() - aabbMin};
                // A NaN would make the test pass where a node above it fails.
                if (std::isnan(bounds[0].x() + bounds[0].y() + bounds[0].z() + bounds[1].x() + bounds[1].y() + bounds[1].z()) ||
                    hitCount == kRoom) {
                    plain = false;
                    break;
                }
                btScalar tmin = 1.f;
                if (btRayAabb2(rayFrom, rayCallback.m_rayDirectionInverse, rayCallback.m_signs, bounds, tmin, 0.f, lambdaMax))
                    hits[hitCount++] = node;
            } while (depth);
        }
        if (!plain) {
            set.rayTestInternal(root, rayFrom, rayTo, rayCallback.m_rayDirectionInverse, rayCallback.m_signs, lambdaMax, aabbMin,
                                aabbMax, stack_, handOn);
            continue;
        }
        for (int i = 0; i < hitCount; ++i) handOn.Process(hits[i]);
    }
}

}  // namespace engine::detail
