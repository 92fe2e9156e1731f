// NavMesh::FindPath against the plain Detour calls it stands for (findNearestPoly for both ends,
// findPath, findStraightPath), bit for bit, on a field with a slope, a raised floor and a block,
// from and to points on it, off its edges and in the air, each asked twice (the second answer
// comes from the nearest-polygon table).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "DetourTestMesh.h"

namespace {

TEST(NavMeshFindPath, CornersAsPlainDetour) {
    engine::NavMeshGeometry g;
    g.AddQuad({-10, 0, 0}, 30, 40);  // x -25 .. 5
    const glm::vec3 ramp[4] = {{5, 0, -20}, {5, 0, 20}, {15, 1.5f, 20}, {15, 1.5f, -20}};
    const int base = static_cast<int>(g.vertices.size());
    g.vertices.insert(g.vertices.end(), std::begin(ramp), std::end(ramp));
    g.indices.insert(g.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    g.AddQuad({20, 1.5f, 0}, 10, 40);  // x 15 .. 25, up the slope
    g.AddBox({-10, 0.5f, 3}, {6, 1, 10});
    engine::test::DetourMesh m;
    std::shared_ptr<const engine::NavMesh> nav;
    engine::test::BuildRecastMesh(g, &m, &nav);
    ASSERT_NE(nav, nullptr);
    dtQueryFilter filter;
    filter.setIncludeFlags(1);
    const float ext[3] = {2, 50, 2};

    std::mt19937 rng(9);
    std::uniform_real_distribution<float> x(-27, 27), z(-22, 22), y(-1, 4);
    int found = 0, sloped = 0;
    for (int n = 0; n < 3000; ++n) {
        const glm::vec3 start(x(rng), y(rng), z(rng)), end(x(rng), y(rng), z(rng));
        dtPolyRef from = 0, to = 0;
        float s[3], e[3];
        bool want = !dtStatusFailed(m.query->findNearestPoly(&start.x, ext, &filter, &from, s)) && from &&
                    !dtStatusFailed(m.query->findNearestPoly(&end.x, ext, &filter, &to, e)) && to;
        dtPolyRef path[512];
        int polys = 0;
        if (want) want = !dtStatusFailed(m.query->findPath(from, to, s, e, &filter, path, &polys, 512)) && polys > 0;
        float points[256 * 3];
        unsigned char flags[256];
        dtPolyRef refs[256];
        int count = 0;
        if (want)
            want = !dtStatusFailed(m.query->findStraightPath(s, e, path, polys, points, flags, refs, &count, 256, 0)) &&
                   count > 0;
        SCOPED_TRACE(testing::Message() << "pair " << n << " from " << start.x << ", " << start.y << ", " << start.z
                                        << " to " << end.x << ", " << end.y << ", " << end.z);
        for (int again = 0; again < 2; ++again) {
            std::vector<glm::vec3> corners;
            ASSERT_EQ(nav->FindPath(start, end, &corners), want);
            if (!want) continue;
            ASSERT_EQ(static_cast<int>(corners.size()), count);
            ASSERT_EQ(std::memcmp(corners.data(), points, sizeof(float) * 3 * count), 0);
        }
        found += want;
        sloped += want && points[1] > 0.2f && points[1] < 1.3f;
    }
    EXPECT_GT(found, 2000);
    EXPECT_GT(sloped, 100) << "paths started on the slope";
}

}  // namespace
