// NavMesh::FindPath against the plain Detour calls it stands for (findNearestPoly for both ends,
// findPath, findStraightPath), bit for bit, on a field with a slope, a raised floor and a block,
// from and to points on it, off its edges and in the air, far apart and close together, each
// asked twice (the second answer comes from the nearest-polygon table).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "DetourTestMesh.h"

namespace {

// The field with a slope, a raised floor and a block, as Recast builds it, both as Detour's mesh
// and as the engine's, and Detour's filter for walkable polygons.
class NavMeshFindPath : public testing::Test {
protected:
    void SetUp() override {
        Build(&m, &nav);
        ASSERT_NE(nav, nullptr);
        filter.setIncludeFlags(1);
    }
    static void Build(engine::test::DetourMesh* m, std::shared_ptr<const engine::NavMesh>* nav);

    engine::test::DetourMesh m;
    std::shared_ptr<const engine::NavMesh> nav;
    dtQueryFilter filter;
};

void NavMeshFindPath::Build(engine::test::DetourMesh* m, std::shared_ptr<const engine::NavMesh>* nav) {
    engine::NavMeshGeometry g;
    g.AddQuad({-10, 0, 0}, 30, 40);  // x -25 .. 5
    const glm::vec3 ramp[4] = {{5, 0, -20}, {5, 0, 20}, {15, 1.5f, 20}, {15, 1.5f, -20}};
    const int base = static_cast<int>(g.vertices.size());
    g.vertices.insert(g.vertices.end(), std::begin(ramp), std::end(ramp));
    g.indices.insert(g.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    g.AddQuad({20, 1.5f, 0}, 10, 40);  // x 15 .. 25, up the slope
    g.AddBox({-10, 0.5f, 3}, {6, 1, 10});
    engine::test::BuildRecastMesh(g, m, nav);
}

// Detour's corners from start to end, the engine's way of asking: false when any call fails.
struct PlainPath {
    bool found = false;
    bool onePolygon = false;  // both ends on one polygon
    int count = 0;
    float points[256 * 3];
};

PlainPath PlainDetourPath(const engine::test::DetourMesh& m, const dtQueryFilter& filter, glm::vec3 start,
                          glm::vec3 end) {
    const float ext[3] = {2, 50, 2};
    PlainPath out;
    dtPolyRef from = 0, to = 0;
    float s[3], e[3];
    bool want = !dtStatusFailed(m.query->findNearestPoly(&start.x, ext, &filter, &from, s)) && from &&
                !dtStatusFailed(m.query->findNearestPoly(&end.x, ext, &filter, &to, e)) && to;
    dtPolyRef path[512];
    int polys = 0;
    if (want) want = !dtStatusFailed(m.query->findPath(from, to, s, e, &filter, path, &polys, 512)) && polys > 0;
    unsigned char flags[256];
    dtPolyRef refs[256];
    if (want)
        want = !dtStatusFailed(m.query->findStraightPath(s, e, path, polys, out.points, flags, refs, &out.count, 256, 0)) &&
               out.count > 0;
    out.found = want;
    out.onePolygon = want && from == to;
    return out;
}

// What PathTo gave against the plain answer: on failure nothing written, else the projected
// point and the corners, bit for bit.
void ExpectAsPlain(bool found, glm::vec3 projected, const std::vector<glm::vec3>& corners, const PlainPath& want,
                   const float* onMesh) {
    ASSERT_EQ(found, want.found);
    if (!want.found) {
        ASSERT_EQ(projected, glm::vec3(-999.0f));
        ASSERT_EQ(corners.size(), 3u);
        return;
    }
    ASSERT_EQ(std::memcmp(&projected.x, onMesh, sizeof(float) * 3), 0);
    ASSERT_EQ(static_cast<int>(corners.size()), want.count);
    ASSERT_EQ(std::memcmp(corners.data(), want.points, sizeof(float) * 3 * want.count), 0);
}

// Pairs across the whole field, and pairs whose ends are close (mostly on one polygon, the way a
// figure re-paths while running), down to the very same point and points a hair apart, which
// make a path of one corner.
TEST_F(NavMeshFindPath, CornersAsPlainDetour) {
    const struct {
        const char* name;
        float reach;  // the end lies within this of the start on each axis; 0: across the field
        int minFound, minOnePolygon, minOneCorner;
    } kinds[] = {{"across the field", 0.0f, 2000, 30, 0},
                 {"a few metres apart", 3.0f, 2000, 1000, 0},
                 {"a hair apart", 2e-5f, 2000, 1000, 1000},
                 {"the same point", -1.0f, 2000, 1000, 2000}};
    for (const auto& kind : kinds) {
        std::mt19937 rng(9);
        std::uniform_real_distribution<float> x(-27, 27), z(-22, 22), y(-1, 4);
        std::uniform_real_distribution<float> near(-std::max(kind.reach, 0.0f), std::max(kind.reach, 0.0f));
        int found = 0, sloped = 0, onePolygon = 0, oneCorner = 0;
        for (int n = 0; n < 3000; ++n) {
            const glm::vec3 start(x(rng), y(rng), z(rng));
            glm::vec3 end(x(rng), y(rng), z(rng));
            if (kind.reach < 0.0f) end = start;
            if (kind.reach > 0.0f) end = start + glm::vec3(near(rng), near(rng), near(rng));
            const PlainPath want = PlainDetourPath(m, filter, start, end);
            SCOPED_TRACE(testing::Message() << kind.name << ": pair " << n << " from " << start.x << ", " << start.y
                                            << ", " << start.z << " to " << end.x << ", " << end.y << ", " << end.z);
            for (int again = 0; again < 2; ++again) {
                std::vector<glm::vec3> corners(3, glm::vec3(-999.0f));
                ASSERT_EQ(nav->FindPath(start, end, &corners), want.found);
                if (!want.found) continue;
                ASSERT_EQ(static_cast<int>(corners.size()), want.count);
                ASSERT_EQ(std::memcmp(corners.data(), want.points, sizeof(float) * 3 * want.count), 0);
            }
            found += want.found;
            sloped += want.found && want.points[1] > 0.2f && want.points[1] < 1.3f;
            onePolygon += want.onePolygon;
            oneCorner += want.found && want.count == 1;
        }
        EXPECT_GT(found, kind.minFound) << kind.name;
        EXPECT_GT(sloped, 100) << kind.name << ": paths started on the slope";
        EXPECT_GT(onePolygon, kind.minOnePolygon) << kind.name;
        EXPECT_GE(oneCorner, kind.minOneCorner) << kind.name;
    }
}

// PathTo as ProjectPoint of the destination, then FindPath to the projected point, both as plain
// Detour: destinations on the ground, over the block's edges, high in the air and off the field.
TEST_F(NavMeshFindPath, PathToAsProjectingThenFindingThePath) {
    const float ext[3] = {2, 50, 2};
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> x(-27, 27), z(-22, 22), y(-1, 4), high(4, 60), edge(-0.3f, 0.3f);
    int found = 0, projectedOnly = 0, onePolygon = 0;
    for (int n = 0; n < 4000; ++n) {
        const glm::vec3 start(x(rng), y(rng), z(rng));
        glm::vec3 dest(x(rng), n % 4 == 1 ? high(rng) : y(rng), z(rng));
        if (n % 4 == 2) dest = glm::vec3(-13.0f + edge(rng), 1.0f + edge(rng), z(rng) * 0.3f + 3.0f);  // the block's side
        if (n % 4 == 3) dest = start + glm::vec3(edge(rng), edge(rng), edge(rng));
        dtPolyRef ref = 0;
        float onMesh[3];
        const bool projects = !dtStatusFailed(m.query->findNearestPoly(&dest.x, ext, &filter, &ref, onMesh)) && ref;
        const PlainPath want =
            projects ? PlainDetourPath(m, filter, start, glm::vec3(onMesh[0], onMesh[1], onMesh[2])) : PlainPath{};
        SCOPED_TRACE(testing::Message() << "pair " << n << " from " << start.x << ", " << start.y << ", " << start.z
                                        << " to " << dest.x << ", " << dest.y << ", " << dest.z);
        for (int again = 0; again < 2; ++again) {
            std::vector<glm::vec3> corners(3, glm::vec3(-999.0f));
            glm::vec3 projected(-999.0f);
            const bool ok = nav->PathTo(start, dest, &projected, &corners);
            ASSERT_NO_FATAL_FAILURE(ExpectAsPlain(ok, projected, corners, want, onMesh));
        }
        found += want.found;
        projectedOnly += projects && !want.found;
        onePolygon += want.onePolygon;
    }
    EXPECT_GT(found, 2500);
    EXPECT_GT(onePolygon, 800);
    EXPECT_GT(projectedOnly, 10) << "starts off the mesh with destinations on it";
}

// PathTo with a kept destination, against plain Detour: the kept part must be worked out again
// whenever a bit of the destination or the mesh changes. A start walking toward a spot on open
// ground (mostly one polygon, the way a figure re-paths), destinations over the block's side
// that differ in one coordinate only (that coordinate alone picks the block's top, the ground or
// nothing), and one record asked on this mesh and on one raised by 0.3 m, in turn.
TEST_F(NavMeshFindPath, PathToWithAKeptDestinationAsPlainDetour) {
    engine::test::DetourMesh raisedDetour;
    std::shared_ptr<const engine::NavMesh> raised;
    {
        engine::NavMeshGeometry g;
        g.AddQuad({-10, 0.3f, 0}, 30, 40);
        engine::test::BuildRecastMesh(g, &raisedDetour, &raised);
        ASSERT_NE(raised, nullptr);
    }
    const float ext[3] = {2, 50, 2};
    enum class Kind { Walking, OneCoordinate, TwoMeshes };
    const struct {
        const char* name;
        Kind kind;
        int part;  // OneCoordinate: the coordinate that changes
    } cases[] = {{"walking to a spot", Kind::Walking, 0},
                 {"x alone changes", Kind::OneCoordinate, 0},
                 {"y alone changes", Kind::OneCoordinate, 1},
                 {"z alone changes", Kind::OneCoordinate, 2},
                 {"two meshes in turn", Kind::TwoMeshes, 0}};
    const float lo[3] = {-14.0f, -1.5f, -2.5f}, hi[3] = {-11.0f, 3.0f, 8.5f};
    for (const auto& c : cases) {
        std::mt19937 rng(23);
        std::uniform_real_distribution<float> step(-0.4f, 0.4f), spot(-18.0f, -2.0f), value(lo[c.part], hi[c.part]);
        engine::NavMesh::Destination kept;
        glm::vec3 start(-16.0f, 0.1f, -12.0f), dest(-12.0f, 0.0f, -14.0f);
        int found = 0, onePolygon = 0, differ = 0;
        glm::vec3 last(0.0f);
        for (int n = 0; n < 1500; ++n) {
            bool onRaised = false;
            start += glm::vec3(step(rng), 0.0f, step(rng));
            start = glm::clamp(start, glm::vec3(-24.0f, -1.0f, -19.0f), glm::vec3(4.0f, 2.0f, 19.0f));
            if (c.kind == Kind::Walking && n % 40 == 0) dest = glm::vec3(spot(rng), 0.05f, spot(rng));
            if (c.kind == Kind::OneCoordinate) {
                float q[3] = {-12.9f, 0.7f, 2.0f};
                q[c.part] = value(rng);
                dest = glm::vec3(q[0], q[1], q[2]);
                start = glm::vec3(-16.0f, 0.1f, 2.0f) + glm::vec3(step(rng), 0.0f, step(rng));
            }
            if (c.kind == Kind::TwoMeshes) {
                onRaised = n % 2 == 1;
                if (n % 6 == 0) dest = glm::vec3(spot(rng), 2.0f, spot(rng));
            }
            const engine::test::DetourMesh& detour = onRaised ? raisedDetour : m;
            const engine::NavMesh& mesh = onRaised ? *raised : *nav;
            dtPolyRef ref = 0;
            float onMesh[3];
            const bool projects = !dtStatusFailed(detour.query->findNearestPoly(&dest.x, ext, &filter, &ref, onMesh)) && ref;
            const PlainPath want =
                projects ? PlainDetourPath(detour, filter, start, glm::vec3(onMesh[0], onMesh[1], onMesh[2])) : PlainPath{};
            SCOPED_TRACE(testing::Message() << c.name << ": re-path " << n << " from " << start.x << ", " << start.y
                                            << ", " << start.z << " to " << dest.x << ", " << dest.y << ", " << dest.z);
            std::vector<glm::vec3> corners(3, glm::vec3(-999.0f));
            glm::vec3 projected(-999.0f);
            const bool ok = mesh.PathTo(start, dest, &projected, &corners, &kept);
            ASSERT_NO_FATAL_FAILURE(ExpectAsPlain(ok, projected, corners, want, onMesh));
            if (!want.found) continue;
            found += 1;
            onePolygon += want.onePolygon;
            differ += found > 1 && projected != last;
            last = projected;
        }
        EXPECT_GT(found, 1000) << c.name;
        EXPECT_GT(differ, c.kind == Kind::Walking ? 30 : 300) << c.name << ": the projections must change";
        if (c.kind == Kind::Walking) {
            EXPECT_GT(onePolygon, 300) << c.name;
        }
    }
}

// The table of recent nearest-polygon answers must key on every part of the query: points that
// differ in one coordinate of the point or of the box only, asked in a shuffled order so that
// many share a slot, each get Detour's own answer.
TEST_F(NavMeshFindPath, ProjectionsDifferingInOnePartGetTheirOwnAnswers) {
    // Per part, a point and box where that part alone decides the answer: over the block's edge
    // (the point's coordinates pick the block's top, the ground or nothing), and off the field's
    // side, or high over it, by more than the smallest box reaches.
    const float bases[6][6] = {{-12.9f, 0.7f, 2.0f, 0.5f, 0.4f, 0.5f},  {-12.9f, 0.7f, 2.0f, 0.5f, 0.4f, 0.5f},
                               {-12.9f, 0.7f, 2.0f, 0.5f, 0.4f, 0.5f},  {-26.0f, 0.2f, 0.0f, 1.0f, 1.0f, 1.0f},
                               {-20.0f, 3.0f, 0.0f, 0.5f, 1.0f, 0.5f}, {-10.0f, 0.2f, 21.0f, 1.0f, 1.0f, 1.0f}};
    const float lo[6] = {-14.0f, -1.5f, -2.5f, 0.05f, 0.05f, 0.05f};
    const float hi[6] = {-11.0f, 3.0f, 8.5f, 3.0f, 6.0f, 3.0f};
    std::mt19937 rng(21);
    for (int part = 0; part < 6; ++part) {
        std::uniform_real_distribution<float> value(lo[part], hi[part]);
        std::vector<float> values(400);
        for (float& v : values) v = value(rng);
        std::vector<int> order;
        for (int again = 0; again < 4; ++again)
            for (int i = 0; i < static_cast<int>(values.size()); ++i) order.push_back(i);
        std::shuffle(order.begin(), order.end(), rng);
        int found = 0, differ = 0;
        float first[4] = {0, 0, 0, 0};  // the first outcome: the point, and whether there was one
        bool seen = false;
        for (int i : order) {
            float q[6];
            std::memcpy(q, bases[part], sizeof q);
            q[part] = values[i];
            const glm::vec3 p(q[0], q[1], q[2]), ext(q[3], q[4], q[5]);
            dtPolyRef ref = 0;
            float want[3];
            const bool hit = !dtStatusFailed(m.query->findNearestPoly(&p.x, &ext.x, &filter, &ref, want)) && ref;
            glm::vec3 out(-999.0f);
            SCOPED_TRACE(testing::Message() << "part " << part << " value " << values[i]);
            ASSERT_EQ(nav->ProjectPoint(p, &out, ext), hit);
            if (hit) {
                ASSERT_EQ(std::memcmp(&out.x, want, sizeof want), 0);
            }
            const float outcome[4] = {hit ? want[0] : 0, hit ? want[1] : 0, hit ? want[2] : 0, hit ? 1.0f : 0.0f};
            if (!seen) std::memcpy(first, outcome, sizeof first);
            seen = true;
            found += hit;
            differ += std::memcmp(first, outcome, sizeof outcome) != 0;
        }
        EXPECT_GT(found, 200) << "part " << part;
        EXPECT_GT(differ, 200) << "part " << part << ": the answers must depend on it";
    }
}

}  // namespace
