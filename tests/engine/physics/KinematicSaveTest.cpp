// The world's memo of a kinematic body's velocities against Bullet's own save: two worlds, one
// with it and one without, hold, move, turn and re-add a kinematic bat beside a falling ball, let a
// kinematic glove in and out by every way into and out of the world's list, and every figure
// Bullet's save writes (and each body's update count) must come out the same, bit for bit, as must
// the ball.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/physics/detail/PhysicsBackend.h"

#include "BulletBits.h"

namespace {

using physics_test::Bits;

using engine::detail::EngineDynamicsWorld;

// The same world, with every kinematic save worked out by Bullet.
class BulletSaveWorld : public EngineDynamicsWorld {
public:
    using EngineDynamicsWorld::EngineDynamicsWorld;

protected:
    // The qualified call goes straight to Bullet's version, past the one in EngineDynamicsWorld.
    // All else is shared, so a difference between the two worlds comes from the save.
    void saveKinematicState(btScalar timeStep) override { btDiscreteDynamicsWorld::saveKinematicState(timeStep); }
};

// The bodies are declared after the world and so are destroyed before it, which is why the
// destructor has to take them out of the world first.
struct World {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<EngineDynamicsWorld> world;
    btStaticPlaneShape groundShape{btVector3(0, 1, 0), 0};
    btBoxShape batShape{btVector3(0.4f, 0.05f, 0.05f)};
    btSphereShape ballShape{0.037f};
    btCollisionObject ground;
    std::unique_ptr<btRigidBody> bat, glove, ball;

    explicit World(bool memo) {
        if (memo)
            world = std::make_unique<EngineDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
        else
            world = std::make_unique<BulletSaveWorld>(&dispatcher, &broadphase, &solver, &config);
        ground.setCollisionShape(&groundShape);
        ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        world->addCollisionObject(&ground);
        bat = std::make_unique<btRigidBody>(0.f, nullptr, &batShape, btVector3(0, 0, 0));
        bat->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        // Must come before the body is added: addRigidBody puts a body flagged static to sleep
        // unless deactivation is disabled, and Bullet leaves sleeping bodies out of the kinematic
        // save.
        bat->forceActivationState(DISABLE_DEACTIVATION);
        Hold(btTransform(btQuaternion::getIdentity(), btVector3(0, 1, 0)));
        world->addRigidBody(bat.get());
        // Built but not added, so the test can bring it in later by a different route from the
        // bat's.
        glove = std::make_unique<btRigidBody>(0.f, nullptr, &batShape, btVector3(0, 0, 0));
        glove->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        glove->forceActivationState(DISABLE_DEACTIVATION);
        glove->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(2, 1, 0)));
        btVector3 inertia;
        ballShape.calculateLocalInertia(0.145f, inertia);
        ball = std::make_unique<btRigidBody>(0.145f, nullptr, &ballShape, inertia);
        // Starts above the bat, with 1.6 - 0.037 - 1.05 = 0.513 m between them, so a bat velocity
        // that differs between the worlds can reach the ball through their contact.
        ball->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0.1f, 1.6f, 0)));
        world->addRigidBody(ball.get());
    }
    ~World() {
        world->removeRigidBody(ball.get());
        // The handle is null while a body is out of the world. A failed check can end the test at
        // a step where the bat, the glove or both are out, so each is tested before removal.
        if (bat->getBroadphaseHandle()) world->removeRigidBody(bat.get());
        if (glove->getBroadphaseHandle()) world->removeCollisionObject(glove.get());
        world->removeCollisionObject(&ground);
    }
    // Sets only the current frame. The interpolation frame keeps the last saved one, and the save
    // works out the velocities from the difference between the two.
    void Hold(const btTransform& at) { bat->setWorldTransform(at); }
};

std::string Describe(const World& w) {
    std::string s;
    // The glove is described even while it is outside the world, so a save that touches a body not
    // in the list shows up as well.
    for (const btRigidBody* held : {w.bat.get(), w.glove.get()})
        s += "held v " + Bits(&held->getLinearVelocity(), sizeof(btVector3)) + " w " + Bits(&held->getAngularVelocity(), sizeof(btVector3)) +
             "\n interp " + Bits(&held->getInterpolationWorldTransform(), sizeof(btTransform)) + " v " +
             Bits(&held->getInterpolationLinearVelocity(), sizeof(btVector3)) + " w " +
             Bits(&held->getInterpolationAngularVelocity(), sizeof(btVector3)) + "\n updates " +
             std::to_string(held->getUpdateRevisionInternal()) + "\n";
    s += " ball " + Bits(&w.ball->getWorldTransform(), sizeof(btTransform)) + " v " + Bits(&w.ball->getLinearVelocity(), sizeof(btVector3));
    return s;
}

TEST(KinematicSaveTest, HeldBodyMatchesBulletsOwnSaveThroughHoldsMovesTurnsAndReturns) {
    World bullet(false), memo(true);
    const btTransform start(btQuaternion::getIdentity(), btVector3(0, 1, 0));
    const btTransform moved(btQuaternion::getIdentity(), btVector3(0.05f, 1, 0));
    const btTransform turned(btQuaternion(btVector3(0, 1, 0), 0.3f), btVector3(0.05f, 1, 0));
    const struct {
        // The event is applied just before the step with this index, so that step is the first to
        // see it.
        int step;
        const char* name;
        std::function<void(World&)> apply;
    } events[] = {
        {5, "moves", [&](World& w) { w.Hold(moved); }},
        {9, "turns", [&](World& w) { w.Hold(turned); }},
        {14, "is put where it is", [&](World& w) { w.Hold(turned); }},
        {18, "goes back", [&](World& w) { w.Hold(start); }},
        {22, "leaves the world", [](World& w) { w.world->removeRigidBody(w.bat.get()); }},
        {24, "comes back elsewhere", [&](World& w) {
             // Moved before it is added, so the first save after the return sees a jump from the
             // last saved frame: 0.05 m over a step of 0.02 s, which is 2.5 m/s.
             w.Hold(moved);
             w.world->addRigidBody(w.bat.get());
         }},
        {27, "a glove comes in as a bare object", [](World& w) { w.world->addCollisionObject(w.glove.get()); }},
        {28, "the glove moves", [](World& w) { w.glove->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(2.1f, 1, 0))); }},
        {30, "the bat leaves as a bare object", [](World& w) { w.world->removeCollisionObject(w.bat.get()); }},
        {31, "the glove moves again", [](World& w) { w.glove->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(2, 1.1f, 0))); }},
        {33, "the bat comes back in a group", [&](World& w) {
             w.Hold(start);
             // The overload with an explicit group and mask is another way into the world. The
             // mask still lets the bat meet the ball, which is in the default group.
             w.world->addRigidBody(w.bat.get(), btBroadphaseProxy::KinematicFilter, btBroadphaseProxy::DefaultFilter);
         }},
        {35, "the glove leaves as a body and the bat moves", [&](World& w) {
             // The glove came in through addCollisionObject and leaves through removeRigidBody,
             // the reverse of the bat's exit at step 30, so both mixed pairings are covered.
             w.world->removeRigidBody(w.glove.get());
             w.Hold(moved);
         }},
    };
    // The zero matters: a step of no length saves no velocity, so a move made during one has to
    // wait. The bat goes back at step 18, where the length is 0, and the move is first saved at
    // step 21 over 0.02 s.
    const float stepLengths[] = {0.02f, 0.01f, 0.f, 0.02f};
    for (int step = 0; step < 40; ++step) {
        for (const auto& e : events)
            if (e.step == step) {
                // The same function runs on both worlds, so an event may change only the world
                // passed to it.
                e.apply(bullet);
                e.apply(memo);
            }
        // Each length lasts three steps and the cycle repeats after twelve: steps 0 to 2 use 0.02,
        // 3 to 5 use 0.01, 6 to 8 use 0. The move at step 5 therefore gives 0.05 / 0.01 = 5 m/s.
        const float dt = stepLengths[(step / 3) % 4];
        // With 0 as the substep limit Bullet takes dt as one step of exactly that length instead
        // of splitting it into fixed ones.
        bullet.world->stepSimulation(dt, 0);
        memo.world->stepSimulation(dt, 0);
        ASSERT_EQ(Describe(memo), Describe(bullet)) << "step " << step << ", step length " << dt;
    }
}

}  // namespace
