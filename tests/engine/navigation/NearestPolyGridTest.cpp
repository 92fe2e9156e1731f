// The grid's nearest polygon against Detour's own queryPolygons with the same callback, bit for
// bit (polygon and point), on a hand-made mesh of uneven polygons and on a mesh Recast built.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <cstring>
#include <random>
#include <vector>

#include "DetourTestMesh.h"
#include "engine/navigation/detail/NearestPolyGrid.h"
#include "engine/navigation/detail/NearestPolyQuery.h"

namespace {

using engine::test::BuildHandMesh;
using engine::test::DetourMesh;

constexpr int kNvp = 6;
constexpr unsigned short kNone = 0xffff;

// A 60 x 60 m ground of jittered quads and triangles on gentle slopes (within climb of each
// other), a long thin hexagon a little above it, a deck 4 m up over a corner, and some polygons
// whose flags the filter refuses. The tile does not start at the origin.
void BuildUnevenMesh(DetourMesh* out) {
    std::vector<unsigned short> verts, polys, flags;
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> jitter(-3, 3);
    auto vertex = [&](int x, int y, int z) {
        verts.insert(verts.end(), {static_cast<unsigned short>(x), static_cast<unsigned short>(y),
                                   static_cast<unsigned short>(z)});
        return static_cast<unsigned short>(verts.size() / 3 - 1);
    };
    auto poly = [&](std::vector<unsigned short> v) {
        const std::size_t n = v.size();
        for (int i = 0; i < kNvp; ++i) polys.push_back(i < static_cast<int>(n) ? v[i] : kNone);
        for (int i = 0; i < kNvp; ++i) polys.push_back(kNone);
        flags.push_back(flags.size() % 7 == 3 ? 2 : 1);
    };
    constexpr int kN = 13, kStep = 10;
    unsigned short grid[kN][kN];
    for (int i = 0; i < kN; ++i)
        for (int j = 0; j < kN; ++j) {
            const int jx = i == 0 || i == kN - 1 ? 0 : jitter(rng), jz = j == 0 || j == kN - 1 ? 0 : jitter(rng);
            grid[i][j] = vertex(i * kStep + jx, 10 + (i * 7 + j * 3) % 5, j * kStep + jz);
        }
    for (int i = 0; i + 1 < kN; ++i)
        for (int j = 0; j + 1 < kN; ++j) {
            const unsigned short a = grid[i][j], b = grid[i][j + 1], c = grid[i + 1][j + 1], d = grid[i + 1][j];
            if ((i + j) % 3 == 0) {
                poly({a, b, c, d});
            } else {
                poly({a, b, c});
                poly({a, c, d});
            }
        }
    // Thin and long, 0.4 m above the ground around it.
    poly({vertex(20, 15, 31), vertex(20, 15, 33), vertex(50, 15, 34), vertex(90, 15, 33), vertex(90, 15, 31),
          vertex(50, 15, 30)});
    const unsigned short d0 = vertex(0, 50, 0), d1 = vertex(0, 50, 40), d2 = vertex(40, 50, 40), d3 = vertex(40, 50, 0);
    poly({d0, d1, d2, d3});

    BuildHandMesh(verts, polys, flags, kNvp, {-7.3f, -1.0f, 3.1f}, {52.7f, 5.0f, 63.1f}, out);
}

// Points across and beyond the tile at many heights, exactly on polygon corners and edges, and
// just off corners (off the mesh there, the corner is the nearest point: a tie of two edges).
std::vector<std::array<float, 3>> Probes(const dtNavMesh& mesh, int count) {
    const dtMeshTile* tile = mesh.getTile(0);
    const dtMeshHeader& h = *tile->header;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float offsets[] = {0.0f, 0.0f, 0.39f, -0.39f, 0.41f, -0.41f, 1.0f, -3.0f, 30.0f, -60.0f};
    std::vector<std::array<float, 3>> out;
    while (static_cast<int>(out.size()) < count) {
        const float dy = offsets[out.size() % std::size(offsets)];
        const int kind = static_cast<int>(out.size() % 5);
        if (kind < 2) {  // anywhere, up to 4 m beyond the tile
            out.push_back({h.bmin[0] - 4 + unit(rng) * (h.bmax[0] - h.bmin[0] + 8),
                           h.bmin[1] - 2 + unit(rng) * (h.bmax[1] - h.bmin[1] + 4) + dy,
                           h.bmin[2] - 4 + unit(rng) * (h.bmax[2] - h.bmin[2] + 8)});
            continue;
        }
        const dtPoly& poly = tile->polys[static_cast<int>(unit(rng) * h.polyCount) % h.polyCount];
        const int k = static_cast<int>(unit(rng) * poly.vertCount) % poly.vertCount;
        const float* a = &tile->verts[poly.verts[k] * 3];
        const float* b = &tile->verts[poly.verts[(k + 1) % poly.vertCount] * 3];
        if (kind == 4) {
            out.push_back({a[0] + (unit(rng) - 0.5f), a[1] + dy, a[2] + (unit(rng) - 0.5f)});
            continue;
        }
        const float t = kind == 2 ? 0.0f : unit(rng);  // a corner, or somewhere on the edge
        out.push_back({a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t + dy, a[2] + (b[2] - a[2]) * t});
    }
    return out;
}

void ExpectSameAsDetour(const DetourMesh& m, const dtQueryFilter& filter) {
    const float extents[][3] = {{2, 50, 2}, {0.5f, 0.5f, 0.5f}, {3.3f, 0.2f, 1.1f}};
    const auto spread = Probes(*m.mesh, 12000);
    const dtNavMesh& mesh = *m.mesh;
    const dtMeshHeader& h = *mesh.getTile(0)->header;
    std::mt19937 rng(13);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const auto& ext : extents) {
        // And boxes that just touch the tile's sides from outside, just overlap them, or just miss.
        auto probes = spread;
        for (int n = 0; n < 800; ++n) {
            const int side = n % 4;
            const int axis = side < 2 ? 0 : 2, other = 2 - axis;
            float edge = side % 2 == 0 ? h.bmin[axis] - ext[axis] : h.bmax[axis] + ext[axis];
            const float middle = h.bmin[axis] + 0.5f * (h.bmax[axis] - h.bmin[axis]);
            if (n % 8 >= 6)
                edge += (edge < middle ? -1.0f : 1.0f) * unit(rng) * 0.5f;
            else if (n % 8 >= 4)
                edge = std::nextafter(edge, middle);
            std::array<float, 3> at;
            at[axis] = edge;
            at[other] = h.bmin[other] + unit(rng) * (h.bmax[other] - h.bmin[other]);
            at[1] = h.bmin[1] + unit(rng) * (h.bmax[1] - h.bmin[1]);
            probes.push_back(at);
        }
        engine::detail::NearestPolyGrid grid(*m.mesh, ext);
        ASSERT_FALSE(grid.empty());
        int answered = 0, found = 0, between = 0;
        for (const auto& at : probes) {
            engine::detail::NearestPolyQuery detour(*m.query, at.data());
            ASSERT_FALSE(dtStatusFailed(m.query->queryPolygons(at.data(), ext, &filter, &detour)));
            SCOPED_TRACE(testing::Message() << "box " << ext[0] << " " << ext[1] << " " << ext[2] << " at " << at[0]
                                            << ", " << at[1] << ", " << at[2]);
            // Find, and its second step alone, which must answer wherever Find does.
            bool byFind = false;
            for (int outsideOnly = 0; outsideOnly < 2; ++outsideOnly) {
                SCOPED_TRACE(outsideOnly ? "FindOutside" : "Find");
                dtPolyRef ref = 0xdead;
                float nearest[3] = {0, 0, 0};
                bool over = false;
                const bool answers = outsideOnly ? grid.FindOutside(*m.query, filter, at.data(), &ref, nearest, &over)
                                                 : grid.Find(*m.query, filter, at.data(), &ref, nearest, &over);
                if (outsideOnly) {
                    ASSERT_EQ(answers, byFind);
                } else {
                    byFind = answers;
                }
                if (!answers) break;
                ASSERT_EQ(ref, detour.ref());
                if (ref) {
                    ASSERT_EQ(std::memcmp(nearest, detour.nearest(), sizeof nearest), 0);
                    ASSERT_EQ(over, detour.overPoly());
                }
            }
            // The step for a cell across two polygons, alone: where it answers, Detour's answer.
            dtPolyRef ref = 0xdead;
            float nearest[3] = {0, 0, 0};
            bool over = false;
            if (grid.FindBetween(*m.query, filter, at.data(), &ref, nearest, &over)) {
                SCOPED_TRACE("FindBetween");
                ASSERT_EQ(ref, detour.ref());
                ASSERT_EQ(std::memcmp(nearest, detour.nearest(), sizeof nearest), 0);
                ASSERT_EQ(over, detour.overPoly());
                ++between;
            }
            if (!byFind) continue;
            ++answered;
            found += detour.ref() != 0;
        }
        if (ext[1] >= 0.4f) {
            EXPECT_GT(between, 300) << "points over cells across two polygons";
        }
        // Only points beyond one box half-size off the tile go back to Detour.
        EXPECT_GT(answered, static_cast<int>(probes.size()) * 8 / 10);
        EXPECT_GT(found, static_cast<int>(probes.size()) / 3);
    }
}

// Points over the inside of polygons, near their surface (within climb height and just beyond),
// high above it, near their edges and corners and anywhere on the tile: where an interior cell
// answers, the answer is Detour's, bit for bit, and many points well inside a polygon get one.
void ExpectInteriorAsDetour(const DetourMesh& m, const dtQueryFilter& filter) {
    const dtMeshTile* tile = static_cast<const dtNavMesh&>(*m.mesh).getTile(0);
    const dtMeshHeader& h = *tile->header;
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<std::array<float, 3>> probes;
    std::vector<bool> wellInside, high;
    for (int n = 0; n < 24000; ++n) {
        const dtPoly& poly = tile->polys[static_cast<int>(unit(rng) * h.polyCount) % h.polyCount];
        // A random blend of the corners: inside a convex polygon, at times close to an edge.
        float w[DT_VERTS_PER_POLYGON], sum = 0.0f;
        const float sharp = n % 3 == 0 ? 8.0f : 1.0f;
        for (int k = 0; k < poly.vertCount; ++k) sum += w[k] = std::pow(unit(rng), sharp);
        std::array<float, 3> at = {0, 0, 0};
        for (int k = 0; k < poly.vertCount; ++k)
            for (int i = 0; i < 3; ++i) at[i] += tile->verts[poly.verts[k] * 3 + i] * (w[k] / sum);
        const float dy[] = {0.0f, 0.1f, -0.2f, 0.39f, -0.39f, 0.41f, -0.45f, 0.05f, 0.8f, 3.0f, 45.0f, 70.0f};
        at[1] += dy[n % std::size(dy)];
        probes.push_back(at);
        wellInside.push_back(n % 3 != 0 && std::fabs(dy[n % std::size(dy)]) < 0.3f);
        high.push_back(n % 3 != 0 && dy[n % std::size(dy)] > 0.5f);
    }
    // On the edges between two detail triangles of a polygon, and a hair off them: the small
    // cells there hold both, and the height is from the first whose test passes.
    std::vector<bool> between(probes.size(), false);
    for (int i = 0; i < h.polyCount; ++i) {
        const dtPoly& poly = tile->polys[i];
        if (i >= h.detailMeshCount) break;
        const dtPolyDetail& pd = tile->detailMeshes[i];
        auto vertex = [&](const unsigned char* t, int k) {
            return t[k] < poly.vertCount ? &tile->verts[poly.verts[t[k]] * 3]
                                         : &tile->detailVerts[(pd.vertBase + (t[k] - poly.vertCount)) * 3];
        };
        for (int j = 0; j < pd.triCount; ++j) {
            const unsigned char* t = &tile->detailTris[(pd.triBase + j) * 4];
            for (int k = 0; k < 3; ++k) {
                if (dtGetDetailTriEdgeFlags(t[3], k) & DT_DETAIL_EDGE_BOUNDARY) continue;
                const float* a = vertex(t, k);
                const float* b = vertex(t, (k + 1) % 3);
                for (int n = 0; n < 12; ++n) {
                    const float u = 0.1f + 0.8f * unit(rng), dy = n % 3 == 0 ? 0.0f : n % 3 == 1 ? 0.1f : -0.2f;
                    std::array<float, 3> at = {a[0] + (b[0] - a[0]) * u, a[1] + (b[1] - a[1]) * u + dy,
                                               a[2] + (b[2] - a[2]) * u};
                    if (n % 4 == 3) at[0] = std::nextafter(at[0], at[0] + 1.0f);
                    probes.push_back(at);
                    wellInside.push_back(false);
                    high.push_back(false);
                    between.push_back(true);
                }
            }
        }
    }
    for (const auto& at : Probes(*m.mesh, 6000)) {
        probes.push_back(at);
        wellInside.push_back(false);
        high.push_back(false);
        between.push_back(false);
    }
    const int betweenCount = static_cast<int>(std::count(between.begin(), between.end(), true));
    // The last box is lower than climb height: the polygon's leaf may fall outside it, so its
    // cells seldom answer, but when they do it must be right.
    const float extents[][3] = {{2, 50, 2}, {0.5f, 0.5f, 0.5f}, {3.3f, 0.2f, 1.1f}};
    for (const auto& ext : extents) {
        const bool low = ext[1] < 0.4f;
        engine::detail::NearestPolyGrid grid(*m.mesh, ext);
        int answered = 0, inside = 0, insideAnswered = 0, highAnswered = 0, betweenAnswered = 0;
        for (int pass = 0; pass < 2; ++pass)  // the second from cells already worked out
            for (std::size_t n = 0; n < probes.size(); ++n) {
                const auto& at = probes[n];
                dtPolyRef ref = 0xdead;
                float nearest[3] = {0, 0, 0};
                if (!grid.FindInside(filter, at.data(), &ref, nearest)) {
                    inside += pass == 0 && wellInside[n];
                    continue;
                }
                engine::detail::NearestPolyQuery detour(*m.query, at.data());
                ASSERT_FALSE(dtStatusFailed(m.query->queryPolygons(at.data(), ext, &filter, &detour)));
                SCOPED_TRACE(testing::Message() << "box " << ext[0] << " " << ext[1] << " " << ext[2] << " at "
                                                << at[0] << ", " << at[1] << ", " << at[2]);
                ASSERT_EQ(ref, detour.ref());
                ASSERT_EQ(std::memcmp(nearest, detour.nearest(), sizeof nearest), 0);
                ASSERT_TRUE(detour.overPoly());
                answered += pass == 0;
                inside += pass == 0 && wellInside[n];
                insideAnswered += pass == 0 && wellInside[n];
                highAnswered += pass == 0 && high[n];
                betweenAnswered += pass == 0 && between[n];
            }
        EXPECT_GT(insideAnswered, low ? 0 : inside / 3) << "box " << ext[0] << " " << ext[1] << " " << ext[2];
        EXPECT_GT(answered, low ? 100 : 4000);
        EXPECT_GT(highAnswered, 50) << "box " << ext[0] << " " << ext[1] << " " << ext[2];
        EXPECT_GT(betweenAnswered, low ? 0 : betweenCount / 3)
            << "box " << ext[0] << " " << ext[1] << " " << ext[2] << ": of " << betweenCount << " between triangles";
    }
}

TEST(NearestPolyGrid, InteriorCellsAnswerAsDetour) {
    DetourMesh uneven;
    BuildUnevenMesh(&uneven);
    dtQueryFilter filter;
    filter.setIncludeFlags(1);
    ExpectInteriorAsDetour(uneven, filter);

    engine::NavMeshGeometry g;  // a field with a block, a low step and a ramp
    g.AddQuad({3, 0, -2}, 50, 44);
    g.AddBox({0, 0.5f, 0}, {8, 1, 8});
    g.AddBox({12, 0.2f, 9}, {5, 0.4f, 3});
    const glm::vec3 ramp[4] = {{-20, 0, 5}, {-20, 0, 15}, {-12, 2, 15}, {-12, 2, 5}};
    const int base = static_cast<int>(g.vertices.size());
    g.vertices.insert(g.vertices.end(), std::begin(ramp), std::end(ramp));
    g.indices.insert(g.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    DetourMesh field;
    engine::test::BuildRecastMesh(g, &field);
    ExpectInteriorAsDetour(field, filter);
}

TEST(NearestPolyGrid, AnswersAsDetourOnUnevenPolygonsWithAFilter) {
    DetourMesh m;
    BuildUnevenMesh(&m);
    dtQueryFilter filter;
    filter.setIncludeFlags(1);
    ExpectSameAsDetour(m, filter);
}

TEST(NearestPolyGrid, AnswersAsDetourOnARecastMesh) {
    engine::NavMeshGeometry g;  // a field with a block and a low step
    g.AddQuad({3, 0, -2}, 50, 44);
    g.AddBox({0, 0.5f, 0}, {8, 1, 8});
    g.AddBox({12, 0.2f, 9}, {5, 0.4f, 3});
    DetourMesh m;
    engine::test::BuildRecastMesh(g, &m);
    dtQueryFilter filter;
    filter.setIncludeFlags(1);
    ExpectSameAsDetour(m, filter);
}

TEST(NearestPolyGrid, LeavesPointsOffTheGridToDetour) {
    DetourMesh m;
    BuildUnevenMesh(&m);
    dtQueryFilter filter;
    const float ext[3] = {2, 50, 2};
    engine::detail::NearestPolyGrid grid(*m.mesh, ext);
    dtPolyRef ref = 0;
    float nearest[3];
    bool over = false;
    const float far[3] = {-100, 0, 10}, nan[3] = {NAN, 0, 10}, inside[3] = {10, 1, 20};
    EXPECT_FALSE(grid.Find(*m.query, filter, far, &ref, nearest, &over));
    EXPECT_FALSE(grid.Find(*m.query, filter, nan, &ref, nearest, &over));
    EXPECT_TRUE(grid.Find(*m.query, filter, inside, &ref, nearest, &over));
    EXPECT_NE(ref, 0u);
}

}  // namespace
