// The continuous-collision sweep with the engine's broadphase, which leaves out a plane the swept
// sphere stays clear of, against Bullet's own walk, which hands every plane on: a fast ball is
// thrown at a ground, a wall and a turned, raised plane, straight down, grazing at heights either side
// of the clearance, skimming away and climbing. Every object and manifold must come out the same,
// bit for bit, after every step; some sweeps must leave the plane out and some must be clamped by
// it. So must sweeps that end a hair either side of the plane.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <random>
#include <string>

#include "engine/physics/detail/PhysicsBackend.h"

#include "BulletBits.h"

namespace {

using engine::detail::EngineBroadphase;
using engine::detail::EngineDynamicsWorld;

constexpr float kRadius = 0.037f;

struct World {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    std::unique_ptr<btDbvtBroadphase> broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<EngineDynamicsWorld> world;
    btStaticPlaneShape planeShape;
    btSphereShape ballShape{kRadius};
    btBoxShape wallShape{btVector3(3, 2, 0.2f)};
    btCollisionObject plane, wall;
    std::unique_ptr<btRigidBody> ball;

    World(bool engineBroadphase, const btTransform& planeFrame, btScalar planeConstant, const btVector3& at, const btVector3& velocity)
        : broadphase(engineBroadphase ? std::make_unique<EngineBroadphase>() : std::make_unique<btDbvtBroadphase>()),
          planeShape(btVector3(0, 1, 0), planeConstant) {
        world = std::make_unique<EngineDynamicsWorld>(&dispatcher, broadphase.get(), &solver, &config);
        world->setGravity(btVector3(0, -9.81f, 0));
        world->getDispatchInfo().m_useContinuous = true;
        plane.setCollisionShape(&planeShape);
        plane.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        plane.setWorldTransform(planeFrame);
        plane.setRestitution(0.5f);
        world->addCollisionObject(&plane, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::DefaultFilter);
        wall.setCollisionShape(&wallShape);
        wall.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        wall.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 2, 4)));
        world->addCollisionObject(&wall, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::DefaultFilter);
        btVector3 inertia;
        ballShape.calculateLocalInertia(0.145f, inertia);
        ball = std::make_unique<btRigidBody>(0.145f, nullptr, &ballShape, inertia);
        ball->setWorldTransform(btTransform(btQuaternion(0.1f, 0.2f, 0.3f), at));
        ball->setLinearVelocity(velocity);
        ball->setAngularVelocity(btVector3(3.f, -1.f, 2.f));
        ball->setRestitution(0.6f);
        ball->forceActivationState(DISABLE_DEACTIVATION);
        // As the engine sets a moving ball's sweep.
        ball->setCcdMotionThreshold(kRadius);
        ball->setCcdSweptSphereRadius(0.8f * kRadius);
        world->addRigidBody(ball.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    }
    ~World() {
        world->removeRigidBody(ball.get());
        world->removeCollisionObject(&plane);
        world->removeCollisionObject(&wall);
    }
    std::string Describe() const { return physics_test::Objects(*world) + physics_test::Manifolds(dispatcher); }
};

TEST(PlaneSweepTest, SweepsMatchBulletsOwnWalkOverEveryPlane) {
    const btTransform ground = btTransform::getIdentity();
    const btTransform raised(btQuaternion(btVector3(1, 0.2f, 0).normalized(), 0.35f), btVector3(3, 0.5f, -2));
    const struct Throw {
        const char* name;
        const btTransform& plane;
        btScalar constant;
        btVector3 at, velocity;
    } throws[] = {
        {"straight down onto the ground", ground, 0, {0, 3, 0}, {0, -15, 0}},
        {"down and across", ground, 0, {-2, 2, 1}, {12, -20, -5}},
        {"dropping to a centimetre and a half over the ground", ground, 0, {0, 0.3f, 0}, {0, -16.94f, 0}},
        {"grazing the ground at a centimetre", ground, 0, {0, 0.03f + 0.01f, 0}, {20, -0.5f, 0}},
        {"grazing the ground at two millimetres", ground, 0, {0, 0.03f + 0.002f, 0}, {20, -0.2f, 3}},
        {"grazing the ground at five centimetres", ground, 0, {0, 0.03f + 0.05f, 0}, {25, -1, 0}},
        {"skimming away from the ground", ground, 0, {0, 0.05f, 0}, {15, 2, 0}},
        {"into a wall", ground, 0, {0, 1.5f, 0}, {0, 3, 30}},
        {"climbing far over the ground", ground, 0, {5, 20, 5}, {3, 30, -4}},
        {"onto a turned, raised plane", raised, 0.25f, {3, 4, -2}, {2, -18, 6}},
        {"along a turned, raised plane", raised, 0.25f, {3, 1.2f, -2}, {10, -3, 10}},
        {"far out onto a raised ground", ground, 1.5f, {900, 4, -700}, {-30, -25, 20}},
    };
    long long cleared = 0;
    int clamped = 0;
    for (const Throw& t : throws) {
        SCOPED_TRACE(t.name);
        World bullet(false, t.plane, t.constant, t.at, t.velocity), engine(true, t.plane, t.constant, t.at, t.velocity);
        for (int step = 0; step < 60; ++step) {
            bullet.world->stepSimulation(1.f / 60.f, 0);
            engine.world->stepSimulation(1.f / 60.f, 0);
            ASSERT_EQ(engine.Describe(), bullet.Describe()) << "step " << step;
            if (bullet.ball->getHitFraction() < 1.f) ++clamped;
        }
        cleared += static_cast<EngineBroadphase&>(*engine.broadphase).planesCleared();
    }
    EXPECT_GT(cleared, 100) << "sweeps left the plane out";
    EXPECT_GT(clamped, 3) << "sweeps were clamped by the plane";
}

// One step each, falling and sliding onto a turned plane, to end with the sphere's lowest point a
// hair either side of the plane: Bullet clamps those that reach it, and the short way may leave out
// only those it stays clear of.
TEST(PlaneSweepTest, SweepsEndingAHairEitherSideOfThePlaneMatchBulletsOwnWalk) {
    const btTransform turned(btQuaternion(btVector3(1, 0, 0.5f).normalized(), 0.6f), btVector3(2, 0.5f, -1));
    const btVector3 normal = turned.getBasis() * btVector3(0, 1, 0), along = turned.getBasis() * btVector3(1, 0, 0);
    const btScalar dt = 1.f / 60.f;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> hair(-0.002f, 0.004f), spot(-3, 3);
    int clamped = 0;
    long long cleared = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const btVector3 end = turned.getOrigin() + along * spot(random) + normal * (0.8f * kRadius + hair(random));
        const btVector3 move = -normal * 0.2f + along * 0.1f;
        const btVector3 velocity = move / dt - btVector3(0, -9.81f, 0) * dt;
        World bullet(false, turned, 0, end - move, velocity), engine(true, turned, 0, end - move, velocity);
        bullet.world->stepSimulation(dt, 0);
        engine.world->stepSimulation(dt, 0);
        ASSERT_EQ(engine.Describe(), bullet.Describe()) << "trial " << trial;
        if (bullet.ball->getHitFraction() < 1.f) ++clamped;
        cleared += static_cast<EngineBroadphase&>(*engine.broadphase).planesCleared();
    }
    EXPECT_GT(clamped, 50) << "sweeps were clamped by the plane";
    EXPECT_GT(cleared, 50) << "sweeps left the plane out";
}

}  // namespace
