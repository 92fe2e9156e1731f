// The world's short way for the boxes of unmoved static objects against Bullet's own: two worlds,
// one with it and one without, take the same steps, and the broadphase (stages, counters, pairs in
// order, every proxy's box) and the ball must come out the same, bit for bit.
#include <gtest/gtest.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/detail/PhysicsBackend.h"

#include "BulletBits.h"
#include "SideBySide.h"

namespace {

using physics_test::Bits;

using engine::detail::EngineDynamicsWorld;

// The same world, with every box worked out by Bullet.
class BulletBoxesWorld : public EngineDynamicsWorld {
public:
    using EngineDynamicsWorld::EngineDynamicsWorld;
    // The qualified call skips the override in EngineDynamicsWorld. Everything else is inherited,
    // so the two worlds differ in this pass alone.
    void updateAabbs() override { btCollisionWorld::updateAabbs(); }
};

// Members are destroyed in reverse order, so the objects, the ball and their shapes go before the
// world that points at them. The destructor body therefore has to take them out of the world
// first.
struct World {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase, spare;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<EngineDynamicsWorld> world;
    btStaticPlaneShape groundShape{btVector3(0, 1, 0), 0};
    btBoxShape wallShape{btVector3(2, 1, 0.2f)};
    btBoxShape padShape{btVector3(0.3f, 0.05f, 0.3f)};
    btSphereShape ballShape{0.037f};
    btCollisionObject ground, walls[3], pad;
    std::unique_ptr<btRigidBody> ball;

    explicit World(bool shortWay) {
        if (shortWay)
            world = std::make_unique<EngineDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
        else
            world = std::make_unique<BulletBoxesWorld>(&dispatcher, &broadphase, &solver, &config);
        auto addStatic = [&](btCollisionObject& o, btCollisionShape* shape, const btVector3& at, bool trigger) {
            o.setCollisionShape(shape);
            o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
            o.setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
            world->addCollisionObject(&o);
        };
        // Proxy ids are handed out in the order of adding and appear in Describe, so both worlds
        // must add the same objects in the same order. The walls stand at z = 3, 4.5 and 6.
        addStatic(ground, &groundShape, btVector3(0, 0, 0), false);
        for (int i = 0; i < 3; ++i) addStatic(walls[i], &wallShape, btVector3(0, 1, 3.f + 1.5f * i), false);
        addStatic(pad, &padShape, btVector3(0, 0.05f, 1), true);
        btVector3 inertia;
        ballShape.calculateLocalInertia(0.145f, inertia);
        ball = std::make_unique<btRigidBody>(0.145f, nullptr, &ballShape, inertia);
        ball->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 1.2f, 0)));
        ball->setLinearVelocity(btVector3(0, 2, 6));
        ball->setRestitution(0.6f);
        // At a speed of about 6.3 the ball covers roughly 0.13 in a 0.02 s step, more than this
        // threshold, so its motion is swept and it can't skip through a wall.
        ball->setCcdMotionThreshold(0.037f);
        ball->setCcdSweptSphereRadius(0.03f);
        world->addRigidBody(ball.get());
    }
    ~World() {
        world->removeRigidBody(ball.get());
        // An object without a broadphase handle is not in the world. That happens to wall 0 if a
        // failed comparison ends the run between steps 70 and 90.
        for (btCollisionObject* o : {&ground, &walls[0], &walls[1], &walls[2], &pad})
            if (o->getBroadphaseHandle()) world->removeCollisionObject(o);
    }
};

std::string Describe(World& w) {
    // Asks the world for its broadphase instead of reading the member, because the last event
    // switches to the spare one. The cast holds as long as each broadphase used is a
    // btDbvtBroadphase.
    auto& bp = *static_cast<btDbvtBroadphase*>(w.world->getBroadphase());
    std::string s = "stage " + std::to_string(bp.m_stageCurrent) + " calls " + std::to_string(bp.m_updates_call) + " done " +
                    std::to_string(bp.m_updates_done);
    // The bound is inclusive because the list at STAGECOUNT holds the proxies that have not
    // changed for a while. A needless or missing box update puts a proxy in another list, even
    // where its box is the same.
    for (int st = 0; st <= btDbvtBroadphase::STAGECOUNT; ++st) {
        s += "\n stage " + std::to_string(st) + ":";
        // Three scalars, since the fourth of a btVector3 is no part of the box. Following links[1]
        // keeps the list order, so a different order fails too.
        for (btDbvtProxy* p = bp.m_stageRoots[st]; p; p = p->links[1])
            s += " " + std::to_string(p->m_uniqueId) + " " + Bits(&p->m_aabbMin, 3 * sizeof(btScalar)) + Bits(&p->m_aabbMax, 3 * sizeof(btScalar));
    }
    // The pairs are left unsorted on purpose: their order decides the order in which contacts are
    // made and solved, and with it the last bits of the ball's motion.
    btBroadphasePairArray& pairs = bp.getOverlappingPairCache()->getOverlappingPairArray();
    s += "\n pairs:";
    for (int i = 0; i < pairs.size(); ++i)
        s += " " + std::to_string(pairs[i].m_pProxy0->m_uniqueId) + "-" + std::to_string(pairs[i].m_pProxy1->m_uniqueId);
    const btTransform& t = w.ball->getWorldTransform();
    s += "\n ball " + Bits(&t, sizeof t) + " " + Bits(&w.ball->getLinearVelocity(), sizeof(btVector3));
    return s;
}

TEST(StaticBoxesTest, BroadphaseAndBallMatchBulletsOwnThroughMovesRemovalsAndReturns) {
    World bullet(false), shortWay(true);
    struct Event {
        int step;
        const char* name;
        void (*apply)(World&);
    } events[] = {
        {40, "a wall moves", [](World& w) {
             w.walls[1].setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0.5f, 1, 4.5f)));
             w.world->updateSingleAabb(&w.walls[1]);
         }},
        {60, "the broadphase is given another box for a wall", [](World& w) {
             // Neither the wall's transform nor its shape accounts for this box. A world that
             // skips the wall as unmoved must still end the step with the same proxy box as
             // Bullet's pass.
             w.world->getBroadphase()->setAabb(w.walls[2].getBroadphaseHandle(), btVector3(-5, -5, -5), btVector3(5, 5, 5),
                                               w.world->getDispatcher());
         }},
        {70, "a wall is taken out", [](World& w) { w.world->removeCollisionObject(&w.walls[0]); }},
        {90, "the wall comes back", [](World& w) { w.world->addCollisionObject(&w.walls[0]); }},
        {120, "a wall moves back without its box updated", [](World& w) {
             // No updateSingleAabb here, unlike at step 40, so the step itself has to notice the
             // new transform.
             w.walls[1].setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 1, 4.5f)));
         }},
        {150, "the contact threshold changes", [](World&) { gContactBreakingThreshold = 0.03f; }},
        {180, "everything moves to another broadphase", [](World& w) {
             // Proxies belong to the broadphase that made them, so everything leaves before
             // setBroadphase and is added again after it, which creates new proxies in the spare
             // one.
             btCollisionObject* statics[] = {&w.ground, &w.walls[0], &w.walls[1], &w.walls[2], &w.pad};
             w.world->removeRigidBody(w.ball.get());
             for (btCollisionObject* o : statics) w.world->removeCollisionObject(o);
             w.world->setBroadphase(&w.spare);
             for (btCollisionObject* o : statics) w.world->addCollisionObject(o);
             w.world->addRigidBody(w.ball.get());
         }},
    };
    // The threshold is a Bullet global that widens the boxes, so the event at step 150 changes
    // them without any object moving, and it would carry over into other tests in the same
    // process.
    const btScalar threshold = gContactBreakingThreshold;
    physics_test::StepSideBySide(bullet, shortWay, events, 240,
                                 [&](int step) { ASSERT_EQ(Describe(shortWay), Describe(bullet)) << "step " << step; });
    // Reached even after a mismatch: the ASSERT leaves only the lambda, and StepSideBySide then
    // returns normally.
    gContactBreakingThreshold = threshold;
    // Shows that the last 60 steps, from 180 on, compared real overlaps in the spare broadphase
    // and not two empty pair lists.
    EXPECT_GT(bullet.spare.getOverlappingPairCache()->getNumOverlappingPairs(), 0);
}

}  // namespace
