// The sphere-over-plane narrow phase against Bullet's own: two worlds, one with it and one
// without, put a ball at the same heights over a plane (level at the origin, and tilted far from
// it, in both pair orders), and every manifold must match bit for bit, ages included.
#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/physics/detail/PlaneGapAlgorithm.h"

#include "BallOverWorld.h"

namespace {

constexpr btScalar kRadius = 0.037f;

struct World : physics_test::BallOverWorld<engine::detail::PlaneGapAlgorithm::CreateFunc, btStaticPlaneShape> {
    World(bool withGaps, const btTransform& planeAt, bool ballFirst)
        : BallOverWorld(withGaps, kRadius, btCollisionObject::CF_STATIC_OBJECT, planeAt, ballFirst, btVector3(0, 1, 0), 0.5f) {}
};

std::string Describe(const World& w) { return w.Describe(); }

TEST(PlaneGapTest, ManifoldsMatchBulletsOwnAtEveryHeightOverLevelAndTiltedPlanes) {
    // Bullet adds a point under this distance.
    const btScalar reach = std::min(btSphereShape(kRadius).getContactBreakingThreshold(gContactBreakingThreshold),
                                    btStaticPlaneShape(btVector3(0, 1, 0), 0.5f).getContactBreakingThreshold(gContactBreakingThreshold));
    const struct {
        const char* name;
        btScalar height;  // of the ball's centre over the plane's surface
        int steps;
    } heights[] = {
        {"high above", 2.f, 3},
        {"just out of reach", kRadius + reach + 2e-3f, 2},
        {"within reach, not touching", kRadius + reach * 0.5f, 3},
        {"touching", kRadius, 3},
        {"sunk in", kRadius - 0.01f, 2},
        {"lifted a little", kRadius + reach * 0.25f, 2},
        {"gone up", 1.f, 3},
        {"back within reach", kRadius + reach * 0.5f, 2},
        {"far up again", 3.f, 2},
    };
    const struct {
        const char* name;
        btTransform at;
    } planes[] = {
        {"level at the origin", btTransform::getIdentity()},
        {"tilted far away", btTransform(btQuaternion(btVector3(1, 0, 0.3f).normalized(), 0.35f), btVector3(5000, 2, -3000))},
    };
    for (const auto& plane : planes) {
        for (bool ballFirst : {true, false}) {
            World plain(false, plane.at, ballFirst), gaps(true, plane.at, ballFirst);
            // The plane's surface point under the ball and its world normal.
            const btVector3 normal = plane.at.getBasis() * btVector3(0, 1, 0);
            const btVector3 base = plane.at * btVector3(0.3f, 0.5f, -0.2f);
            int step = 0;
            bool touched = false;
            for (const auto& h : heights) {
                for (int i = 0; i < h.steps; ++i, ++step) {
                    SCOPED_TRACE(std::string(plane.name) + (ballFirst ? ", ball first, " : ", plane first, ") + h.name + ", step " +
                                 std::to_string(step));
                    const btVector3 at = base + normal * h.height;
                    plain.Step(at);
                    gaps.Step(at);
                    ASSERT_EQ(Describe(gaps), Describe(plain));
                    touched = touched || Describe(plain).find("manifold 1") != std::string::npos;
                }
            }
            EXPECT_TRUE(touched) << "the ball did touch: " << plane.name;
        }
    }
}

}  // namespace
