// The engine's solver, which answers a lone body with nothing to solve itself, against Bullet's
// own: a turned, spinning box flies under gravity, pushed and twisted every step, lands on the
// ground, bounces and slides into a held box; a second run does the same with the split impulse
// off. Every object (frames, velocities, update counts and companion marks) and every manifold must
// come out the same, bit for bit, after every step; the flight must be answered without Bullet's
// solver and the landing must go to it.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <string>

#include "engine/physics/detail/PhysicsBackend.h"

#include "BulletBits.h"

namespace {

using engine::detail::EngineDynamicsWorld;
using engine::detail::EngineSolver;

struct World {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<EngineDynamicsWorld> world;
    btStaticPlaneShape groundShape{btVector3(0, 1, 0), 0};
    btBoxShape boxShape{btVector3(0.3f, 0.1f, 0.2f)};
    btBoxShape heldShape{btVector3(0.5f, 0.5f, 0.5f)};
    btCollisionObject ground;
    std::unique_ptr<btRigidBody> box, held;

    World(bool engineSolver, bool splitImpulse)
        : solver(engineSolver ? std::make_unique<EngineSolver>() : std::make_unique<btSequentialImpulseConstraintSolver>()) {
        world = std::make_unique<EngineDynamicsWorld>(&dispatcher, &broadphase, solver.get(), &config);
        world->setGravity(btVector3(0, -9.81f, 0));
        world->getSolverInfo().m_splitImpulse = splitImpulse;
        ground.setCollisionShape(&groundShape);
        ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        ground.setRestitution(0.6f);
        world->addCollisionObject(&ground, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::DefaultFilter);
        btVector3 inertia;
        boxShape.calculateLocalInertia(0.4f, inertia);
        box = std::make_unique<btRigidBody>(0.4f, nullptr, &boxShape, inertia);
        box->setWorldTransform(btTransform(btQuaternion(btVector3(0.3f, 1, 0.2f).normalized(), 0.7f), btVector3(0, 2, 0)));
        box->setLinearVelocity(btVector3(2.5f, 3, 0.5f));
        box->setAngularVelocity(btVector3(4, -7, 2.5f));
        box->setRestitution(0.5f);
        box->forceActivationState(DISABLE_DEACTIVATION);
        world->addRigidBody(box.get());
        held = std::make_unique<btRigidBody>(0.f, nullptr, &heldShape, btVector3(0, 0, 0));
        held->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        held->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(4.5f, 0.5f, 0.8f)));
        held->forceActivationState(DISABLE_DEACTIVATION);
        world->addRigidBody(held.get(), btBroadphaseProxy::KinematicFilter, btBroadphaseProxy::DefaultFilter);
    }
    ~World() {
        world->removeRigidBody(held.get());
        world->removeRigidBody(box.get());
        world->removeCollisionObject(&ground);
    }
    std::string Describe() const {
        std::string s = physics_test::Objects(*world) + physics_test::Manifolds(dispatcher);
        for (const btRigidBody* b : {box.get(), held.get()}) s += " revision " + std::to_string(b->getUpdateRevisionInternal());
        return s;
    }
};

TEST(LoneBodySolverTest, FlightLandingAndSlideMatchBulletsOwnSolver) {
    for (const bool split : {true, false}) {
        SCOPED_TRACE(split ? "split impulse" : "no split impulse");
        World bullet(false, split), engine(true, split);
        int solvedByBullet = 0;
        for (int step = 0; step < 150; ++step) {
            for (World* w : {&bullet, &engine}) {
                w->box->applyCentralForce(btVector3(0.3f * static_cast<float>(step % 7), 0.5f, -0.2f));
                w->box->applyTorque(btVector3(0.02f, -0.01f * static_cast<float>(step % 5), 0.015f));
            }
            const long long answered = static_cast<EngineSolver&>(*engine.solver).lonesAnswered();
            bullet.world->stepSimulation(1.f / 60.f, 0);
            engine.world->stepSimulation(1.f / 60.f, 0);
            ASSERT_EQ(engine.Describe(), bullet.Describe()) << "step " << step;
            if (static_cast<EngineSolver&>(*engine.solver).lonesAnswered() == answered) ++solvedByBullet;
        }
        const long long answered = static_cast<EngineSolver&>(*engine.solver).lonesAnswered();
        if (split)
            EXPECT_GT(answered, 20) << "the flight was answered without Bullet's solver";
        else
            EXPECT_EQ(answered, 0) << "without the split impulse every group goes to Bullet's solver";
        EXPECT_GT(solvedByBullet, 20) << "the landing went to Bullet's solver";
    }
}

}  // namespace
