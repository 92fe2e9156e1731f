/*
 * Checks navigation meshes from input to answer: which geometry and settings a build refuses,
 * where points project, how paths run round a box on flat ground, and how finished meshes are kept
 * and reused. The projection and path tests query the mesh that TestField returns and need no
 * setup. The sharing tests build two fields that differ only in where the box stands, and compare
 * path corners to tell the meshes apart. They work on state that belongs to NavMesh as a whole, a
 * store in memory and a directory of files, so their fixture resets both around each test.
 */
#include "TestField.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace engine {
namespace {

using test::DistanceToBox;
using test::TestField;

constexpr float kEps = 0.01f;

// Compares each component by itself, so one bad point can report up to three failures. EXPECT_NEAR
// accepts a difference equal to the tolerance, which makes a tolerance of 0 a demand for exact
// equality.
void ExpectNear(glm::vec3 a, glm::vec3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Each case breaks one thing and must give a null mesh plus a message that names the cause. The
// index cases rely on the quad having 6 vertices: index 6 is the first one past the end.
TEST(NavMesh, BuildRejectsBadInput) {
    NavMeshGeometry quad;
    quad.AddQuad({0, 0, 0}, 4, 4);
    NavMeshGeometry wall;  // vertical only: nothing to walk on
    wall.vertices = {{0, 0, 0}, {0, 3, 0}, {3, 3, 0}, {3, 0, 0}};
    wall.indices = {0, 1, 2, 0, 2, 3};
    NavMeshGeometry huge;
    // At the cell size of 0.15 named in the expected message, 10000 m comes to about 66,667 cells
    // along each side.
    huge.AddQuad({0, 0, 0}, 10000, 10000);
    NavMeshBuildSettings zeroCell;
    zeroCell.cellSize = 0;
    NavMeshBuildSettings steep;
    steep.maxSlope = 90;
    const float nan = std::numeric_limits<float>::quiet_NaN();

    const struct {
        const char* name;
        std::vector<glm::vec3> vertices;
        std::vector<int> indices;
        NavMeshBuildSettings settings;
        const char* message;
    } cases[] = {
        {"empty", {}, {}, {}, "no walkable geometry"},
        {"no triangles", quad.vertices, {}, {}, "no walkable geometry"},
        {"ragged indices", quad.vertices, {0, 1, 2, 0}, {}, "4 triangle indices, not a multiple of 3"},
        {"index past end", quad.vertices, {0, 1, 6}, {}, "triangle 0 uses vertex 6 of 6"},
        {"negative index", quad.vertices, {0, 1, 2, 0, -1, 2}, {}, "triangle 1 uses vertex -1 of 6"},
        {"nan vertex", {{0, 0, 0}, {0, nan, 1}, {1, 0, 1}}, {0, 1, 2}, {}, "vertex 1 is not finite"},
        {"zero cell size", quad.vertices, quad.indices, zeroCell, "setting cellSize must be above zero, got 0"},
        {"vertical slope", quad.vertices, quad.indices, steep, "maxSlope must be below 90"},
        {"walls only", wall.vertices, wall.indices, {}, "no walkable area"},
        {"too large", huge.vertices, huge.indices, {}, "too large for cell size 0.15"},
        {"absurd coordinates", {{0, 0, 0}, {0, 0, 1e30f}, {1e30f, 0, 1e30f}}, {0, 1, 2}, {}, "too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(NavMesh::Build(c.vertices, c.indices, c.settings, &error), nullptr);
        // Searching backwards from position 0 can only match at the very start, so this is a test
        // for the prefix.
        EXPECT_EQ(error.rfind("navigation mesh: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // The error pointer is optional: the same bad input must fail the same way when nobody
        // asks for the reason.
        EXPECT_EQ(NavMesh::Build(c.vertices, c.indices, c.settings, nullptr), nullptr);
    }
}

TEST(NavMesh, ProjectPoint) {
    const struct {
        const char* name;
        glm::vec3 point;
        glm::vec3 extents;
        bool found;
        glm::vec3 expected;
        float tolerance;
    } cases[] = {
        {"on the ground", {-12.3f, 0, 7.1f}, NavMesh::kDefaultExtents, true, {-12.3f, 0, 7.1f}, kEps},
        {"20 m up falls to the ground", {10, 20, 10}, NavMesh::kDefaultExtents, true, {10, 0, 10}, kEps},
        {"20 m over the box lands on its top", {1, 20, 1}, NavMesh::kDefaultExtents, true, {1, 1, 1}, kEps},
        // The walkable edge sits an agent radius (and a cell or so) inside the field's edge.
        {"just past the edge", {20.5f, 0, 3}, NavMesh::kDefaultExtents, true, {19.7f, 0, 3}, 0.25f},
        {"20 m up with a short search", {10, 20, 10}, {2, 2, 2}, false, {}, 0},
        {"far off the field", {100, 0, 100}, NavMesh::kDefaultExtents, false, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The marker value shows whether the output was written. A failed projection must leave it
        // exactly as it was, hence the tolerance of 0 in the failing branch below.
        glm::vec3 out(-999.0f);
        ASSERT_EQ(TestField().ProjectPoint(c.point, &out, c.extents), c.found);
        if (c.found)
            ExpectNear(out, c.expected, c.tolerance);
        else
            ExpectNear(out, glm::vec3(-999.0f), 0);
    }
}

// Far more distinct points than the table of recent answers holds, asked twice in opposite orders,
// mixed with points off the mesh: each gets its own answer.
TEST(NavMesh, RepeatedProjectionsKeepTheirOwnAnswers) {
    std::vector<glm::vec3> points;
    // Stopping at z = -6 keeps the points 2 m clear of the box side at z = -4, so the expected
    // height is the ground's 0 for the whole grid. Steps of 0.5 are exact in a float, so both end
    // values are included.
    for (float x = -17.0f; x <= 17.0f; x += 0.5f)
        for (float z = -17.0f; z <= -6.0f; z += 0.5f) points.emplace_back(x, 3.0f, z);
    // Splits the list: 69 x values by 23 z values give 1587 points over the ground, and the 30
    // appended next lie outside the field. The index alone therefore tells which answer to expect.
    const size_t onMesh = points.size();
    for (float x = 30.0f; x < 60.0f; x += 1.0f) points.emplace_back(x, 0.0f, x);
    ASSERT_GT(onMesh, 1000u);
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t k = 0; k < points.size(); ++k) {
            // The second pass runs from the last point back to the first, so the points asked most
            // recently come up again soonest and the earliest ones wait longest.
            const size_t i = pass == 0 ? k : points.size() - 1 - k;
            glm::vec3 out(-999.0f);
            const bool found = TestField().ProjectPoint(points[i], &out);
            ASSERT_EQ(found, i < onMesh) << "pass " << pass << " point " << i;
            if (found) ExpectNear(out, {points[i].x, 0, points[i].z}, kEps);
        }
    }
}

// The corner counts include both ends: 2 means a single straight segment, and 3 is the least a
// path with a turn can have. The length bounds catch a path that cuts through the box as well as
// one that wanders.
TEST(NavMesh, FindPathAroundTheBox) {
    const struct {
        const char* name;
        glm::vec3 start, end;
        size_t minCorners, maxCorners;
        float minLength, maxLength;
    } cases[] = {
        // Straight it would be 30 m through the box; around it about 31.7 m.
        {"across the box", {-15, 0, 0}, {15, 0, 0}, 3, 8, 30.5f, 33.0f},
        {"open ground", {-15, 0, -15}, {15, 0, -15}, 2, 2, 30.0f - kEps, 30.0f + kEps},
        {"ends given in the air", {-15, 20, -15}, {15, 20, -15}, 2, 2, 30.0f - kEps, 30.0f + kEps},
        // Straight 35.36 m, clipping the box corner at (-4, 4).
        {"diagonal past a corner", {-15, 0, -10}, {10, 0, 15}, 3, 8, 35.45f, 37.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<glm::vec3> corners;
        ASSERT_TRUE(TestField().FindPath(c.start, c.end, &corners));
        EXPECT_GE(corners.size(), c.minCorners);
        EXPECT_LE(corners.size(), c.maxCorners);
        const float length = NavMesh::PathLength(corners);
        EXPECT_GT(length, c.minLength);
        EXPECT_LT(length, c.maxLength);
        // Ends given in the air are expected on the ground below them, so only x and z are taken
        // from the request.
        ExpectNear(corners.front(), {c.start.x, 0, c.start.z}, kEps);
        ExpectNear(corners.back(), {c.end.x, 0, c.end.z}, kEps);
        for (size_t i = 1; i < corners.size(); ++i)
            for (int k = 0; k <= 20; ++k) {
                // Takes 21 evenly spaced samples per segment, both corners included. On a 30 m
                // segment they are 1.5 m apart. Checking corners alone would miss a segment that
                // crosses the box between them.
                const glm::vec3 p = glm::mix(corners[i - 1], corners[i], k / 20.0f);
                EXPECT_GT(DistanceToBox(p), 0.1f) << "segment " << i << " at " << p.x << ", " << p.z;
                EXPECT_NEAR(p.y, 0, kEps);
            }
    }
}

// The requested end lands on the box top, which no ground path reaches. FindPath still succeeds,
// but its last corner must be at ground height and beside the box, between 0.1 and 1 m from it.
TEST(NavMesh, UnreachableEndLeadsToTheNearestReachablePoint) {
    std::vector<glm::vec3> corners;
    ASSERT_TRUE(TestField().FindPath({-15, 0, 0}, {0, 3, 0}, &corners));  // projects onto the box top
    const glm::vec3 end = corners.back();
    EXPECT_NEAR(end.y, 0, kEps);
    EXPECT_GT(DistanceToBox(end), 0.1f);
    EXPECT_LT(DistanceToBox(end), 1.0f);
}

TEST(NavMesh, FindPathOffTheMeshFailsAndKeepsCorners) {
    const std::vector<glm::vec3> before = {{1, 2, 3}};
    // Tries the point off the mesh first as the end and then as the start, since either one alone
    // must make the search fail.
    for (auto [start, end] : {std::pair{glm::vec3(-15, 0, 0), glm::vec3(100, 0, 100)},
                              std::pair{glm::vec3(100, 0, 100), glm::vec3(-15, 0, 0)}}) {
        std::vector<glm::vec3> corners = before;
        EXPECT_FALSE(TestField().FindPath(start, end, &corners));
        EXPECT_EQ(corners, before);
    }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Corners from the field, and from the same field with the box moved: the two must differ.
struct Geometry {
    NavMeshGeometry g;
    // The box covers boxX - 4 to boxX + 4: for 0 that is -4 to 4, for 6 it is 2 to 10. Both block
    // the straight line along z = 0 that Across walks, but the turns fall in different places.
    explicit Geometry(float boxX) {
        g.AddQuad({0, 0, 0}, 40, 40);
        g.AddBox({boxX, 0.5f, 0}, {8, 1, 8});
    }
};

// The corners serve as a fingerprint of a mesh and are compared exactly. EXPECT is used because
// the ASSERT macros can only return from void functions.
std::vector<glm::vec3> Across(const NavMesh& mesh) {
    std::vector<glm::vec3> corners;
    EXPECT_TRUE(mesh.FindPath({-15, 0, 0}, {15, 0, 0}, &corners));
    return corners;
}

class SharedNavMesh : public testing::Test {
protected:
    // The process id keeps test processes running at the same time out of each other's files.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("quorrel-navmesh-" + std::to_string(::getpid()));
    void SetUp() override {
        // Clears what an earlier process with the same id may have left, so a test starts with
        // neither files nor remembered meshes.
        std::filesystem::remove_all(dir);
        NavMesh::ForgetShared();
        NavMesh::SetCacheDirectory(dir);
    }
    void TearDown() override {
        // Points the cache away from the directory before deleting it, so later tests do not use
        // it.
        NavMesh::SetCacheDirectory({});
        NavMesh::ForgetShared();
        std::filesystem::remove_all(dir);
    }
    std::shared_ptr<const NavMesh> Shared(const Geometry& geo) {
        std::string error;
        auto mesh = NavMesh::Shared(geo.g.vertices, geo.g.indices, NavMeshBuildSettings{}, &error);
        EXPECT_NE(mesh, nullptr) << error;
        return mesh;
    }
    static std::string Read(const std::filesystem::path& file) {
        // Binary mode keeps the bytes untranslated, which the exact comparisons of file contents
        // depend on.
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The order of the entries is unspecified, so callers must not take a position for a
    // particular file. The iterator throws if the directory does not exist.
    std::vector<std::filesystem::path> Files() const {
        std::vector<std::filesystem::path> out;
        for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path());
        return out;
    }
};

TEST_F(SharedNavMesh, OneMeshPerGeometryInMemory) {
    const Geometry a(0.0f), b(6.0f);
    const auto first = Shared(a);
    // Compares pointers: the same mesh object must come back, not an equal one built again.
    EXPECT_EQ(Shared(a), first);
    const auto other = Shared(b);
    EXPECT_NE(other, first);
    EXPECT_NE(Across(*other), Across(*first));
    EXPECT_EQ(Shared(a), first) << "still kept after another geometry";
    std::string error;
    EXPECT_EQ(NavMesh::Shared({}, {}, NavMeshBuildSettings{}, &error), nullptr);
    EXPECT_EQ(error, "navigation mesh: no walkable geometry");
}

// A file is used only for the geometry it was written for; a damaged or foreign file is rebuilt
// over, and every mesh answers as a fresh build does.
TEST_F(SharedNavMesh, FilesAreCheckedAgainstTheirGeometry) {
    const Geometry a(0.0f), b(6.0f);
    std::string error;
    // The reference answers come from Build, which bypasses the store: the single file counted
    // below is the one Shared writes. The temporary mesh lives until the end of the full
    // expression, long enough for Across to use it.
    const auto freshA = Across(*NavMesh::Build(a.g.vertices, a.g.indices, NavMeshBuildSettings{}, &error));
    const auto freshB = Across(*NavMesh::Build(b.g.vertices, b.g.indices, NavMeshBuildSettings{}, &error));
    ASSERT_NE(freshA, freshB);

    EXPECT_EQ(Across(*Shared(a)), freshA);
    ASSERT_EQ(Files().size(), 1u);
    const std::filesystem::path fileA = Files()[0];
    // Without this the mesh would come from memory and the file would never be read.
    NavMesh::ForgetShared();
    EXPECT_EQ(Across(*Shared(a)), freshA) << "read back";

    // Flips bits in one byte and leaves the length alone. XOR with a nonzero value always changes
    // the byte, and the seek before the write is required when a file stream switches from reading
    // to writing. The stream closes on return, so the change is on disk before the next load.
    const auto corrupt = [](const std::filesystem::path& file, std::size_t at) {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekg(static_cast<std::streamoff>(at));
        const char c = static_cast<char>(f.get());
        f.seekp(static_cast<std::streamoff>(at));
        f.put(static_cast<char>(c ^ 0x5a));
    };
    const std::string pristineA = Read(fileA);
    const auto size = pristineA.size();
    // The magic, the key, the middle of the mesh data, the checksum.
    for (std::size_t at : {std::size_t{3}, std::size_t{40}, size / 2, size - 1}) {
        SCOPED_TRACE(at);
        corrupt(fileA, at);
        NavMesh::ForgetShared();
        EXPECT_EQ(Across(*Shared(a)), freshA);
        // Also puts the file back in order for the next round, so each round tests a single
        // damaged byte.
        EXPECT_EQ(Read(fileA), pristineA) << "built again and written over";
    }
    std::filesystem::resize_file(fileA, size / 2);
    NavMesh::ForgetShared();
    EXPECT_EQ(Across(*Shared(a)), freshA) << "cut short";
    EXPECT_EQ(Read(fileA), pristineA);

    // A's file put where B's is looked for.
    EXPECT_EQ(Across(*Shared(b)), freshB);
    ASSERT_EQ(Files().size(), 2u);
    const std::filesystem::path fileB = Files()[0] == fileA ? Files()[1] : Files()[0];
    const std::string pristineB = Read(fileB);
    // This file is whole and undamaged but belongs to other geometry, so only the check against
    // the geometry can turn it down.
    std::filesystem::copy_file(fileA, fileB, std::filesystem::copy_options::overwrite_existing);
    NavMesh::ForgetShared();
    EXPECT_EQ(Across(*Shared(b)), freshB);
    EXPECT_EQ(Read(fileB), pristineB);
}

}  // namespace
}  // namespace engine
