// The engine broadphase's ray walk against Bullet's own: two broadphases hold the same boxes, both
// trees are stirred the same way (moves, teleports, boxes left to settle into the fixed set, a box
// gone NaN, more boxes along a ray than the walk keeps room for), and every ray must hand on the
// same leaves in the same order, and with the same reach where a callback shortens it.
#include <gtest/gtest.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/physics/detail/EngineBroadphase.h"

#include "BulletBits.h"

namespace {

// Notes every leaf handed on; halves the ray's reach after the `shortenAfter`-th, as a closest-hit
// callback may.
struct Recorder : btBroadphaseRayCallback {
    std::string seen;
    int count = 0, shortenAfter = -1;

    Recorder(const btVector3& from, const btVector3& to, int shorten) : shortenAfter(shorten) {
        btVector3 dir = to - from;
        dir.normalize();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        seen += " " + std::to_string(proxy->m_uniqueId);
        if (++count == shortenAfter) m_lambda_max *= 0.5f;
        return true;
    }
};

struct Side {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::vector<btBroadphaseProxy*> proxies;

    explicit Side(bool engine)
        : broadphase(engine ? std::make_unique<engine::detail::EngineBroadphase>() : std::make_unique<btDbvtBroadphase>()) {}
    ~Side() {
        for (btBroadphaseProxy* p : proxies) broadphase->destroyProxy(p, &dispatcher);
    }
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(RayWalkTest, LeavesHandedOnMatchBulletsOwnWalkThroughStirredTrees) {
    Side bullet(false), engine(true);
    std::mt19937 random(7);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    auto point = [&] { return btVector3(uniform(-40, 40), uniform(-2, 20), uniform(-40, 40)); };
    auto add = [&](const btVector3& lo, const btVector3& hi) {
        for (Side* s : {&bullet, &engine})
            s->proxies.push_back(s->broadphase->createProxy(lo, hi, BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, &s->dispatcher));
    };
    auto place = [&](int i, const btVector3& lo, const btVector3& hi) {
        for (Side* s : {&bullet, &engine}) s->broadphase->setAabb(s->proxies[i], lo, hi, &s->dispatcher);
    };
    // A ground that reaches everywhere, walls, small pads, and movers.
    add(btVector3(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT), btVector3(BT_LARGE_FLOAT, 0, BT_LARGE_FLOAT));
    for (int i = 0; i < 30; ++i) {
        const btVector3 at = point(), half(uniform(0.1f, 8), uniform(0.1f, 8), uniform(0.1f, 8));
        add(at - half, at + half);
    }
    bool fixedSetUsed = false, manyHits = false;
    int rays = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // A few boxes move a little or jump; the others are left alone and settle.
        for (int k = 0; k < 3; ++k) {
            const int i = 1 + static_cast<int>(random() % 30);
            if (round >= 150 && round < 200 && i >= 5 && i < 9) continue;
            const btVector3 at = round % 7 == 0 ? point() : bullet.proxies[i]->m_aabbMin + btVector3(uniform(-0.3f, 0.3f), 0, uniform(-0.3f, 0.3f));
            place(i, at, at + btVector3(uniform(0.1f, 6), uniform(0.1f, 6), uniform(0.1f, 6)));
        }
        // Boxes gone NaN, which turn the boxes of the nodes above them NaN where they come second.
        for (int i = 5; i < 9; ++i) {
            if (round == 150) place(i, btVector3(kNaN, 0, 0), btVector3(1, 1, kNaN));
            if (round == 200) place(i, btVector3(0, 0, 0), btVector3(1, 1, 1));
        }
        for (Side* s : {&bullet, &engine}) s->broadphase->calculateOverlappingPairs(&s->dispatcher);
        fixedSetUsed = fixedSetUsed || engine.broadphase->m_sets[1].m_leaves > 0;
        for (int r = 0; r < 20; ++r, ++rays) {
            btVector3 from = point(), to = point();
            if (r % 5 == 1) to = from + btVector3(uniform(-30, 30), 0, 0);  // along an axis
            if (r % 5 == 2) to = from + btVector3(1, 1e-39f, 0);            // a direction too small to invert
            if (r % 9 == 3) to = from;                                      // no length
            const btVector3 reach(uniform(0, 1), uniform(0, 1), uniform(0, 1));
            const int shorten = r % 3 == 0 ? 1 : -1;
            Recorder expected(from, to, shorten), got(from, to, shorten);
            bullet.broadphase->rayTest(from, to, expected, -reach, reach);
            engine.broadphase->rayTest(from, to, got, -reach, reach);
            ASSERT_EQ(got.seen, expected.seen) << "ray " << r;
            ASSERT_EQ(physics_test::Bits(&got.m_lambda_max, sizeof(btScalar)), physics_test::Bits(&expected.m_lambda_max, sizeof(btScalar)))
                << "ray " << r;
            manyHits = manyHits || expected.count >= 3;
        }
    }
    // More boxes along one ray than the walk keeps room for.
    for (int i = 0; i < 100; ++i) add(btVector3(i * 1.f, 50, 0), btVector3(i * 1.f + 0.5f, 51, 1));
    for (int round = 0; round < 3; ++round) {
        for (Side* s : {&bullet, &engine}) s->broadphase->calculateOverlappingPairs(&s->dispatcher);
        Recorder expected(btVector3(-5, 50.5f, 0.5f), btVector3(120, 50.6f, 0.5f), -1), got = expected;
        bullet.broadphase->rayTest(btVector3(-5, 50.5f, 0.5f), btVector3(120, 50.6f, 0.5f), expected);
        engine.broadphase->rayTest(btVector3(-5, 50.5f, 0.5f), btVector3(120, 50.6f, 0.5f), got);
        ASSERT_EQ(got.seen, expected.seen) << "crowded round " << round;
        EXPECT_GE(expected.count, 100);
    }
    EXPECT_TRUE(fixedSetUsed) << "no box settled into the fixed set";
    EXPECT_TRUE(manyHits) << "no ray met three boxes";
    EXPECT_GT(rays, 0);
}

// Rays that meet a box's edge, corner or face exactly, start on its far face or end on its near
// one: the test's ties must fall the way Bullet's fall.
TEST(RayWalkTest, RaysThatGrazeBoxesMatchBulletsOwnWalk) {
    Side bullet(false), engine(true);
    const btVector3 corners[][2] = {
        {btVector3(0, 0, 0), btVector3(1, 1, 1)},
        {btVector3(2, 0, 0), btVector3(3, 1, 1)},
        {btVector3(0, 2, 0), btVector3(1, 3, 1)},
        {btVector3(-3, -1, -1), btVector3(-2, 0, 0)},
    };
    for (const auto& c : corners)
        for (Side* s : {&bullet, &engine})
            s->proxies.push_back(s->broadphase->createProxy(c[0], c[1], BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, &s->dispatcher));
    const struct {
        const char* name;
        btVector3 from, to;
        btScalar reach;
    } rays[] = {
        {"through the middle", btVector3(-1, 0.5f, 0.5f), btVector3(4, 0.5f, 0.5f), 0},
        {"along an edge", btVector3(-1, 1, 1), btVector3(4, 1, 1), 0},
        // Entering on one axis just as leaving on another, for each pair of axes both ways.
        {"entering x as leaving y", btVector3(-1, 0, 0.5f), btVector3(1, 2, 0.5f), 0},
        {"entering y as leaving x", btVector3(0, -1, 0.5f), btVector3(2, 1, 0.5f), 0},
        {"entering x as leaving z", btVector3(-1, 0.5f, 0), btVector3(1, 0.5f, 2), 0},
        {"entering z as leaving x", btVector3(0, 0.5f, -1), btVector3(2, 0.5f, 1), 0},
        {"entering y as leaving z", btVector3(0.5f, -1, 0), btVector3(0.5f, 1, 2), 0},
        {"entering z as leaving y", btVector3(0.5f, 0, -1), btVector3(0.5f, 2, 1), 0},
        {"through two corners", btVector3(-1, -1, -1), btVector3(4, 4, 4), 0},
        {"diagonal between boxes", btVector3(1, 1, 0.5f), btVector3(2, 2, 0.5f), 0},
        {"ending on a near face", btVector3(-1, 0.5f, 0.5f), btVector3(0, 0.5f, 0.5f), 0},
        {"starting on a far face", btVector3(1, 0.5f, 0.5f), btVector3(1.5f, 0.5f, 0.5f), 0},
        {"in the plane of a face", btVector3(-1, 1, 0.5f), btVector3(4, 1, 0.5f), 0},
        {"grown box touched", btVector3(-1, 1.25f, 0.5f), btVector3(4, 1.25f, 0.5f), 0.25f},
        {"backwards through all", btVector3(4, 0.5f, 0.5f), btVector3(-4, 0.5f, 0.5f), 0.1f},
        {"straight down", btVector3(0.5f, 4, 0.5f), btVector3(0.5f, -4, 0.5f), 0},
        {"a point", btVector3(0.5f, 0.5f, 0.5f), btVector3(0.5f, 0.5f, 0.5f), 0},
    };
    int met = 0;
    for (const auto& r : rays) {
        const btVector3 reach(r.reach, r.reach, r.reach);
        Recorder expected(r.from, r.to, -1), got(r.from, r.to, -1);
        bullet.broadphase->rayTest(r.from, r.to, expected, -reach, reach);
        engine.broadphase->rayTest(r.from, r.to, got, -reach, reach);
        EXPECT_EQ(got.seen, expected.seen) << r.name;
        met += expected.count;
    }
    EXPECT_GE(met, 8);
}

}  // namespace
