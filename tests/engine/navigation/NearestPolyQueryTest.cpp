// The engine's nearest-polygon query against Detour's own findNearestPoly on a small hand-made
// mesh with stacked floors: the same polygon and the same point, bit for bit, for every probe.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "DetourTestMesh.h"
#include "engine/navigation/detail/NearestPolyQuery.h"

namespace {

constexpr int kNvp = 4;
constexpr unsigned short kNone = 0xffff;

class NearestPolyQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A 4 x 4 floor of 2 m squares at y = 0, a step 0.3 m up over part of it (within climb)
        // and a deck 1.5 m up (beyond climb), in voxels of 0.5 m x 0.1 m.
        std::vector<unsigned short> verts;
        std::vector<unsigned short> polys;
        auto quad = [&](unsigned short x0, unsigned short z0, unsigned short size, unsigned short y) {
            const unsigned short base = static_cast<unsigned short>(verts.size() / 3);
            const unsigned short corners[4][2] = {{x0, z0}, {x0, static_cast<unsigned short>(z0 + size)},
                                                  {static_cast<unsigned short>(x0 + size), static_cast<unsigned short>(z0 + size)},
                                                  {static_cast<unsigned short>(x0 + size), z0}};
            for (const auto& c : corners) verts.insert(verts.end(), {c[0], y, c[1]});
            for (unsigned short i = 0; i < 4; ++i) polys.push_back(static_cast<unsigned short>(base + i));
            for (int i = 0; i < kNvp; ++i) polys.push_back(kNone);
        };
        for (unsigned short i = 0; i < 4; ++i)
            for (unsigned short j = 0; j < 4; ++j) quad(static_cast<unsigned short>(i * 4), static_cast<unsigned short>(j * 4), 4, 10);
        quad(2, 2, 6, 13);
        quad(6, 6, 5, 25);
        const std::vector<unsigned short> flags(polys.size() / (2 * kNvp), 1);
        engine::test::BuildHandMesh(verts, polys, flags, kNvp, {0, -1, 0}, {8, 3, 8}, &detour_);
        query_ = detour_.query;
        filter_.setIncludeFlags(1);
    }

    engine::test::DetourMesh detour_;
    dtNavMeshQuery* query_ = nullptr;
    dtQueryFilter filter_;
};

TEST_F(NearestPolyQueryTest, AnswersAsDetoursOwnQueryOnAndOffTheMeshAtEveryHeight) {
    const float extents[][3] = {{2, 50, 2}, {0.5f, 0.5f, 0.5f}, {3, 0.2f, 3}};
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> across(-2.f, 10.f), height(-1.5f, 3.5f);
    int onSecondFloor = 0;
    for (int n = 0; n < 4000; ++n) {
        const float* ext = extents[n % 3];
        const float at[3] = {across(rng), height(rng), across(rng)};
        dtPolyRef expected = 0;
        float expectedPoint[3] = {0, 0, 0};
        ASSERT_FALSE(dtStatusFailed(query_->findNearestPoly(at, ext, &filter_, &expected, expectedPoint)));
        engine::detail::NearestPolyQuery mine(*query_, at);
        ASSERT_FALSE(dtStatusFailed(query_->queryPolygons(at, ext, &filter_, &mine)));
        SCOPED_TRACE(testing::Message() << "probe " << n << " at " << at[0] << ", " << at[1] << ", " << at[2]);
        ASSERT_EQ(mine.ref(), expected);
        if (expected) {
            ASSERT_EQ(std::memcmp(mine.nearest(), expectedPoint, sizeof expectedPoint), 0);
            onSecondFloor += expectedPoint[1] > 0.1f;
        }
    }
    EXPECT_GT(onSecondFloor, 100) << "the raised floors were found too";
}

}  // namespace
