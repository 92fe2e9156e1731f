#pragma once
// Engine-internal (Detour side).
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <vector>


namespace engine::detail {

class NearestPolyQuery;

// The nearest polygon to a point for one fixed box size, as queryPolygons with a NearestPolyQuery
// finds it, without walking the tile's tree. Detour hands the callback every tree leaf whose
// quantized bounds overlap the quantized box, in leaf order; the grid keeps, per cell, the leaves
// any box centred in the cell could overlap, and the same quantized test then picks the same
// leaves in the same order. Only a polygon the point lies within (by its bounds) can be at
// distance 0, and the first at 0 is the answer, so only those are measured until one is at 0;
// when none is, every candidate is measured, as Detour would.
class NearestPolyGrid {
public:
    // Covers the mesh's only tile; a mesh of several tiles or without a tree gets an empty grid.
    NearestPolyGrid(const dtNavMesh& mesh, const float* halfExtents);

    // False when the grid cannot answer for this point (off the grid, not finite): ask Detour.
    // Else *ref is the polygon (0: none) and nearest its nearest point, bit for bit Detour's;
    // *overPoly as closestPointOnPoly says it for that polygon. FindInside first, then FindBetween,
    // then FindOutside.
    bool Find(const dtNavMeshQuery& query, const dtQueryFilter& filter, const float* center, dtPolyRef* ref,
              float* nearest, bool* overPoly) const;
    // Find's answer for a point whose small cell lies across two polygons (and off every other
    // by a margin, their leaves and the tile in the box for every point of it that can be at
    // distance 0): the first of the two in tree order at distance 0, measured as FindOutside
    // measures. False, touching nothing, when neither is at 0 or the cell is of another kind.
    bool FindBetween(const dtNavMeshQuery& query, const dtQueryFilter& filter, const float* center, dtPolyRef* ref,
                     float* nearest, bool* overPoly) const;
    // Find for a point FindInside and FindBetween have no answer for (its answer for any other point).
    bool FindOutside(const dtNavMeshQuery& query, const dtQueryFilter& filter, const float* center, dtPolyRef* ref,
                     float* nearest, bool* overPoly) const;

    // Find's answer for a point over the inside of a polygon, without measuring: the small cell the
    // point falls in is worked out once, on first use, to the one polygon every point of it is
    // inside by a margin, with every other polygon outside it by a margin, and to the run of that
    // polygon's detail triangles Detour's height test can pass in the cell: from the first whose
    // bounds meet the cell and which is not outside it by a margin, to the first holding the whole
    // cell by a margin (or the last meeting it). The point's height is from the first of the run
    // that holds it, as Detour takes it. Then that polygon is the only one at distance 0 for a
    // point within climb height of its triangles, and the nearest point is the point at that
    // height (over the polygon). A point higher up gets the same answer when every
    // other polygon the box can reach from the cell lies lower than the triangle by more than
    // climb height. False, touching nothing, when the cell holds no such polygon, the filter
    // refuses it or the point is neither within climb height nor clear above.
    bool FindInside(const dtQueryFilter& filter, const float* center, dtPolyRef* ref, float* nearest) const {
        return tile_ && dtVisfinite(center) && Inside(filter, center, ref, nearest);
    }

    bool empty() const { return cells_.empty(); }

private:
    static constexpr int kMaxCandidates = 128;
    // A polygon's edges as lines: how far a point is inside edge e is nx * x + nz * z + c.
    struct EdgeLines {
        std::vector<double> lines;  // nx, nz, c per edge
        bool usable = false;        // some area, no edge of length 0
        bool convex = false;
    };
    struct Square {  // a cell's corners
        double x[4], z[4];
    };
    static EdgeLines LinesOf(const float* verts, int n);
    // Every corner at least the margin inside every edge (inside the polygon, convex or not).
    static bool SquareInside(const EdgeLines& e, const Square& s);
    // Every corner at least the margin outside one edge of a convex polygon; false for any other.
    static bool SquareOutside(const EdgeLines& e, const Square& s);
    bool Inside(const dtQueryFilter& filter, const float* center, dtPolyRef* ref, float* nearest) const;
    // The small cell a point falls in, worked out if it was not yet; kNoPolygon off the grid.
    std::uint64_t CellAt(const float* center) const;
    // What a cell of interior_ holds: kNoPolygon, or (triangles after the first) << 32 |
    // (polygon + 1) << 16 | first detail triangle, and kClearAbove; or kTwoPolygons and the two.
    std::uint64_t WorkOutCell(std::size_t cell) const;
    // Detour's closestPointOnPoly by the same steps; a point over a polygon finds its height
    // testing only the detail triangles whose bounds can hold it.
    float Measure(const NearestPolyQuery& rule, int poly, dtPolyRef ref, const float* center,
                  float* closest, bool* overPoly) const;
    const dtNavMesh& mesh_;
    const dtMeshTile* tile_ = nullptr;
    float extents_[3] = {0, 0, 0};
    float tileOrigin_[2] = {0, 0}, tileSize_[2] = {1, 1};  // the mesh's tile layout, x and z
    float origin_[2] = {0, 0};  // grid corner, x and z
    float cellSize_ = 1.0f;
    int columns_ = 0, rows_ = 0;
    std::vector<std::uint32_t> cells_;   // leaves of cell c: leaves_[cells_[c] .. cells_[c + 1])
    std::vector<std::uint32_t> leaves_;  // tree node indices, in tree order
    std::vector<float> polyBounds_;      // per polygon: min x, min z, max x, max z (with detail vertices)
    std::vector<float> polyVerts_;       // per polygon: its vertices, DT_VERTS_PER_POLYGON places
    std::vector<float> triBounds_;       // per detail triangle: min x, min z, max x, max z, widened
    std::vector<float> triVerts_;        // per detail triangle: its three vertices
    std::vector<EdgeLines> polyLines_;   // per polygon and per detail triangle: its edges, for interior_
    std::vector<EdgeLines> triLines_;
    std::vector<float> polyTop_;         // per polygon: its highest vertex, detail ones too
    std::vector<int> polyLeaf_;          // per polygon: its leaf in the tile's tree, -1 for none
    dtPolyRef base_ = 0;                 // the tile's polygon ref base
    float fineOrigin_[2] = {0, 0};       // interior_ corner, x and z
    float fineCell_ = 1.0f, fineScale_ = 1.0f;  // its cell size and 1 / size
    int fineColumns_ = 0, fineRows_ = 0;
    mutable std::vector<std::uint64_t> interior_;  // per small cell, worked out on first use (0: not yet)
};

}  // namespace engine::detail
