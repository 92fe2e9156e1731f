// The engine's straight path against Detour's own findStraightPath, bit for bit (corners, flags,
// polygons, status), on a Recast mesh with blocks to walk round and an island out of reach.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "DetourTestMesh.h"
#include "engine/navigation/detail/StraightPathQuery.h"

namespace {

constexpr int kMaxPolys = 256;
// Sizes the arrays in Corners, so the room passed to either query must not exceed it.
constexpr int kMaxCorners = 64;

struct Corners {
    dtStatus status = 0;
    int count = 0;
    float points[kMaxCorners * 3] = {};
    unsigned char flags[kMaxCorners] = {};
    dtPolyRef refs[kMaxCorners] = {};
};

// Status and count come first, as the later comparisons use the count for their length; entries
// beyond it are not looked at. Comparing bytes also tells 0.0 from -0.0, which a float comparison
// would not.
void ExpectSame(const Corners& mine, const Corners& detour) {
    ASSERT_EQ(mine.status, detour.status);
    ASSERT_EQ(mine.count, detour.count);
    ASSERT_EQ(std::memcmp(mine.points, detour.points, sizeof(float) * 3 * detour.count), 0);
    ASSERT_EQ(std::memcmp(mine.flags, detour.flags, detour.count), 0);
    ASSERT_EQ(std::memcmp(mine.refs, detour.refs, sizeof(dtPolyRef) * detour.count), 0);
}

TEST(StraightPathQuery, CornersAsDetoursOwn) {
    engine::NavMeshGeometry g;
    g.AddQuad({0, 0, 0}, 60, 50);
    g.AddBox({0, 0.5f, 0}, {8, 1, 8});  // its top is out of reach
    g.AddBox({-15, 1, 8}, {3, 2, 20});
    g.AddBox({14, 1, -6}, {12, 2, 2});
    g.AddBox({14, 1, 9}, {2, 2, 14});
    engine::test::DetourMesh m;
    engine::test::BuildRecastMesh(g, &m);
    engine::detail::StraightPathQuery mine(*m.mesh, *m.query);
    ASSERT_TRUE(mine.usable());
    dtQueryFilter filter;
    filter.setIncludeFlags(1);

    const dtNavMesh& mesh = *m.mesh;
    // The reference of polygon 0 in the tile; adding an index gives the reference of that polygon.
    const dtPolyRef base = mesh.getPolyRefBase(mesh.getTile(0));
    const dtPolyRef polyCount = static_cast<dtPolyRef>(mesh.getTile(0)->header->polyCount);
    // Indices past the last polygon that still fit the reference's polygon bits.
    dtPolyRef unused = 1;
    while (unused < polyCount) unused *= 2;
    // The loop found the first power of two not below the count. With 100 polygons that is 128,
    // leaving 28 unused indices, 100 to 127. An exact power of two leaves none and stops the test,
    // since the value is a divisor below.
    unused -= polyCount;
    ASSERT_GT(unused, 0u) << polyCount << " polygons leave no index unused";
    std::mt19937 rng(5);
    // The ranges are 4 m wider than the quad both ways, so points beyond its edge come up too.
    // Pairs for which no polygon is found are skipped.
    std::uniform_real_distribution<float> x(-32, 32), z(-27, 27), unit(0, 1);
    const float ext[3] = {2, 50, 2};
    int partial = 0, turning = 0, offStart = 0, inside = 0;
    for (int n = 0; n < 6000; ++n) {
        float a[3] = {x(rng), unit(rng) * 3, z(rng)}, b[3] = {x(rng), unit(rng) * 3, z(rng)};
        dtPolyRef from = 0, to = 0;
        float s[3], e[3];
        if (dtStatusFailed(m.query->findNearestPoly(a, ext, &filter, &from, s)) || !from ||
            dtStatusFailed(m.query->findNearestPoly(b, ext, &filter, &to, e)) || !to)
            continue;
        dtPolyRef path[kMaxPolys];
        int polys = 0;
        m.query->findPath(from, to, s, e, &filter, path, &polys, kMaxPolys);
        if (polys == 0) continue;
        // As the engine asks (projected ends), then with ends off their polygons, then with a
        // polygon in the path that is no neighbour, or no polygon (another tile's salt, an index
        // past the last, in the middle or first), then into a short buffer.
        const int mode = n % 4;
        const float* start = s;
        const float* end = e;
        if (mode == 1) {
            start = a;
            end = b;
            offStart += 1;
        }
        // With more than two polygons the middle entry is neither the first nor the last.
        if (mode == 2 && polys > 2) {
            const dtPolyRef none[4] = {path[0], path[1] ^ 0x40000000u, base + polyCount + (n / 4) % unused,
                                       base + polyCount + (n / 16) % unused};
            // n / 4 turns through the four kinds: n = 6 gives kind 1, the changed salt in the
            // middle, and n = 14 gives kind 3, which replaces the first polygon instead.
            path[(n / 4) % 4 == 3 ? 0 : polys / 2] = none[(n / 4) % 4];
        }
        const int room = mode == 3 ? 1 + n % 4 : kMaxCorners;
        // The engine says which projected end is over its own polygon (closestPointOnPoly's word).
        bool startInside = false, endInside = false;
        // In mode 1 the ends are the raw points, so nothing may be claimed about them and both
        // flags stay false.
        if (mode != 1) {
            float closest[3];
            m.query->closestPointOnPoly(from, a, closest, &startInside);
            m.query->closestPointOnPoly(to, b, closest, &endInside);
            // The claim holds only while the path still begins and ends with the polygons the
            // points were projected onto. Mode 2 may have replaced the first, and findPath may
            // stop short of a target it cannot reach.
            startInside = startInside && path[0] == from;
            endInside = endInside && path[polys - 1] == to;
            inside += startInside + endInside;
        }
        Corners want, got;
        want.status = m.query->findStraightPath(start, end, path, polys, want.points, want.flags, want.refs,
                                                &want.count, room, 0);
        got.status = mine.Find(start, end, path, polys, got.points, got.flags, got.refs, &got.count, room,
                               startInside, endInside);
        SCOPED_TRACE(testing::Message() << "pair " << n << " mode " << mode);
        ExpectSame(got, want);
        partial += (want.status & DT_PARTIAL_RESULT) != 0;
        // More than two corners means at least one turn between start and end.
        turning += want.count > 2;
    }
    // These minimums keep the comparison from passing on easy input alone. Mode 1 gets at most
    // 1500 of the 6000 pairs, and the other modes can add at most 2 * 4500 to inside.
    EXPECT_GT(turning, 500) << "paths went round the blocks";
    EXPECT_GT(partial, 50) << "paths broken midway ended early";
    EXPECT_GT(offStart, 1000);
    EXPECT_GT(inside, 4000);
}

TEST(StraightPathQuery, FailsAsDetourOnBadInput) {
    engine::NavMeshGeometry g;
    g.AddQuad({0, 0, 0}, 10, 10);
    engine::test::DetourMesh m;
    engine::test::BuildRecastMesh(g, &m);
    engine::detail::StraightPathQuery mine(*m.mesh, *m.query);
    ASSERT_TRUE(mine.usable());
    const dtNavMesh& mesh = *m.mesh;
    const dtPolyRef first = mesh.getPolyRefBase(mesh.getTile(0));
    const float at[3] = {0, 0, 0}, nan[3] = {NAN, 0, 0};
    const struct {
        const char* name;
        const float* start;
        dtPolyRef ref;
        int room;
    } cases[] = {{"no polygon", at, 0, 4}, {"start not finite", nan, first, 4},
                 {"polygon that is not there", at, first + 12345, 4}, {"another tile's salt", at, first ^ 0x40000000u, 4},
                 {"no room", at, first, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Corners want, got;
        // Starting at -1 instead of 0 shows whether a failing call still sets the count; both
        // queries must leave the same value.
        want.count = got.count = -1;
        want.status = m.query->findStraightPath(c.start, at, &c.ref, 1, want.points, want.flags, want.refs,
                                                &want.count, c.room, 0);
        got.status = mine.Find(c.start, at, &c.ref, 1, got.points, got.flags, got.refs, &got.count, c.room);
        // Checked separately, because two equal successes would satisfy ExpectSame as well.
        EXPECT_TRUE(dtStatusFailed(got.status));
        ExpectSame(got, want);
    }
}

}  // namespace
