// The world's steps with nothing that moves by forces against Bullet's own: two worlds, one with
// the engine's short ways and one that always runs Bullet's solver and its passes over the moving
// bodies, hold a kinematic ball inside a trigger, move it through, let it fall, bounce and roll
// into a wall, hold it again, and let a bare object that is not static touch the ground. Every
// object and every manifold must come out the same, bit for bit, after every step, and the solver
// must be asked whenever something is not static or kinematic.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <string>

#include "engine/physics/detail/PhysicsBackend.h"

#include "BulletBits.h"
#include "SideBySide.h"

namespace {

using engine::detail::EngineDynamicsWorld;

// The same world, with Bullet's solver, motion, integration and activation passes run on every
// step.
class BulletStepWorld : public EngineDynamicsWorld {
public:
    using EngineDynamicsWorld::EngineDynamicsWorld;
    void solveConstraints(btContactSolverInfo& info) override { btDiscreteDynamicsWorld::solveConstraints(info); }

protected:
    void predictUnconstraintMotion(btScalar timeStep) override { btDiscreteDynamicsWorld::predictUnconstraintMotion(timeStep); }
    void integrateTransforms(btScalar timeStep) override { btDiscreteDynamicsWorld::integrateTransforms(timeStep); }
    void updateActivationState(btScalar timeStep) override { btDiscreteDynamicsWorld::updateActivationState(timeStep); }
};

// Counts the groups it is asked to solve.
struct CountingSolver : btSequentialImpulseConstraintSolver {
    int groups = 0;
    btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                        btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info, btIDebugDraw* draw,
                        btDispatcher* dispatcher) override {
        ++groups;
        return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds, numManifolds, constraints, numConstraints,
                                                               info, draw, dispatcher);
    }
};

constexpr int kDynamic = btBroadphaseProxy::DefaultFilter;
constexpr int kStatic = btBroadphaseProxy::StaticFilter;
constexpr int kKinematic = btBroadphaseProxy::KinematicFilter;
constexpr int kTrigger = btBroadphaseProxy::SensorTrigger;

struct World {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    CountingSolver solver;
    std::unique_ptr<EngineDynamicsWorld> world;
    btStaticPlaneShape groundShape{btVector3(0, 1, 0), 0};
    btBoxShape wallShape{btVector3(2, 1, 0.2f)};
    btBoxShape padShape{btVector3(0.25f, 0.25f, 0.25f)};
    btBoxShape crateShape{btVector3(0.3f, 0.3f, 0.3f)};
    btSphereShape ballShape{0.037f};
    btCollisionObject ground, wall, pad, crate;
    std::unique_ptr<btRigidBody> ball;

    explicit World(bool shortWays) {
        if (shortWays)
            world = std::make_unique<EngineDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
        else
            world = std::make_unique<BulletStepWorld>(&dispatcher, &broadphase, &solver, &config);
        world->setGravity(btVector3(0, -9.81f, 0));
        auto place = [](btCollisionObject& o, btCollisionShape* shape, const btVector3& at, int flags) {
            o.setCollisionShape(shape);
            o.setCollisionFlags(flags);
            o.setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        };
        place(ground, &groundShape, btVector3(0, 0, 0), btCollisionObject::CF_STATIC_OBJECT);
        ground.setRestitution(0.8f);
        place(wall, &wallShape, btVector3(0, 1, 3.5f), btCollisionObject::CF_STATIC_OBJECT);
        place(pad, &padShape, btVector3(0, 1, 0), btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // Not static and no rigid body: Bullet gives it an island of its own.
        place(crate, &crateShape, btVector3(-1.5f, 0.29f, 0), 0);
        world->addCollisionObject(&ground, kStatic, kDynamic);
        world->addCollisionObject(&wall, kStatic, kDynamic);
        world->addCollisionObject(&pad, kTrigger, kDynamic | kKinematic);
        ball = std::make_unique<btRigidBody>(0.f, nullptr, &ballShape, btVector3(0, 0, 0));
        ball->setRestitution(0.6f);
        ball->setFriction(0.4f);
        Hold(btVector3(0, 1, 0));
        ball->setInterpolationWorldTransform(ball->getWorldTransform());
        Kinematic(true);
    }
    ~World() {
        world->removeRigidBody(ball.get());
        for (btCollisionObject* o : {&ground, &wall, &pad, &crate})
            if (o->getBroadphaseHandle()) world->removeCollisionObject(o);
    }
    void Hold(const btVector3& at) { ball->setWorldTransform(btTransform(btQuaternion::getIdentity(), at)); }
    // Out of the world and back in as held or free, as the engine does it.
    void Kinematic(bool held) {
        if (ball->getBroadphaseHandle()) world->removeRigidBody(ball.get());
        if (held) {
            ball->setMassProps(0.f, btVector3(0, 0, 0));
            ball->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
            ball->forceActivationState(DISABLE_DEACTIVATION);
            ball->setLinearVelocity(btVector3(0, 0, 0));
            ball->setAngularVelocity(btVector3(0, 0, 0));
            world->addRigidBody(ball.get(), kKinematic, kDynamic | kTrigger);
        } else {
            btVector3 inertia;
            ballShape.calculateLocalInertia(0.145f, inertia);
            ball->setCollisionFlags(0);
            // Free to count its time at rest, which thresholds this high let it do.
            ball->forceActivationState(ACTIVE_TAG);
            ball->setSleepingThresholds(20.f, 200.f);
            ball->setMassProps(0.145f, inertia);
            ball->updateInertiaTensor();
            ball->setLinearVelocity(btVector3(0.3f, 1.5f, 4.f));
            ball->setAngularVelocity(btVector3(0.6f, 0.f, 0.3f));
            ball->setCcdMotionThreshold(0.037f);
            ball->setCcdSweptSphereRadius(0.03f);
            world->addRigidBody(ball.get(), kDynamic, btBroadphaseProxy::AllFilter);
        }
    }
};

std::string Describe(const World& w) { return physics_test::Objects(*w.world) + physics_test::Manifolds(w.dispatcher); }

TEST(StillWorldTest, ObjectsAndManifoldsMatchBulletsOwnWhileHeldFallingAndHeldAgain) {
    struct Event {
        int step;
        const char* name;
        void (*apply)(World&);
    } events[] = {
        {8, "the held ball moves inside the trigger", [](World& w) { w.Hold(btVector3(0.1f, 1, 0)); }},
        {12, "the held ball leaves the trigger", [](World& w) { w.Hold(btVector3(0.6f, 1, 0)); }},
        {16, "the held ball comes back", [](World& w) { w.Hold(btVector3(0, 1, 0)); }},
        {20, "the ball is let go", [](World& w) { w.Kinematic(false); }},
        {110, "the ball is held again", [](World& w) {
             w.Hold(btVector3(0, 1, 0.1f));
             w.Kinematic(true);
         }},
        {120, "a bare object that is not static sits in the ground", [](World& w) { w.world->addCollisionObject(&w.crate, kDynamic, btBroadphaseProxy::AllFilter); }},
        {135, "the bare object goes", [](World& w) { w.world->removeCollisionObject(&w.crate); }},
    };
    World bullet(false), shortWays(true);
    bool bounced = false;
    int asked = 0;
    physics_test::StepSideBySide(bullet, shortWays, events, 150, [&](int step) {
        ASSERT_EQ(Describe(shortWays), Describe(bullet)) << "step " << step;
        // The solver is left out only while everything is static or kinematic.
        const bool free = (step >= 20 && step < 110) || (step >= 120 && step < 135);
        ASSERT_EQ(shortWays.solver.groups - asked, free ? 1 : 0) << "step " << step;
        asked = shortWays.solver.groups;
        bounced = bounced || (step > 20 && step < 110 && bullet.ball->getLinearVelocity().y() > 0.5f && bullet.ball->getWorldTransform().getOrigin().y() < 0.2f);
    });
    EXPECT_TRUE(bounced) << "the ball did bounce off the ground";
}

}  // namespace
