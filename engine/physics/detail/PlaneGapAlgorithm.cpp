#include "engine/physics/detail/PlaneGapAlgorithm.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexPlaneCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <cmath>

namespace engine::detail {

PlaneGapAlgorithm::PlaneGapAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, btCollisionAlgorithm* inner)
    : WrappingAlgorithm(ci, inner) {
    if (!dynamic_cast<btConvexPlaneCollisionAlgorithm*>(inner)) return;
    btManifoldArray manifolds;
    inner->getAllContactManifolds(manifolds);
    if (manifolds.size() == 1) manifold_ = manifolds[0];
}

bool PlaneGapAlgorithm::ClearlyAbove(const btCollisionObjectWrapper* sphere, const btCollisionObjectWrapper* plane, double reach) {
    const auto* shape = static_cast<const btStaticPlaneShape*>(plane->getCollisionShape());
    const btVector3& n = shape->getPlaneNormal();
    const btTransform& tp = plane->getWorldTransform();
    const btTransform& ts = sphere->getWorldTransform();
    const btMatrix3x3& b = tp.getBasis();
    // Height of the sphere's lowest point over the plane, in doubles: the plane's world normal
    // against the centre, less the plane's offset and the sphere's radius (its margin, which is the
    // support distance Bullet uses).
    double height = -static_cast<double>(shape->getPlaneConstant()) - static_cast<double>(sphere->getCollisionShape()->getMargin());
    double size = 1.0 + std::fabs(static_cast<double>(shape->getPlaneConstant())) +
                  std::fabs(static_cast<double>(sphere->getCollisionShape()->getMargin()));
    for (int i = 0; i < 3; ++i) {
        const double normal = static_cast<double>(b[i][0]) * n[0] + static_cast<double>(b[i][1]) * n[1] + static_cast<double>(b[i][2]) * n[2];
        height += normal * (static_cast<double>(ts.getOrigin()[i]) - static_cast<double>(tp.getOrigin()[i]));
        size += std::fabs(static_cast<double>(ts.getOrigin()[i])) + std::fabs(static_cast<double>(tp.getOrigin()[i]));
    }
    // Bullet's float path to the same figure is two frame products, a support point and a dot
    // product: a few dozen roundings of at most 2^-24 of these magnitudes each, far under 1e-4 of
    // their sum. A NaN anywhere fails the comparison.
    return height > reach + 1e-4 * size;
}

void PlaneGapAlgorithm::processCollision(const btCollisionObjectWrapper* body0Wrap, const btCollisionObjectWrapper* body1Wrap,
                                         const btDispatcherInfo& dispatchInfo, btManifoldResult* resultOut) {
    if (btPersistentManifold* m = manifold_; m && m->getNumContacts() == 0) {
        const int type0 = body0Wrap->getCollisionShape()->getShapeType();
        const int type1 = body1Wrap->getCollisionShape()->getShapeType();
        const bool sphereFirst = type0 == SPHERE_SHAPE_PROXYTYPE && type1 == STATIC_PLANE_PROXYTYPE;
        const bool planeFirst = type0 == STATIC_PLANE_PROXYTYPE && type1 == SPHERE_SHAPE_PROXYTYPE;
        if (sphereFirst || planeFirst) {
            // Bullet adds a point when the distance is under this.
            const double reach = static_cast<double>(m->getContactBreakingThreshold()) +
                                 static_cast<double>(resultOut->m_closestPointDistanceThreshold);
            if (ClearlyAbove(sphereFirst ? body0Wrap : body1Wrap, sphereFirst ? body1Wrap : body0Wrap, reach)) {
                resultOut->setPersistentManifold(m);
                return;
            }
        }
    }
    inner_->processCollision(body0Wrap, body1Wrap, dispatchInfo, resultOut);
}

}  // namespace engine::detail
