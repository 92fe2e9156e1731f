// The resting-pair narrow phase against Bullet's own: two worlds, one with it and one without,
// take the same sequence of poses, and every manifold must match field for field, ages included.
#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <memory>
#include <string>

#include "engine/physics/detail/RestingPairAlgorithm.h"

#include "BallOverWorld.h"

namespace {

struct World : physics_test::BallOverWorld<engine::detail::RestingPairAlgorithm::CreateFunc, btBoxShape> {
    explicit World(bool withResting)
        : BallOverWorld(withResting, 0.037f, btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE,
                        btTransform(btQuaternion::getIdentity(), btVector3(0, 1, 0.6f)), false, btVector3(0.25f, 0.25f, 0.25f)) {}
};

std::string Describe(const World& w) { return w.Describe(); }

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
