// The resting-pair narrow phase against Bullet's own: two worlds, one with it and one without,
// take the same sequence of poses, and every manifold must match field for field, ages included.
#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <memory>
#include <string>

#include "engine/physics/detail/RestingPairAlgorithm.h"

#include "BulletBits.h"

namespace {

struct World {
    btDefaultCollisionConfiguration config;
    engine::detail::RestingPairAlgorithm::CreateFunc resting[2];
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    btBoxShape boxShape{btVector3(0.25f, 0.25f, 0.25f)};
    btSphereShape ballShape{0.037f};
    btCollisionObject box, ball;

    explicit World(bool withResting) {
        if (withResting) {
            const int pairs[2][2] = {{SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE}, {BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE}};
            for (int i = 0; i < 2; ++i) {
                resting[i].inner = config.getCollisionAlgorithmCreateFunc(pairs[i][0], pairs[i][1]);
                dispatcher.registerCollisionCreateFunc(pairs[i][0], pairs[i][1], &resting[i]);
            }
        }
        box.setCollisionShape(&boxShape);
        box.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        box.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 1, 0.6f)));
        ball.setCollisionShape(&ballShape);
        ball.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        ball.forceActivationState(DISABLE_DEACTIVATION);
        world.addCollisionObject(&box);
        world.addCollisionObject(&ball);
    }
    ~World() {
        world.removeCollisionObject(&ball);
        world.removeCollisionObject(&box);
    }
    void Step(const btVector3& ballAt) {
        ball.setWorldTransform(btTransform(btQuaternion::getIdentity(), ballAt));
        world.updateAabbs();
        world.performDiscreteCollisionDetection();
    }
};

std::string Describe(const World& w) { return physics_test::Manifolds(w.dispatcher); }

TEST(RestingPairTest, ManifoldsMatchBulletsOwnThroughRestsMovesExitsAndReturns) {
    const btVector3 centre(0, 1, 0.6f);
    struct Phase {
        const char* name;
        btVector3 at;
        int steps;
        float friction = 0.5f;  // the ball's, changed once while it rests
        bool written = false;   // a point written from outside before each step, as a solver would
    } phases[] = {
        {"rests at the centre", centre, 6},
        {"a point is written from outside at rest", centre, 3, 0.5f, true},
        {"rests again", centre, 5},
        {"a hair aside", centre + btVector3(1e-4f, 0, 0), 4},
        {"friction changes at rest", centre + btVector3(1e-4f, 0, 0), 3, 0.9f},
        {"near a face, inside", centre + btVector3(0.22f, 0, 0), 4},
        {"just outside a face", centre + btVector3(0.28f, 0, 0), 4},
        {"far away", btVector3(5, 1, 5), 3},
        {"back at the centre", centre, 5},
    };
    World plain(false), resting(true);
    int step = 0;
    bool rested = false;
    for (const Phase& p : phases) {
        for (int i = 0; i < p.steps; ++i, ++step) {
            SCOPED_TRACE(std::string(p.name) + ", step " + std::to_string(step));
            plain.ball.setFriction(p.friction);
            resting.ball.setFriction(p.friction);
            for (World* w : {&plain, &resting})
                if (p.written && w->dispatcher.getNumManifolds() && w->dispatcher.getManifoldByIndexInternal(0)->getNumContacts())
                    w->dispatcher.getManifoldByIndexInternal(0)->getContactPoint(0).m_positionWorldOnA += btVector3(0.01f, 0, 0);
            plain.Step(p.at);
            resting.Step(p.at);
            ASSERT_EQ(Describe(resting), Describe(plain));
            rested = rested || Describe(plain).find("age=4") != std::string::npos;
        }
    }
    EXPECT_TRUE(rested) << "the ball did rest with a contact: " << Describe(plain);
}

}  // namespace
