// The world's damping and motion prediction, with the damping powers worked out once for the same
// figures, against Bullet's own pass: two spinning balls fly side by side, one damped by its two
// factors alone and one that damps more as well, while the first one's damping, then the step's
// length and then the damping again change. Every object (frames, velocities and update counts)
// must come out the same, bit for bit, after every step.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <string>

#include "engine/physics/detail/PhysicsBackend.h"

#include "BulletBits.h"

namespace {

using engine::detail::EngineDynamicsWorld;

// The same world with Bullet's damping and prediction pass.
class BulletDampingWorld : public EngineDynamicsWorld {
public:
    using EngineDynamicsWorld::EngineDynamicsWorld;

protected:
    void predictUnconstraintMotion(btScalar timeStep) override { btDiscreteDynamicsWorld::predictUnconstraintMotion(timeStep); }
};

struct World {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<EngineDynamicsWorld> world;
    btSphereShape ballShape{0.037f};
    std::unique_ptr<btRigidBody> plain, extra;

    explicit World(bool shortWay) {
        if (shortWay)
            world = std::make_unique<EngineDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
        else
            world = std::make_unique<BulletDampingWorld>(&dispatcher, &broadphase, &solver, &config);
        world->setGravity(btVector3(0, -9.81f, 0));
        plain = Ball(false, btVector3(0, 10, 0), btVector3(4, 8, -2), btVector3(30, -12, 7));
        extra = Ball(true, btVector3(5, 10, 0), btVector3(-3, 6, 1), btVector3(-8, 25, 3));
        plain->setDamping(0.02f, 0.1f);
        extra->setDamping(0.3f, 0.5f);
    }
    ~World() {
        world->removeRigidBody(plain.get());
        world->removeRigidBody(extra.get());
    }
    std::unique_ptr<btRigidBody> Ball(bool additional, const btVector3& at, const btVector3& velocity, const btVector3& spin) {
        btVector3 inertia;
        ballShape.calculateLocalInertia(0.145f, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(0.145f, nullptr, &ballShape, inertia);
        info.m_additionalDamping = additional;
        info.m_additionalLinearDampingThresholdSqr = 100.f;
        info.m_additionalAngularDampingThresholdSqr = 400.f;
        auto ball = std::make_unique<btRigidBody>(info);
        ball->setWorldTransform(btTransform(btQuaternion(0.3f, 0.1f, 0.2f), at));
        ball->setLinearVelocity(velocity);
        ball->setAngularVelocity(spin);
        ball->forceActivationState(DISABLE_DEACTIVATION);
        world->addRigidBody(ball.get());
        return ball;
    }
    std::string Describe() const {
        std::string s = physics_test::Objects(*world);
        for (const btRigidBody* b : {plain.get(), extra.get()}) s += " revision " + std::to_string(b->getUpdateRevisionInternal());
        return s;
    }
};

TEST(DampingTest, DampedFlightMatchesBulletsOwnPassAsTheFiguresAndTheStepChange) {
    World bullet(false), shortWay(true);
    btScalar step = 1.f / 50.f;
    for (int i = 0; i < 60; ++i) {
        if (i == 15)
            for (World* w : {&bullet, &shortWay}) w->plain->setDamping(0.05f, 0.2f);
        if (i == 30) step = 1.f / 60.f;
        if (i == 45)
            for (World* w : {&bullet, &shortWay}) w->plain->setDamping(0.f, 0.f);
        bullet.world->stepSimulation(step, 0);
        shortWay.world->stepSimulation(step, 0);
        ASSERT_EQ(shortWay.Describe(), bullet.Describe()) << "step " << i;
    }
}

}  // namespace
