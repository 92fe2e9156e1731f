/*
 * Builds walkable meshes from triangles with Recast and answers nearest-point and path queries on
 * them with Detour. BuildData turns geometry into a block of bytes and FromData turns those bytes
 * into a mesh ready for queries; Shared puts a memory table and optional cache files in front of
 * both. A path query first snaps its ends to polygons through FindNearest, which remembers recent
 * answers, then PathBetween takes a shortcut for one polygon or hands over to PathAcross. Const
 * queries write to that table and to Detour's node pool without a lock, so one mesh serves one
 * thread at a time.
 */
#include "engine/navigation/NavMesh.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <fstream>
#include <unistd.h>

#include <fmt/format.h>

#include "engine/navigation/detail/NearestPolyGrid.h"
#include "engine/navigation/detail/NearestPolyQuery.h"
#include "engine/navigation/detail/StraightPathQuery.h"

namespace engine {

namespace {

// BuildData puts this flag on walkable polygons and FromData's filter asks for it. Cached files
// carry the flag in their data, so a new value also needs a new kCacheFormat.
constexpr unsigned short kWalkFlag = 1;
// These two limits size the stack arrays in PathAcross.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;
// Size of the node pool for Detour's path search; a search that runs out of nodes ends with a
// partial path.
constexpr int kMaxQueryNodes = 4096;
// Keeps voxel coordinates inside Detour's 16-bit range and the build memory sane.
constexpr int kMaxGridCells = 4096;

void FreeMesh(dtNavMesh* m) { dtFreeNavMesh(m); }
void FreeQuery(dtNavMeshQuery* q) { dtFreeNavMeshQuery(q); }
void FreeFilter(dtQueryFilter* f) { delete f; }

// Shortest form, '.' whatever the locale.
std::string Number(float v) {
    // The shortest form of a float is far below 32 characters, so the conversion has room and its
    // error code is not looked at.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof(buf), v);
    return std::string(buf, r.ptr);
}

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Empty when the input can be built, else what is wrong with it.
std::string CheckInput(const std::vector<glm::vec3>& vertices, const std::vector<int>& indices,
                       const NavMeshBuildSettings& s) {
    // zeroOk marks the settings that may be zero. The cell sizes are divisors in BuildData, so
    // zero is refused for them.
    const struct {
        const char* name;
        float value;
        bool zeroOk;
    } settings[] = {{"cellSize", s.cellSize, false},       {"cellHeight", s.cellHeight, false},
                    {"agentHeight", s.agentHeight, false}, {"agentRadius", s.agentRadius, true},
                    {"maxClimb", s.maxClimb, true},        {"maxSlope", s.maxSlope, false}};
    // The isfinite test is needed for NaN, which would pass both comparisons that follow it.
    for (const auto& f : settings)
        if (!std::isfinite(f.value) || f.value < 0.0f || (!f.zeroOk && f.value == 0.0f))
            return std::string("setting ") + f.name + " must be " + (f.zeroOk ? "zero or more" : "above zero") +
                   ", got " + Number(f.value);
    if (s.maxSlope >= 90.0f) return "setting maxSlope must be below 90 degrees, got " + Number(s.maxSlope);
    // BuildData takes the address of vertices[0] and relies on this check for it to exist.
    if (vertices.empty() || indices.empty()) return "no walkable geometry";
    if (indices.size() % 3 != 0) return std::to_string(indices.size()) + " triangle indices, not a multiple of 3";
    for (size_t i = 0; i < vertices.size(); ++i)
        if (!Finite(vertices[i])) return "vertex " + std::to_string(i) + " is not finite";
    // The sign is tested before the cast to size_t, which would turn -1 into a huge number. In the
    // message i / 3 names the triangle: index 7 belongs to triangle 2.
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] < 0 || static_cast<size_t>(indices[i]) >= vertices.size())
            return "triangle " + std::to_string(i / 3) + " uses vertex " + std::to_string(indices[i]) + " of " +
                   std::to_string(vertices.size());
    return {};
}

}  // namespace

// Figures ask for the nearest polygon of the same point frame after frame (a fixed spot they run
// to, the end of their own path): a direct-mapped table of recent answers, keyed on the input bits.
static_assert(sizeof(dtPolyRef) == sizeof(unsigned int), "NavMesh.h names polygon refs as unsigned int");

struct NavMesh::NearestEntry {
    std::uint64_t key[3];
    bool used = false;
    bool found = false;
    bool over = false;  // the point is over the polygon found
    bool cell = false;  // answered from a small cell of the grid
    dtPolyRef ref = 0;
    glm::vec3 nearest{0.0f};
};

struct NavMesh::NearestCache {
    using Entry = NearestEntry;
    static constexpr std::size_t kSize = 256;
    std::array<Entry, kSize> entries;

    // Six floats of 4 bytes fill the three 8-byte words exactly. Comparing bits means 0.0 and -0.0
    // get separate entries, which costs a second lookup and changes no answer.
    static void KeyOf(const glm::vec3& p, const glm::vec3& ext, std::uint64_t* key) {
        const float in[6] = {p.x, p.y, p.z, ext.x, ext.y, ext.z};
        std::memcpy(key, in, sizeof in);
    }
    // Mixes the three words and keeps the top 8 bits, which gives 0 to 255. A kSize above 256
    // would leave the extra slots unused unless the shift changes too.
    static std::size_t Slot(const std::uint64_t* key) {
        const std::uint64_t h = (key[0] * 0x9E3779B97F4A7C15ull) ^ (key[1] * 0xBF58476D1CE4E5B9ull) ^
                                (key[2] * 0x94D049BB133111EBull);
        return static_cast<std::size_t>((h ^ (h >> 29)) >> 56) % kSize;
    }
    // The used flag keeps a slot that was never filled from matching a key.
    static bool Same(const Entry& e, const std::uint64_t* key) {
        return e.used && e.key[0] == key[0] && e.key[1] == key[1] && e.key[2] == key[2];
    }
};

NavMesh::NavMesh()
    : nearest_(std::make_unique<NearestCache>()), mesh_(nullptr, FreeMesh), query_(nullptr, FreeQuery),
      filter_(nullptr, FreeFilter) {}

// Defined here because destroying nearest_ needs the full NearestCache type, which this file
// defines.
NavMesh::~NavMesh() = default;

std::unique_ptr<NavMesh> NavMesh::Build(const std::vector<glm::vec3>& vertices,
                                        const std::vector<int>& triangleIndices,
                                        const NavMeshBuildSettings& s, std::string* error) {
    // Empty data means BuildData failed and has already filled in error, so nothing is added here.
    const std::vector<unsigned char> data = BuildData(vertices, triangleIndices, s, error);
    return data.empty() ? nullptr : FromData(data, error);
}

// Runs Recast's single-tile pipeline: triangles to voxels, voxels to regions, regions to contours,
// contours to polygons, then packs the result for Detour. Each step reads what the one before it
// made, and the first that fails ends the build with an empty vector.
std::vector<unsigned char> NavMesh::BuildData(const std::vector<glm::vec3>& vertices,
                                              const std::vector<int>& triangleIndices,
                                              const NavMeshBuildSettings& s, std::string* error) {
    auto fail = [error](const std::string& message) {
        if (error) *error = "navigation mesh: " + message;
        return std::vector<unsigned char>();
    };
    if (std::string bad = CheckInput(vertices, triangleIndices, s); !bad.empty()) return fail(bad);

    // Reads the vertices as one run of floats, which relies on glm::vec3 being three packed
    // floats.
    const float* verts = &vertices[0].x;
    const int nverts = static_cast<int>(vertices.size());
    const int* tris = triangleIndices.data();
    const int ntris = static_cast<int>(triangleIndices.size() / 3);

    rcConfig cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Height and radius round up and climb rounds down, so the voxel agent is at least as big and
    // climbs no more than the real one. With cells of 0.25, a height of 1.8 is 7.2 and becomes 8,
    // a climb of 0.4 is 1.6 and becomes 1, and a radius of 0.4 becomes 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    // Recast wants this in cells: 12 world units at a cell size of 0.25 give 48.
    cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    // Both areas count cells, so their real size follows the cell size: 64 cells of 0.25 by 0.25
    // cover 4 square units. Isolated regions below the first are dropped, and those below the
    // second are merged into a neighbour where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    // The detail settings are in world units, unlike the cell counts above, so they are scaled by
    // the cell sizes here.
    cfg.detailSampleDist = 6.0f * s.cellSize;
    cfg.detailSampleMaxError = s.cellHeight;
    rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
    cfg.bmax[1] += s.agentHeight;  // room overhead for the top surfaces
    // Checked in float first: a huge extent would overflow the grid's int sizes.
    if ((cfg.bmax[0] - cfg.bmin[0]) / cfg.cs > kMaxGridCells || (cfg.bmax[2] - cfg.bmin[2]) / cfg.cs > kMaxGridCells ||
        (cfg.bmax[1] - cfg.bmin[1]) / cfg.ch > 60000.0f)
        return fail("geometry too large for cell size " + Number(s.cellSize));
    // Rounds to the nearest cell: a footprint 0.1 wide with cells of 0.25 gives 0.4 + 0.5, cut to
    // 0, and is refused below.
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // A footprint with no area (only walls, say) gives an empty grid, which Recast would overrun.
    if (cfg.width < 1 || cfg.height < 1) return fail("no walkable area (the geometry covers no ground)");

    // False turns off Recast's logging and timers; failures are reported through the return
    // values.
    rcContext ctx(false);

    std::unique_ptr<rcHeightfield, decltype(&rcFreeHeightField)> solid(rcAllocHeightfield(), rcFreeHeightField);
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("could not create the heightfield");
    // Triangles start as unwalkable and the next call marks those within the slope limit. Steep
    // ones keep the null area but are still rasterized, so walls block the ground behind and below
    // them.
    std::vector<unsigned char> areas(ntris, RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, tris, ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, nverts, tris, areas.data(), ntris, *solid, cfg.walkableClimb))
        return fail("could not rasterize the triangles");
    // The order matters. This filter can make spans walkable again, such as a low kerb, so it has
    // to run before the two that take away ledges and places without headroom.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, decltype(&rcFreeCompactHeightfield)> chf(rcAllocCompactHeightfield(),
                                                                                   rcFreeCompactHeightfield);
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return fail("could not build the compact heightfield");
    // The later steps work on the compact form, so the solid voxels are freed early to lower the
    // peak memory use.
    solid.reset();
    // Pulls the walkable area back from walls and edges by the agent's radius, so a path can treat
    // the agent as a point.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
        return fail("could not erode the walkable area");
    // The regions are grown from the distance field, so it has to be built first. The 0 is the
    // border size: a single tile has no neighbours to overlap.
    if (!rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail("could not build the regions");

    std::unique_ptr<rcContourSet, decltype(&rcFreeContourSet)> cset(rcAllocContourSet(), rcFreeContourSet);
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return fail("could not build the contours");
    std::unique_ptr<rcPolyMesh, decltype(&rcFreePolyMesh)> pmesh(rcAllocPolyMesh(), rcFreePolyMesh);
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
        return fail("could not build the polygon mesh");
    std::unique_ptr<rcPolyMeshDetail, decltype(&rcFreePolyMeshDetail)> dmesh(rcAllocPolyMeshDetail(),
                                                                             rcFreePolyMeshDetail);
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return fail("could not build the detail mesh");
    // Every step can succeed and still leave nothing, for example when the filters or the erosion
    // removed all the ground.
    if (pmesh->npolys == 0) return fail("no walkable area (too steep, too low or too small)");

    // A polygon with no flags is skipped by the query filter, so this line decides what can be
    // walked on.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof(params));
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Detour takes the agent's sizes in world units, not the voxel counts held in cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.maxClimb;
    // Recast puts the surface on top of the voxel holding the ground, one cell height up; lower it
    // so figures stand on the ground they were placed on.
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.bmin[1] -= cfg.ch;
    params.bmax[1] -= cfg.ch;
    // The polygon vertices are cell counts from bmin and moved with the bounds above. The detail
    // vertices hold world heights, so each has to be lowered by the same amount.
    for (int i = 0; i < dmesh->nverts; ++i) dmesh->verts[i * 3 + 1] -= cfg.ch;
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    // The bounding-volume tree lets Detour's box queries skip most polygons instead of testing
    // each one.
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize))
        return fail("could not create the Detour mesh data");
    // Copied to a vector so the bytes can go both to FromData and to a cache file; Detour's own
    // block is then released with its own allocator.
    std::vector<unsigned char> out(data, data + dataSize);
    dtFree(data);
    return out;
}

std::unique_ptr<NavMesh> NavMesh::FromData(const std::vector<unsigned char>& bytes, std::string* error) {
    auto fail = [error](const std::string& message) {
        if (error) *error = "navigation mesh: " + message;
        return std::unique_ptr<NavMesh>();
    };
    // Detour links the polygons inside the data it is given, so it gets its own copy.
    const int dataSize = static_cast<int>(bytes.size());
    // Comes from Detour's allocator because Detour frees it later.
    auto* data = static_cast<unsigned char*>(dtAlloc(bytes.size(), DT_ALLOC_PERM));
    if (!data) return fail("out of memory");
    std::memcpy(data, bytes.data(), bytes.size());

    std::unique_ptr<NavMesh> nav(new NavMesh());
    nav->mesh_.reset(dtAllocNavMesh());
    if (!nav->mesh_) {
        dtFree(data);
        return fail("out of memory");
    }
    // With DT_TILE_FREE_DATA the mesh owns the block once init succeeds. Until then it belongs to
    // this function, which is why the returns up to this one free it and the later ones do not.
    if (dtStatusFailed(nav->mesh_->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return fail("could not init the Detour mesh");
    }
    nav->query_.reset(dtAllocNavMeshQuery());
    // The query keeps a plain pointer to the mesh, so the mesh has to be ready first and must
    // outlive the query.
    if (!nav->query_ || dtStatusFailed(nav->query_->init(nav->mesh_.get(), kMaxQueryNodes)))
        return fail("could not init the Detour query");
    nav->filter_.reset(new dtQueryFilter());
    nav->filter_->setIncludeFlags(kWalkFlag);
    nav->filter_->setExcludeFlags(0);
    // The grid is built for the default extents alone; Answer turns to it just for those.
    nav->grid_ = std::make_unique<detail::NearestPolyGrid>(*nav->mesh_, &kDefaultExtents.x);
    nav->straight_ = std::make_unique<detail::StraightPathQuery>(*nav->mesh_, *nav->query_);
    return nav;
}

// Looks the point up in the table and works it out through Answer on a miss. insideTried is a hint
// that is not part of the key: pass true just after FindInside has failed for this same point with
// the default extents, or the stored answer could differ from the one a plain call gives.
inline bool NavMesh::FindNearest(const glm::vec3& p, const glm::vec3& extents, dtPolyRef* ref, glm::vec3* nearest,
                                 bool* overPoly, bool* fromCell, bool insideTried) const {
    std::uint64_t key[3];
    NearestCache::KeyOf(p, extents, key);
    NearestCache::Entry& e = nearest_->entries[NearestCache::Slot(key)];
    // Another point in the same slot is simply overwritten, so the table needs no eviction.
    if (!NearestCache::Same(e, key)) Answer(p, extents, key, &e, insideTried);
    // Failures are remembered too, so a point far from the mesh is not searched for again while
    // its entry lasts. The outputs are left untouched in that case.
    if (!e.found) return false;
    *ref = e.ref;
    *nearest = e.nearest;
    *overPoly = e.over;
    if (fromCell) *fromCell = e.cell;
    return true;
}

// Works out one nearest-polygon answer and stores it in the entry. The grid is asked first when
// the extents are the default ones, and Detour's box query covers what the grid leaves open.
void NavMesh::Answer(const glm::vec3& p, const glm::vec3& extents, const std::uint64_t* key,
                     NearestEntry* e, bool insideTried) const {
    dtPolyRef found = 0;
    glm::vec3 point(0.0f);
    bool over = false, cell = false;
    bool ok, byGrid = false;
    // The grid's Find in its two steps, to know which one answered.
    if (extents == kDefaultExtents) {
        // A true result from a grid step means the question is settled, even when the settled
        // answer is that no polygon is near; found is then 0. The steps run from the cheapest case
        // outward and stop at the first that settles it.
        if (!insideTried && grid_->FindInside(*filter_, &p.x, &found, &point.x))
            byGrid = over = cell = true;
        else
            byGrid = grid_->FindBetween(*query_, *filter_, &p.x, &found, &point.x, &over) ||
                     grid_->FindOutside(*query_, *filter_, &p.x, &found, &point.x, &over);
    }
    if (byGrid) {
        ok = found != 0;
        // Clears whatever a grid step may have written, so an entry without a polygon holds a
        // plain zero point.
        if (!ok) point = glm::vec3(0.0f);
    } else {
        // Detour hands the polygons inside the box to this object, which keeps the nearest one
        // along with its point.
        detail::NearestPolyQuery query(*query_, &p.x);
        ok = !dtStatusFailed(query_->queryPolygons(&p.x, &extents.x, filter_.get(), &query)) && query.ref();
        if (ok) {
            found = query.ref();
            point = glm::vec3(query.nearest()[0], query.nearest()[1], query.nearest()[2]);
            over = query.overPoly();
        }
    }
    // All the fields are written, since the slot may still hold the answer for another point.
    std::memcpy(e->key, key, sizeof e->key);
    e->used = true;
    e->found = ok;
    e->over = ok && over;
    e->cell = ok && cell;
    e->ref = found;
    e->nearest = point;
}

bool NavMesh::ProjectPoint(glm::vec3 p, glm::vec3* out, glm::vec3 extents) const {
    // Keeps NaN and infinity out of the table and out of the grid and box searches.
    if (!Finite(p) || !Finite(extents)) return false;
    dtPolyRef ref = 0;
    glm::vec3 nearest;
    bool over;
    if (!FindNearest(p, extents, &ref, &nearest, &over)) return false;
    // With a null out the call just tells whether the mesh is within reach of the point.
    if (out) *out = nearest;
    return true;
}

inline bool NavMesh::PathBetween(dtPolyRef startRef, const glm::vec3& s, bool startOver, dtPolyRef endRef,
                                 const glm::vec3& e, bool endOver, std::vector<glm::vec3>* corners) const {
    // Both ends over one polygon (most re-paths of a figure running in the open): Detour's
    // findPath gives that polygon alone, and the straight path over it keeps both ends as they
    // are, the end dropped when it is the start's point. Detour's checks of the ends kept.
    if (startRef == endRef && startOver && endOver && straight_->usable()) {
        if (!Finite(s) || !Finite(e)) return false;
        // dtVequal allows a tiny distance, so two ends that differ by rounding also give a single
        // corner.
        const bool meet = dtVequal(&s.x, &e.x);
        corners->resize(meet ? 1 : 2);  // mostly the size it had: the last path was of this kind too
        (*corners)[0] = s;
        if (!meet) (*corners)[1] = e;
        return true;
    }
    return PathAcross(startRef, s, startOver, endRef, e, endOver, corners);
}

// The general case: findPath gives the chain of polygons from start to end, and the straight-path
// step pulls it into corners. Detour's own version steps in when the StraightPathQuery is not
// usable.
bool NavMesh::PathAcross(dtPolyRef startRef, const glm::vec3& s, bool startOver, dtPolyRef endRef,
                         const glm::vec3& e, bool endOver, std::vector<glm::vec3>* corners) const {
    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    // A partial or cut-off path still counts as success in Detour's status, so the end of the
    // chain need not be endRef.
    if (dtStatusFailed(query_->findPath(startRef, endRef, &s.x, &e.x, filter_.get(), polys, &npolys, kMaxPathPolys)) ||
        npolys == 0)
        return false;
    // A partial path (end unreachable) ends where findStraightPath clamps e to its last polygon.

    float points[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef refs[kMaxCorners];
    int n = 0;
    const dtStatus straight =
        straight_->usable()
            ? straight_->Find(&s.x, &e.x, polys, npolys, points, flags, refs, &n, kMaxCorners,
                              startOver && polys[0] == startRef, endOver && polys[npolys - 1] == endRef)
            : query_->findStraightPath(&s.x, &e.x, polys, npolys, points, flags, refs, &n, kMaxCorners);
    if (dtStatusFailed(straight) || n == 0) return false;
    // Cleared once a path is certain, so after a failure the caller still has the previous
    // corners.
    corners->clear();
    for (int i = 0; i < n; ++i) corners->emplace_back(points[i * 3], points[i * 3 + 1], points[i * 3 + 2]);
    return true;
}

bool NavMesh::FindPath(glm::vec3 start, glm::vec3 end, std::vector<glm::vec3>* corners) const {
    if (!Finite(start) || !Finite(end)) return false;
    const glm::vec3 ext = kDefaultExtents;
    dtPolyRef startRef = 0, endRef = 0;
    glm::vec3 s, e;
    bool startOver, endOver;
    // Both ends are snapped to the mesh, so the first corner is the start's nearest point and may
    // differ from start itself.
    if (!FindNearest(start, ext, &startRef, &s, &startOver) || !FindNearest(end, ext, &endRef, &e, &endOver))
        return false;
    return PathBetween(startRef, s, startOver, endRef, e, endOver, corners);
}

bool NavMesh::PathTo(glm::vec3 start, glm::vec3 dest, glm::vec3* projected, std::vector<glm::vec3>* corners) const {
    // A destination for this one call; the overload below keeps it between calls.
    Destination d;
    WorkOut(dest, &d);
    return PathFrom(start, d, projected, corners);
}

// Repeated calls with the same dest pay for the destination once: kept remembers the mesh and the
// exact bits it was worked out for, and either one changing redoes it.
bool NavMesh::PathTo(glm::vec3 start, glm::vec3 dest, glm::vec3* projected, std::vector<glm::vec3>* corners,
                     Destination* kept) const {
    std::uint32_t bits[3];
    // Bits are compared because NaN never equals itself as a float; this way an unusable dest is
    // also recognised and not worked out again.
    std::memcpy(bits, &dest.x, sizeof bits);
    if (kept->mesh_ != this || kept->bits_[0] != bits[0] || kept->bits_[1] != bits[1] || kept->bits_[2] != bits[2])
        WorkOut(dest, kept);
    return PathFrom(start, *kept, projected, corners);
}

// ProjectPoint(dest), and the projected point's own nearest polygon as FindPath's end.
void NavMesh::WorkOut(glm::vec3 dest, Destination* d) const {
    d->mesh_ = this;
    std::memcpy(d->bits_, &dest.x, sizeof d->bits_);
    // Set, along with the mesh and bits, before the early returns, so a destination that cannot be
    // reached is remembered as such.
    d->found_ = false;
    const glm::vec3 ext = kDefaultExtents;
    if (!Finite(dest)) return;
    dtPolyRef ref = 0;
    glm::vec3 onMesh;
    bool over = false, fromCell = false;
    if (!FindNearest(dest, ext, &ref, &onMesh, &over, &fromCell) || !Finite(onMesh)) return;
    // A cell answers every point in it within climb height of its triangle with its polygon and
    // the point at the triangle's height; onMesh is such a point (dest's x and z, that height),
    // so its own answer is itself over the same polygon.
    glm::vec3 e = onMesh;
    if (!fromCell && !FindNearest(onMesh, ext, &ref, &e, &over)) return;
    d->found_ = true;
    d->over_ = over;
    d->ref_ = ref;
    // Two points are kept: onMesh_ is reported to the caller as the projection, end_ is where the
    // path goes. They are equal when a grid cell answered, and may differ after the second lookup.
    d->onMesh_ = onMesh;
    d->end_ = e;
}

inline bool NavMesh::FindStart(const glm::vec3& start, dtPolyRef* ref, glm::vec3* nearest, bool* overPoly) const {
    // A hit here skips the hash and leaves the table's entries alone. On a miss the last argument
    // below tells Answer not to repeat this step.
    if (grid_->FindInside(*filter_, &start.x, ref, &nearest->x)) {
        *overPoly = true;
        return *ref != 0;  // as Answer takes it
    }
    return FindNearest(start, kDefaultExtents, ref, nearest, overPoly, nullptr, true);
}

// FindPath(start, the projected dest); every step a pure function of its inputs, so the order
// of the checks changes no answer.
bool NavMesh::PathFrom(glm::vec3 start, const Destination& d, glm::vec3* projected,
                       std::vector<glm::vec3>* corners) const {
    if (!d.found_ || !Finite(start)) return false;
    dtPolyRef startRef = 0;
    glm::vec3 s;
    bool startOver;
    if (!FindStart(start, &startRef, &s, &startOver)) return false;
    // corners and *projected change just when a path is found. projected must not be null, unlike
    // the out of ProjectPoint.
    if (!PathBetween(startRef, s, startOver, d.ref_, d.end_, d.over_, corners)) return false;
    *projected = d.onMesh_;
    return true;
}

// Corners (0,0,0), (3,0,0) and (3,0,4) give 3 + 4 = 7. Starting at 1 makes an empty list or a
// single corner give 0.
float NavMesh::PathLength(const std::vector<glm::vec3>& corners) {
    float total = 0.0f;
    for (size_t i = 1; i < corners.size(); ++i) total += glm::distance(corners[i - 1], corners[i]);
    return total;
}


// ---- built once per input ------------------------------------------------------------------

namespace {

// Bumped whenever the file layout or the build above changes what a given input makes.
constexpr std::uint32_t kCacheFormat = 1;
constexpr char kCacheMagic[8] = {'Q', 'N', 'A', 'V', 'M', 'E', 'S', 'H'};
// The number of meshes Shared keeps alive by itself; beyond it the least recently used one is let
// go.
constexpr std::size_t kKeptInMemory = 4;

// Copies raw memory in the machine's own byte order, so T must be a plain type without padding,
// whose stray bytes would make equal inputs look different.
template <class T>
void Append(std::vector<unsigned char>& out, const T* values, std::size_t count) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(values);
    out.insert(out.end(), bytes, bytes + count * sizeof(T));
}

// Everything the built mesh depends on, as bytes: equal keys make equal meshes.
std::vector<unsigned char> KeyOf(const std::vector<glm::vec3>& vertices, const std::vector<int>& indices,
                                 const NavMeshBuildSettings& s) {
    std::vector<unsigned char> key;
    // The counts mark where vertices end and indices begin; without them two inputs could give the
    // same bytes. Four vertices and six indices make 16 + 24 + 48 + 24 = 112 bytes. The Detour
    // version keeps data in another layout from being loaded.
    const std::uint32_t head[4] = {kCacheFormat, static_cast<std::uint32_t>(DT_NAVMESH_VERSION),
                                   static_cast<std::uint32_t>(vertices.size()), static_cast<std::uint32_t>(indices.size())};
    Append(key, head, 4);
    const float settings[6] = {s.cellSize, s.cellHeight, s.agentHeight, s.agentRadius, s.maxClimb, s.maxSlope};
    Append(key, settings, 6);
    if (!vertices.empty()) Append(key, &vertices[0].x, vertices.size() * 3);
    Append(key, indices.data(), indices.size());
    return key;
}

// h lets a hash be continued: hashing the data from the key's result equals hashing key and data
// laid end to end.
std::uint64_t Fnv1a(const unsigned char* p, std::size_t n, std::uint64_t h = 0xcbf29ce484222325ull) {
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

// Holds the full key and not its hash, so two inputs whose hashes collide cannot get each other's
// mesh.
struct Kept {
    std::vector<unsigned char> key;
    std::shared_ptr<const NavMesh> mesh;
};

// One table for the whole process, without a lock, so calls to Shared, SetCacheDirectory and
// ForgetShared must not overlap.
struct SharedMeshes {
    std::filesystem::path directory;
    std::vector<Kept> kept;  // most recent last
};

SharedMeshes& Meshes() {
    static SharedMeshes shared;
    return shared;
}

// File: magic, key size, data size (u64 each after the magic), key, data, FNV-1a of key and data.
std::filesystem::path CacheFile(const std::filesystem::path& dir, const std::vector<unsigned char>& key) {
    // Inputs with equal hashes share a file name; the key stored inside the file tells them apart.
    return dir / fmt::format("navmesh-{:016x}.bin", Fnv1a(key.data(), key.size()));
}

// The tile data stored for exactly this key, or empty (no file, another input, damaged).
std::vector<unsigned char> ReadCacheFile(const std::filesystem::path& file, const std::vector<unsigned char>& key) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    char magic[8];
    std::uint64_t sizes[2];
    // The sizes come from the file and are checked before anything is allocated with them. A
    // damaged data size can ask for at most 1 GiB, and zero is refused because an empty result
    // means nothing was stored.
    if (!in.read(magic, 8) || std::memcmp(magic, kCacheMagic, 8) != 0 ||
        !in.read(reinterpret_cast<char*>(sizes), sizeof sizes) || sizes[0] != key.size() || sizes[1] == 0 ||
        sizes[1] > (std::uint64_t{1} << 30))
        return {};
    std::vector<unsigned char> storedKey(key.size());
    if (!in.read(reinterpret_cast<char*>(storedKey.data()), static_cast<std::streamsize>(storedKey.size())) ||
        storedKey != key)
        return {};
    std::vector<unsigned char> data(static_cast<std::size_t>(sizes[1]));
    std::uint64_t sum = 0;
    // The peek refuses a file with bytes left after the sum, which the sizes alone would not
    // notice.
    if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size())) ||
        !in.read(reinterpret_cast<char*>(&sum), sizeof sum) || in.peek() != std::char_traits<char>::eof())
        return {};
    // Chained in the same order as in WriteCacheFile: the key first, then the data.
    if (sum != Fnv1a(data.data(), data.size(), Fnv1a(key.data(), key.size()))) return {};
    return data;
}

// Written beside and renamed over, so a reader never sees half a file. Failing to write only
// costs the next run a build.
void WriteCacheFile(const std::filesystem::path& file, const std::vector<unsigned char>& key,
                    const std::vector<unsigned char>& data) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path temp = file;
    // The process id gives each process its own temporary file when several write the same mesh at
    // once.
    temp += fmt::format(".{}.tmp", static_cast<long>(::getpid()));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return;
        const std::uint64_t sizes[2] = {key.size(), data.size()};
        const std::uint64_t sum = Fnv1a(data.data(), data.size(), Fnv1a(key.data(), key.size()));
        out.write(kCacheMagic, 8);
        out.write(reinterpret_cast<const char*>(sizes), sizeof sizes);
        out.write(reinterpret_cast<const char*>(key.data()), static_cast<std::streamsize>(key.size()));
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        out.write(reinterpret_cast<const char*>(&sum), sizeof sum);
        // A failed write leaves the stream in a failed state, so this one test covers all the
        // writes above.
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(temp, ec);
            return;
        }
    }
    // The block above has closed the file by now. Both names are in one directory, so the rename
    // stays within one file system and replaces an old file in a single step.
    std::filesystem::rename(temp, file, ec);
    if (ec) std::filesystem::remove(temp, ec);
}

}  // namespace

// Looks for the mesh in memory, then in the cache directory, and builds it last. Callers share one
// const mesh, which lives on for them after the table drops it.
std::shared_ptr<const NavMesh> NavMesh::Shared(const std::vector<glm::vec3>& vertices,
                                               const std::vector<int>& triangleIndices,
                                               const NavMeshBuildSettings& settings, std::string* error) {
    if (std::string bad = CheckInput(vertices, triangleIndices, settings); !bad.empty()) {
        if (error) *error = "navigation mesh: " + bad;
        return nullptr;
    }
    SharedMeshes& shared = Meshes();
    std::vector<unsigned char> key = KeyOf(vertices, triangleIndices, settings);
    for (auto it = shared.kept.begin(); it != shared.kept.end(); ++it) {
        if (it->key != key) continue;
        std::shared_ptr<const NavMesh> mesh = it->mesh;
        // Moves the hit to the back as the most recent: with A, B, C, D a hit on B leaves A, C, D,
        // B. The mesh is copied out first because the rotation puts another entry at it.
        std::rotate(it, it + 1, shared.kept.end());
        return mesh;
    }

    std::unique_ptr<NavMesh> made;
    const std::filesystem::path file = shared.directory.empty() ? std::filesystem::path() : CacheFile(shared.directory, key);
    if (!file.empty()) {
        const std::vector<unsigned char> stored = ReadCacheFile(file, key);
        // A stored mesh that does not load is no failure for the caller, so no error is passed and
        // the build below takes over.
        if (!stored.empty()) made = FromData(stored, nullptr);
    }
    if (!made) {
        const std::vector<unsigned char> data = BuildData(vertices, triangleIndices, settings, error);
        if (data.empty()) return nullptr;
        made = FromData(data, error);
        if (!made) return nullptr;
        // Written after FromData has accepted the bytes, so data that Detour refuses does not
        // reach the cache.
        if (!file.empty()) WriteCacheFile(file, key, data);
    }
    std::shared_ptr<const NavMesh> mesh(std::move(made));
    // The front is the least recently used entry, so a fifth input drops the one unused for
    // longest.
    if (shared.kept.size() >= kKeptInMemory) shared.kept.erase(shared.kept.begin());
    shared.kept.push_back({std::move(key), mesh});
    return mesh;
}

// Applies to later Shared calls and leaves the meshes in memory alone. An empty path turns the
// cache files off.
void NavMesh::SetCacheDirectory(std::filesystem::path directory) { Meshes().directory = std::move(directory); }

// Drops the table's references and no files, so with a directory set the next Shared call can
// still read from disk.
void NavMesh::ForgetShared() { Meshes().kept.clear(); }

}  // namespace engine
