#pragma once
// A bare Bullet collision world with a kinematic ball over one static object; the narrow phase of
// the pair (both orders) may be wrapped in one of the engine's algorithms, so a wrapped world's
// manifolds can be compared with plain Bullet's.
#include <btBulletCollisionCommon.h>

#include <string>
#include <utility>

#include "BulletBits.h"

namespace physics_test {

template <class CreateFunc, class StillShape>
struct BallOverWorld {
    btDefaultCollisionConfiguration config;
    CreateFunc wrapped[2];
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    StillShape stillShape;
    btSphereShape ballShape;
    btCollisionObject still, ball;

    template <class... ShapeArgs>
    BallOverWorld(bool wrap, btScalar radius, int stillFlags, const btTransform& stillAt, bool ballFirst, ShapeArgs&&... shape)
        : stillShape(std::forward<ShapeArgs>(shape)...), ballShape(radius) {
        if (wrap) {
            const int type = stillShape.getShapeType();
            const int pairs[2][2] = {{SPHERE_SHAPE_PROXYTYPE, type}, {type, SPHERE_SHAPE_PROXYTYPE}};
            for (int i = 0; i < 2; ++i) {
                wrapped[i].inner = config.getCollisionAlgorithmCreateFunc(pairs[i][0], pairs[i][1]);
                dispatcher.registerCollisionCreateFunc(pairs[i][0], pairs[i][1], &wrapped[i]);
            }
        }
        still.setCollisionShape(&stillShape);
        still.setCollisionFlags(stillFlags);
        still.setWorldTransform(stillAt);
        ball.setCollisionShape(&ballShape);
        ball.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        ball.forceActivationState(DISABLE_DEACTIVATION);
        world.addCollisionObject(ballFirst ? &ball : &still);
        world.addCollisionObject(ballFirst ? &still : &ball);
    }
    ~BallOverWorld() {
        world.removeCollisionObject(&ball);
        world.removeCollisionObject(&still);
    }
    void Step(const btVector3& ballAt) {
        ball.setWorldTransform(btTransform(btQuaternion::getIdentity(), ballAt));
        world.updateAabbs();
        world.performDiscreteCollisionDetection();
    }
    std::string Describe() const { return Manifolds(dispatcher); }
};

}  // namespace physics_test
