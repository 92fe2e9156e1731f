#include "engine/navigation/detail/NearestPolyGrid.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/navigation/detail/NearestPolyQuery.h"

namespace engine::detail {

namespace {

// Widening of each cell's box range: covers rounding in the cell a point falls in.
constexpr float kCellSlack = 0.1f;
// A point this far outside a polygon's bounds is neither over it nor on its edge, so it is not
// at distance 0 from it (float error in Detour's closest point is far below this).
constexpr float kNearSlack = 0.01f;
constexpr int kMaxCells = 1 << 18;
// A point this far outside a detail triangle's bounds (plus a thousandth of its size) is outside
// it for Detour's height test, whatever its rounding.
constexpr float kTriangleSlack = 0.01f;

// Interior cells: small enough that most of a polygon's inside is covered by whole cells, large
// enough that few are worked out (0.25 m cells cost more to work out than they saved).
constexpr float kFineCell = 0.5f;
// A point this far inside or outside a polygon's or a triangle's edges is so for every float test
// Detour makes (their rounding is far below this).
constexpr double kInsideMargin = 0.01;
// The cell a point's float coordinates fall in holds the point to within this.
constexpr float kCellWiden = 0.005f;
constexpr std::uint64_t kNotWorkedOut = 0, kNoPolygon = ~std::uint64_t{0};
// The most detail triangles a cell's run holds after its first.
constexpr int kMaxMoreTriangles = 15;
// Cell flag: the cell lies across two polygons (low 16 bits the first in tree order, plus one,
// the next 16 the second), off every other by a margin. kNoPolygon has it too.
constexpr std::uint64_t kTwoPolygons = std::uint64_t{1} << 62;
// Cell flag: every other polygon Detour's box can reach from the cell has its top more than
// climb height (and a margin) below the triangle's lowest corner.
constexpr std::uint32_t kClearAbove = 0x8000;
// A point higher than this keeps too few bits for the margin above.
constexpr float kHighest = 1000.0f;

// Bounds (min x, min z, max x, max z) widened by the slack meet the box [x0, x1] x [z0, z1].
bool BoundsMeet(const float* b, float slack, float x0, float x1, float z0, float z1) {
    return !(b[0] - slack > x1 || b[2] + slack < x0 || b[1] - slack > z1 || b[3] + slack < z0);
}

}  // namespace

NearestPolyGrid::EdgeLines NearestPolyGrid::LinesOf(const float* verts, int n) {
    EdgeLines out;
    double area = 0.0;
    for (int i = 0, j = n - 1; i < n; j = i++)
        area += static_cast<double>(verts[j * 3]) * verts[i * 3 + 2] - static_cast<double>(verts[i * 3]) * verts[j * 3 + 2];
    if (!(std::fabs(area) > 1e-6)) return out;
    const double turn = area > 0.0 ? 1.0 : -1.0;
    out.usable = true;
    out.convex = true;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const float* a = &verts[j * 3];
        const float* b = &verts[i * 3];
        const float* c = &verts[((i + 1) % n) * 3];
        const double ex = static_cast<double>(b[0]) - a[0], ez = static_cast<double>(b[2]) - a[2];
        const double len = std::sqrt(ex * ex + ez * ez);
        if (!(len > 0.0)) {
            out.usable = false;
            return out;
        }
        const double nx = -turn * ez / len, nz = turn * ex / len;
        out.lines.insert(out.lines.end(), {nx, nz, -(nx * a[0] + nz * a[2])});
        const double cross = ex * (static_cast<double>(c[2]) - b[2]) - ez * (static_cast<double>(c[0]) - b[0]);
        if (cross * turn < 0.0) out.convex = false;
    }
    return out;
}

// Every corner at least the margin inside every edge (inside the polygon, convex or not).
bool NearestPolyGrid::SquareInside(const EdgeLines& e, const Square& s) {
    if (!e.usable) return false;
    for (std::size_t i = 0; i < e.lines.size(); i += 3)
        for (int k = 0; k < 4; ++k)
            if (!(e.lines[i] * s.x[k] + e.lines[i + 1] * s.z[k] + e.lines[i + 2] >= kInsideMargin)) return false;
    return true;
}

// Every corner at least the margin outside one edge of a convex polygon; false for any other.
bool NearestPolyGrid::SquareOutside(const EdgeLines& e, const Square& s) {
    if (!e.usable || !e.convex) return false;
    for (std::size_t i = 0; i < e.lines.size(); i += 3) {
        bool beyond = true;
        for (int k = 0; k < 4 && beyond; ++k)
            beyond = e.lines[i] * s.x[k] + e.lines[i + 1] * s.z[k] + e.lines[i + 2] <= -kInsideMargin;
        if (beyond) return true;
    }
    return false;
}

NearestPolyGrid::NearestPolyGrid(const dtNavMesh& mesh, const float* halfExtents) : mesh_(mesh) {
    const dtMeshTile* only = nullptr;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* t = mesh.getTile(i);
        if (!t || !t->header) continue;
        if (only) return;
        only = t;
    }
    if (!only || !only->bvTree || only->header->bvNodeCount <= 0) return;
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(halfExtents[i]) || !(halfExtents[i] > 0.0f)) return;
    const dtMeshHeader& h = *only->header;
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(h.bmin[i]) || !std::isfinite(h.bmax[i]) || h.bmax[i] < h.bmin[i]) return;
    if (!(h.bvQuantFactor > 0.0f) || !std::isfinite(h.bvQuantFactor)) return;
    std::memcpy(extents_, halfExtents, sizeof extents_);
    const dtNavMeshParams& params = *mesh.getParams();
    tileOrigin_[0] = params.orig[0];
    tileOrigin_[1] = params.orig[2];
    tileSize_[0] = params.tileWidth;
    tileSize_[1] = params.tileHeight;

    polyBounds_.assign(static_cast<std::size_t>(h.polyCount) * 4, 0.0f);
    for (int i = 0; i < h.polyCount; ++i) {
        const dtPoly& poly = only->polys[i];
        float* b = &polyBounds_[static_cast<std::size_t>(i) * 4];
        b[0] = b[1] = INFINITY;
        b[2] = b[3] = -INFINITY;
        auto grow = [b](const float* v) {
            b[0] = std::min(b[0], v[0]);
            b[1] = std::min(b[1], v[2]);
            b[2] = std::max(b[2], v[0]);
            b[3] = std::max(b[3], v[2]);
        };
        for (int k = 0; k < poly.vertCount; ++k) grow(&only->verts[poly.verts[k] * 3]);
        if (i < h.detailMeshCount) {
            const dtPolyDetail& pd = only->detailMeshes[i];
            for (int k = 0; k < pd.vertCount; ++k) grow(&only->detailVerts[(pd.vertBase + k) * 3]);
        }
    }

    polyVerts_.assign(static_cast<std::size_t>(h.polyCount) * DT_VERTS_PER_POLYGON * 3, 0.0f);
    for (int i = 0; i < h.polyCount; ++i) {
        const dtPoly& poly = only->polys[i];
        for (int k = 0; k < poly.vertCount; ++k)
            dtVcopy(&polyVerts_[(static_cast<std::size_t>(i) * DT_VERTS_PER_POLYGON + k) * 3],
                    &only->verts[poly.verts[k] * 3]);
    }
    triVerts_.assign(static_cast<std::size_t>(h.detailTriCount) * 9, 0.0f);
    for (int i = 0; i < h.detailMeshCount && i < h.polyCount; ++i) {
        const dtPoly& poly = only->polys[i];
        const dtPolyDetail& pd = only->detailMeshes[i];
        for (int j = 0; j < pd.triCount; ++j) {
            const unsigned char* t = &only->detailTris[(pd.triBase + j) * 4];
            for (int k = 0; k < 3; ++k)
                dtVcopy(&triVerts_[(static_cast<std::size_t>(pd.triBase + j) * 3 + k) * 3],
                        t[k] < poly.vertCount ? &only->verts[poly.verts[t[k]] * 3]
                                              : &only->detailVerts[(pd.vertBase + (t[k] - poly.vertCount)) * 3]);
        }
    }
    triBounds_.assign(static_cast<std::size_t>(h.detailTriCount) * 4, 0.0f);
    for (int j = 0; j < h.detailTriCount; ++j) {
        float* b = &triBounds_[static_cast<std::size_t>(j) * 4];
        b[0] = b[1] = INFINITY;
        b[2] = b[3] = -INFINITY;
        for (int k = 0; k < 3; ++k) {
            const float* v = &triVerts_[(static_cast<std::size_t>(j) * 3 + k) * 3];
            b[0] = std::min(b[0], v[0]);
            b[1] = std::min(b[1], v[2]);
            b[2] = std::max(b[2], v[0]);
            b[3] = std::max(b[3], v[2]);
        }
        const float slack = kTriangleSlack + 0.001f * std::max(b[2] - b[0], b[3] - b[1]);
        b[0] -= slack, b[1] -= slack, b[2] += slack, b[3] += slack;
    }
    polyTop_.assign(h.polyCount, -INFINITY);
    for (int i = 0; i < h.polyCount; ++i) {
        const dtPoly& poly = only->polys[i];
        for (int k = 0; k < poly.vertCount; ++k) polyTop_[i] = std::max(polyTop_[i], only->verts[poly.verts[k] * 3 + 1]);
        if (i < h.detailMeshCount) {
            const dtPolyDetail& pd = only->detailMeshes[i];
            for (int k = 0; k < pd.vertCount; ++k)
                polyTop_[i] = std::max(polyTop_[i], only->detailVerts[(pd.vertBase + k) * 3 + 1]);
        }
    }
    polyLeaf_.assign(h.polyCount, -1);
    for (int n = 0; n < h.bvNodeCount; ++n)
        if (only->bvTree[n].i >= 0 && only->bvTree[n].i < h.polyCount) polyLeaf_[only->bvTree[n].i] = n;
    base_ = mesh.getPolyRefBase(only);
    polyLines_.clear();
    for (int i = 0; i < h.polyCount; ++i)
        polyLines_.push_back(LinesOf(&polyVerts_[static_cast<std::size_t>(i) * DT_VERTS_PER_POLYGON * 3], only->polys[i].vertCount));
    triLines_.clear();
    for (int j = 0; j < h.detailTriCount; ++j) triLines_.push_back(LinesOf(&triVerts_[static_cast<std::size_t>(j) * 9], 3));

    // Cells hold box centres from one box half-size before the tile to one after it.
    cellSize_ = std::max(0.5f, std::min(extents_[0], extents_[2]) * 0.5f);
    const float spanX = h.bmax[0] - h.bmin[0] + 2.0f * extents_[0];
    const float spanZ = h.bmax[2] - h.bmin[2] + 2.0f * extents_[2];
    while (std::ceil(spanX / cellSize_) * std::ceil(spanZ / cellSize_) > kMaxCells) cellSize_ *= 2.0f;
    origin_[0] = h.bmin[0] - extents_[0];
    origin_[1] = h.bmin[2] - extents_[2];
    columns_ = std::max(1, static_cast<int>(std::ceil(spanX / cellSize_)));
    rows_ = std::max(1, static_cast<int>(std::ceil(spanZ / cellSize_)));

    const float qfac = h.bvQuantFactor;
    // Quantized range (x or z) that boxes centred in [lo, hi] can reach, widened for rounding.
    auto reach = [&](float lo, float hi, int axis, int* qlo, int* qhi) {
        const float ext = extents_[axis];
        const float a = dtClamp(lo - ext - kCellSlack, h.bmin[axis], h.bmax[axis]) - h.bmin[axis];
        const float b = dtClamp(hi + ext + kCellSlack, h.bmin[axis], h.bmax[axis]) - h.bmin[axis];
        *qlo = static_cast<int>(std::floor(qfac * a)) - 2;
        *qhi = static_cast<int>(std::ceil(qfac * b)) + 2;
    };
    // Columns (or rows) whose boxes can reach the quantized range [bmin, bmax] of a leaf.
    auto span = [&](int bmin, int bmax, int axis, int count, int* first, int* last) {
        const float ext = extents_[axis] + kCellSlack + 3.0f / qfac;
        const float w0 = h.bmin[axis] + static_cast<float>(bmin) / qfac - ext;
        const float w1 = h.bmin[axis] + static_cast<float>(bmax) / qfac + ext;
        const float o = origin_[axis == 0 ? 0 : 1];
        *first = std::clamp(static_cast<int>(std::floor((w0 - o) / cellSize_)) - 1, 0, count - 1);
        *last = std::clamp(static_cast<int>(std::floor((w1 - o) / cellSize_)) + 1, 0, count - 1);
    };
    std::vector<int> colLo(columns_), colHi(columns_), rowLo(rows_), rowHi(rows_);
    for (int c = 0; c < columns_; ++c)
        reach(origin_[0] + c * cellSize_, origin_[0] + (c + 1) * cellSize_, 0, &colLo[c], &colHi[c]);
    for (int r = 0; r < rows_; ++r)
        reach(origin_[1] + r * cellSize_, origin_[1] + (r + 1) * cellSize_, 2, &rowLo[r], &rowHi[r]);

    // Two passes, leaves in tree order: count per cell, then fill.
    std::vector<std::uint32_t> count(static_cast<std::size_t>(columns_) * rows_ + 1, 0);
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::uint32_t> fill;
        if (pass == 1) {
            cells_.assign(count.size(), 0);
            for (std::size_t c = 0; c + 1 < count.size(); ++c) cells_[c + 1] = cells_[c] + count[c];
            leaves_.assign(cells_.back(), 0);
            fill.assign(cells_.begin(), cells_.end() - 1);
        }
        for (int n = 0; n < h.bvNodeCount; ++n) {
            const dtBVNode& node = only->bvTree[n];
            if (node.i < 0) continue;
            int c0, c1, r0, r1;
            span(node.bmin[0], node.bmax[0], 0, columns_, &c0, &c1);
            span(node.bmin[2], node.bmax[2], 2, rows_, &r0, &r1);
            for (int r = r0; r <= r1; ++r) {
                if (rowLo[r] > node.bmax[2] || rowHi[r] < node.bmin[2]) continue;
                for (int c = c0; c <= c1; ++c) {
                    if (colLo[c] > node.bmax[0] || colHi[c] < node.bmin[0]) continue;
                    const std::size_t cell = static_cast<std::size_t>(r) * columns_ + c;
                    if (pass == 0)
                        ++count[cell];
                    else
                        leaves_[fill[cell]++] = static_cast<std::uint32_t>(n);
                }
            }
        }
    }
    tile_ = only;

    // Interior cells over the tile, worked out as points come.
    if (h.polyCount < 0xffff && h.detailTriCount < static_cast<int>(kClearAbove)) {
        fineCell_ = kFineCell;
        while (std::ceil((h.bmax[0] - h.bmin[0]) / fineCell_) * std::ceil((h.bmax[2] - h.bmin[2]) / fineCell_) > kMaxCells)
            fineCell_ *= 2.0f;
        fineScale_ = 1.0f / fineCell_;
        fineOrigin_[0] = h.bmin[0];
        fineOrigin_[1] = h.bmin[2];
        fineColumns_ = std::max(1, static_cast<int>(std::ceil((h.bmax[0] - h.bmin[0]) / fineCell_)));
        fineRows_ = std::max(1, static_cast<int>(std::ceil((h.bmax[2] - h.bmin[2]) / fineCell_)));
        interior_.assign(static_cast<std::size_t>(fineColumns_) * fineRows_, kNotWorkedOut);
    }
}

std::uint64_t NearestPolyGrid::WorkOutCell(std::size_t cell) const {
    const dtMeshHeader& h = *tile_->header;
    const int cx = static_cast<int>(cell % static_cast<std::size_t>(fineColumns_));
    const int cz = static_cast<int>(cell / static_cast<std::size_t>(fineColumns_));
    const float x0 = fineOrigin_[0] + static_cast<float>(cx) * fineCell_ - kCellWiden;
    const float x1 = fineOrigin_[0] + static_cast<float>(cx + 1) * fineCell_ + kCellWiden;
    const float z0 = fineOrigin_[1] + static_cast<float>(cz) * fineCell_ - kCellWiden;
    const float z1 = fineOrigin_[1] + static_cast<float>(cz + 1) * fineCell_ + kCellWiden;
    const Square square{{x0, x1, x1, x0}, {z0, z0, z1, z1}};
    const float* tbmin = h.bmin;
    const float* tbmax = h.bmax;
    const float qfac = h.bvQuantFactor;
    auto qmin = [&](float c, int axis) {
        const float lo = c - extents_[axis];
        return static_cast<int>(static_cast<unsigned short>(qfac * (dtClamp(lo, tbmin[axis], tbmax[axis]) - tbmin[axis])) & 0xfffe);
    };
    auto qmax = [&](float c, int axis) {
        const float hi = c + extents_[axis];
        return static_cast<int>(static_cast<unsigned short>(qfac * (dtClamp(hi, tbmin[axis], tbmax[axis]) - tbmin[axis]) + 1) | 1);
    };
    // Detour's query box holds a polygon's leaf for every point of the cell between the heights
    // (plus a margin for the height's rounding). Each bound below only grows with the point, so
    // the cell's extremes decide.
    auto leafReached = [&](int poly, float yLo, float yHi) {
        const dtBVNode& leaf = tile_->bvTree[polyLeaf_[poly]];
        const float lo[3] = {x0, yLo, z0}, hi[3] = {x1, yHi, z1};
        for (int axis = 0; axis < 3; ++axis)
            if (qmin(hi[axis], axis) > leaf.bmax[axis] || qmax(lo[axis], axis) < leaf.bmin[axis]) return false;
        return true;
    };
    auto tileMin = [&](float c, int axis) {
        const float lo = c - extents_[axis];
        return static_cast<int>(std::floor((lo - tileOrigin_[axis == 0 ? 0 : 1]) / tileSize_[axis == 0 ? 0 : 1]));
    };
    auto tileMax = [&](float c, int axis) {
        const float hi = c + extents_[axis];
        return static_cast<int>(std::floor((hi - tileOrigin_[axis == 0 ? 0 : 1]) / tileSize_[axis == 0 ? 0 : 1]));
    };
    const bool tileReached = !(tileMin(x1, 0) > h.x || tileMax(x0, 0) < h.x || tileMin(z1, 2) > h.y || tileMax(z0, 2) < h.y);

    // The one polygon the cell is inside of; any other must be off it by a margin, or too far
    // for its bounds to hold a point of it. Or, with none inside, the two it lies across.
    int inside = -1;
    int across[2] = {-1, -1};
    int acrossCount = 0;
    for (int i = 0; i < h.polyCount; ++i) {
        const dtPoly& poly = tile_->polys[i];
        if (!BoundsMeet(&polyBounds_[static_cast<std::size_t>(i) * 4], kNearSlack, x0, x1, z0, z1)) continue;
        const bool usable = i < h.detailMeshCount && poly.getType() == DT_POLYTYPE_GROUND && polyLeaf_[i] >= 0;
        if (usable && inside < 0 && SquareInside(polyLines_[i], square)) {
            inside = i;
            continue;
        }
        if (SquareOutside(polyLines_[i], square)) continue;
        if (!usable || acrossCount == 2) return kNoPolygon;
        across[acrossCount++] = i;
    }
    if (inside >= 0 && acrossCount > 0) return kNoPolygon;
    if (inside < 0) {
        if (acrossCount != 2 || !tileReached) return kNoPolygon;
        // A point at distance 0 from one of them is over it within climb height, or on its edge:
        // between the two polygons' lowest and highest corners, climb height and a margin.
        float low = INFINITY, high = -INFINITY;
        for (int k = 0; k < 2; ++k) {
            const int i = across[k];
            const dtPoly& poly = tile_->polys[i];
            for (int v = 0; v < poly.vertCount; ++v) low = std::min(low, tile_->verts[poly.verts[v] * 3 + 1]);
            const dtPolyDetail& pd = tile_->detailMeshes[i];
            for (int v = 0; v < pd.vertCount; ++v) low = std::min(low, tile_->detailVerts[(pd.vertBase + v) * 3 + 1]);
            high = std::max(high, polyTop_[i]);
        }
        const float yLo = low - h.walkableClimb - 0.01f, yHi = high + h.walkableClimb + 0.01f;
        if (!leafReached(across[0], yLo, yHi) || !leafReached(across[1], yLo, yHi)) return kNoPolygon;
        if (polyLeaf_[across[0]] > polyLeaf_[across[1]]) std::swap(across[0], across[1]);
        return kTwoPolygons | (static_cast<std::uint64_t>(across[1]) + 1) << 16 | (static_cast<std::uint64_t>(across[0]) + 1);
    }

    // The detail triangles the height can come from: Detour takes the first whose test passes.
    // Those whose bounds cannot hold a point of the cell, or which are outside it by a margin,
    // fail for every point; after one holding the whole cell none is asked.
    const dtPolyDetail& pd = tile_->detailMeshes[inside];
    int first = -1, last = -1;
    for (int j = static_cast<int>(pd.triBase); j < static_cast<int>(pd.triBase) + pd.triCount; ++j) {
        if (!BoundsMeet(&triBounds_[static_cast<std::size_t>(j) * 4], 0.0f, x0, x1, z0, z1)) continue;
        const bool holds = SquareInside(triLines_[j], square);
        if (!holds && SquareOutside(triLines_[j], square)) continue;
        if (first < 0) first = j;
        last = j;
        if (holds) break;
    }
    if (first < 0 || last - first > kMaxMoreTriangles) return kNoPolygon;

    // The box holds the polygon's leaf and the tile for every point within climb height of the
    // triangles.
    float triLow = INFINITY, triHigh = -INFINITY;
    for (int j = first; j <= last; ++j) {
        const float* v = &triVerts_[static_cast<std::size_t>(j) * 9];
        triLow = std::min({triLow, v[1], v[4], v[7]});
        triHigh = std::max({triHigh, v[1], v[4], v[7]});
    }
    if (!leafReached(inside, triLow - h.walkableClimb - 0.01f, triHigh + h.walkableClimb + 0.01f) || !tileReached)
        return kNoPolygon;

    // Over the polygon and higher than climb height, its distance is the height above climb
    // height, squared; any other polygon is off the point (or not in the box), so its distance
    // is at least its height below the point, squared. When all of those are far enough below,
    // the polygon is the strictly nearest whatever the height.
    const float lowest = triLow + h.walkableClimb - 0.01f;
    // Reached from some point of the cell: the widest the box gets.
    const int reachX0 = qmin(x0, 0), reachX1 = qmax(x1, 0), reachZ0 = qmin(z0, 2), reachZ1 = qmax(z1, 2);
    bool clear = true;
    for (int i = 0; i < h.polyCount && clear; ++i) {
        if (i == inside || polyLeaf_[i] < 0) continue;
        const dtBVNode& other = tile_->bvTree[polyLeaf_[i]];
        const bool reached = reachX0 <= other.bmax[0] && reachX1 >= other.bmin[0] && reachZ0 <= other.bmax[2] &&
                             reachZ1 >= other.bmin[2];
        clear = !reached || polyTop_[i] < lowest;
    }
    return static_cast<std::uint64_t>(last - first) << 32 | (static_cast<std::uint32_t>(inside) + 1) << 16 |
           static_cast<std::uint32_t>(first) | (clear ? kClearAbove : 0);
}

inline std::uint64_t NearestPolyGrid::CellAt(const float* center) const {
    if (interior_.empty()) return kNoPolygon;
    const float fx = (center[0] - fineOrigin_[0]) * fineScale_;
    const float fz = (center[2] - fineOrigin_[1]) * fineScale_;
    if (!(fx >= 0.0f && fx < static_cast<float>(fineColumns_) && fz >= 0.0f && fz < static_cast<float>(fineRows_)))
        return kNoPolygon;
    const std::size_t cell = static_cast<std::size_t>(fz) * fineColumns_ + static_cast<std::size_t>(fx);
    const std::uint64_t e = interior_[cell];
    return e != kNotWorkedOut ? e : (interior_[cell] = WorkOutCell(cell));
}

bool NearestPolyGrid::Inside(const dtQueryFilter& filter, const float* center, dtPolyRef* ref, float* nearest) const {
    const std::uint64_t e = CellAt(center);
    if (e & kTwoPolygons) return false;  // kNoPolygon too
    const int poly = static_cast<int>((e >> 16) & 0xffff) - 1;
    const dtPoly& p = tile_->polys[poly];
    if ((p.flags & filter.getIncludeFlags()) == 0 || (p.flags & filter.getExcludeFlags()) != 0) return false;
    const std::size_t first = static_cast<std::size_t>(e & (kClearAbove - 1));
    const std::size_t more = static_cast<std::size_t>(e >> 32);
    float height;
    if (more == 0) {
        const float* v = &triVerts_[first * 9];
        if (!dtClosestHeightPointTriangle(center, v, v + 3, v + 6, height)) return false;
    } else {
        // Measure's steps over the run: a point outside a triangle's bounds fails its test.
        std::size_t j = first;
        for (; j <= first + more; ++j) {
            const float* b = &triBounds_[j * 4];
            if (center[0] < b[0] || center[0] > b[2] || center[2] < b[1] || center[2] > b[3]) continue;
            const float* v = &triVerts_[j * 9];
            if (dtClosestHeightPointTriangle(center, v, v + 3, v + 6, height)) break;
        }
        if (j > first + more) return false;  // on no triangle of it: an edge, Detour's own way
    }
    // NearestPolyQuery's distance for a point over the polygon: 0 within climb height.
    const float d = std::fabs(center[1] - height) - tile_->header->walkableClimb;
    if (d > 0) {
        if (!(e & kClearAbove) || !(center[1] > height) || !(center[1] < kHighest)) return false;
        // High up, the box may miss the polygon's leaf: Detour's test, in height only.
        const dtMeshHeader& h = *tile_->header;
        const float lo = dtClamp(center[1] - extents_[1], h.bmin[1], h.bmax[1]) - h.bmin[1];
        const float hi = dtClamp(center[1] + extents_[1], h.bmin[1], h.bmax[1]) - h.bmin[1];
        const int qlo = static_cast<unsigned short>(h.bvQuantFactor * lo) & 0xfffe;
        const int qhi = static_cast<unsigned short>(h.bvQuantFactor * hi + 1) | 1;
        const dtBVNode& leaf = tile_->bvTree[polyLeaf_[poly]];
        if (qlo > leaf.bmax[1] || qhi < leaf.bmin[1]) return false;
    }
    *ref = base_ | static_cast<dtPolyRef>(poly);
    nearest[0] = center[0];
    nearest[1] = height;
    nearest[2] = center[2];
    return true;
}

bool NearestPolyGrid::Find(const dtNavMeshQuery& query, const dtQueryFilter& filter, const float* center,
                           dtPolyRef* ref, float* nearest, bool* overPoly) const {
    if (FindInside(filter, center, ref, nearest)) {
        *overPoly = true;
        return true;
    }
    if (FindBetween(query, filter, center, ref, nearest, overPoly)) return true;
    return FindOutside(query, filter, center, ref, nearest, overPoly);
}

bool NearestPolyGrid::FindBetween(const dtNavMeshQuery& query, const dtQueryFilter& filter, const float* center,
                                  dtPolyRef* ref, float* nearest, bool* overPoly) const {
    if (!tile_ || !dtVisfinite(center)) return false;
    const std::uint64_t e = CellAt(center);
    if (e == kNoPolygon || !(e & kTwoPolygons)) return false;
    // FindOutside's steps over the only two polygons that can be at distance 0, in tree order.
    const NearestPolyQuery rule(query, center);
    const unsigned short include = filter.getIncludeFlags(), exclude = filter.getExcludeFlags();
    for (int k = 0; k < 2; ++k) {
        const int poly = static_cast<int>((e >> (16 * k)) & 0xffff) - 1;
        const dtPoly& p = tile_->polys[poly];
        if ((p.flags & include) == 0 || (p.flags & exclude) != 0) continue;
        const float* b = &polyBounds_[static_cast<std::size_t>(poly) * 4];
        if (!(center[0] >= b[0] - kNearSlack && center[0] <= b[2] + kNearSlack && center[2] >= b[1] - kNearSlack &&
              center[2] <= b[3] + kNearSlack))
            continue;
        const dtPolyRef polyRef = base_ | static_cast<dtPolyRef>(poly);
        float closest[3];
        bool over = false;
        if (Measure(rule, poly, polyRef, center, closest, &over) == 0.0f) {
            *ref = polyRef;
            std::memcpy(nearest, closest, sizeof closest);
            *overPoly = over;
            return true;
        }
    }
    return false;  // neither at 0: every candidate is measured
}

bool NearestPolyGrid::FindOutside(const dtNavMeshQuery& query, const dtQueryFilter& filter, const float* center,
                                  dtPolyRef* ref, float* nearest, bool* overPoly) const {
    if (!tile_ || !dtVisfinite(center)) return false;
    const float fx = (center[0] - origin_[0]) / cellSize_;
    const float fz = (center[2] - origin_[1]) / cellSize_;
    if (!(fx >= 0.0f && fx < static_cast<float>(columns_) && fz >= 0.0f && fz < static_cast<float>(rows_)))
        return false;
    const std::size_t cell = static_cast<std::size_t>(fz) * columns_ + static_cast<std::size_t>(fx);
    const std::uint32_t first = cells_[cell], last = cells_[cell + 1];
    if (last - first > static_cast<std::uint32_t>(kMaxCandidates)) return false;

    // Detour's box, its choice of tiles and its quantization, step for step.
    float bmin[3], bmax[3];
    dtVsub(bmin, center, extents_);
    dtVadd(bmax, center, extents_);
    const dtMeshHeader& h = *tile_->header;
    // dtNavMesh::calcTileLoc, without the call.
    const int minx = static_cast<int>(std::floor((bmin[0] - tileOrigin_[0]) / tileSize_[0]));
    const int miny = static_cast<int>(std::floor((bmin[2] - tileOrigin_[1]) / tileSize_[1]));
    const int maxx = static_cast<int>(std::floor((bmax[0] - tileOrigin_[0]) / tileSize_[0]));
    const int maxy = static_cast<int>(std::floor((bmax[2] - tileOrigin_[1]) / tileSize_[1]));
    *ref = 0;
    *overPoly = false;
    if (h.x < minx || h.x > maxx || h.y < miny || h.y > maxy) return true;
    const float* tbmin = h.bmin;
    const float* tbmax = h.bmax;
    const float qfac = h.bvQuantFactor;
    const float minX = dtClamp(bmin[0], tbmin[0], tbmax[0]) - tbmin[0];
    const float minY = dtClamp(bmin[1], tbmin[1], tbmax[1]) - tbmin[1];
    const float minZ = dtClamp(bmin[2], tbmin[2], tbmax[2]) - tbmin[2];
    const float maxX = dtClamp(bmax[0], tbmin[0], tbmax[0]) - tbmin[0];
    const float maxY = dtClamp(bmax[1], tbmin[1], tbmax[1]) - tbmin[1];
    const float maxZ = dtClamp(bmax[2], tbmin[2], tbmax[2]) - tbmin[2];
    unsigned short qmin[3], qmax[3];
    qmin[0] = (unsigned short)(qfac * minX) & 0xfffe;
    qmin[1] = (unsigned short)(qfac * minY) & 0xfffe;
    qmin[2] = (unsigned short)(qfac * minZ) & 0xfffe;
    qmax[0] = (unsigned short)(qfac * maxX + 1) | 1;
    qmax[1] = (unsigned short)(qfac * maxY + 1) | 1;
    qmax[2] = (unsigned short)(qfac * maxZ + 1) | 1;

    const dtPolyRef base = base_;
    const unsigned short include = filter.getIncludeFlags(), exclude = filter.getExcludeFlags();
    NearestPolyQuery nearestPoly(query, center);
    struct Candidate {
        int poly;
        dtPolyRef ref;
        bool measured;
        bool over;
        float d;
        float closest[3];
    } candidates[kMaxCandidates];
    int n = 0;
    for (std::uint32_t k = first; k < last; ++k) {
        const dtBVNode& node = tile_->bvTree[leaves_[k]];
        if (!dtOverlapQuantBounds(qmin, qmax, node.bmin, node.bmax)) continue;
        const dtPoly& poly = tile_->polys[node.i];
        if ((poly.flags & include) == 0 || (poly.flags & exclude) != 0) continue;
        Candidate& c = candidates[n++];
        c.poly = node.i;
        c.ref = base | static_cast<dtPolyRef>(node.i);
        const float* b = &polyBounds_[static_cast<std::size_t>(node.i) * 4];
        c.measured = center[0] >= b[0] - kNearSlack && center[0] <= b[2] + kNearSlack &&
                     center[2] >= b[1] - kNearSlack && center[2] <= b[3] + kNearSlack;
        if (!c.measured) continue;
        c.d = Measure(nearestPoly, c.poly, c.ref, center, c.closest, &c.over);
        if (c.d == 0.0f) {  // the first at 0 is the answer: no earlier one was at 0
            *ref = c.ref;
            std::memcpy(nearest, c.closest, sizeof c.closest);
            *overPoly = c.over;
            return true;
        }
    }
    // None at 0: Detour measures every candidate, strictly nearer wins.
    for (int i = 0; i < n; ++i) {
        Candidate& c = candidates[i];
        if (!c.measured) c.d = Measure(nearestPoly, c.poly, c.ref, center, c.closest, &c.over);
        nearestPoly.Offer(c.ref, c.d, c.closest, c.over);
    }
    *ref = nearestPoly.ref();
    *overPoly = nearestPoly.overPoly();
    if (*ref) std::memcpy(nearest, nearestPoly.nearest(), 3 * sizeof(float));
    return true;
}

float NearestPolyGrid::Measure(const NearestPolyQuery& rule, int poly, dtPolyRef ref, const float* center,
                               float* closest, bool* overPoly) const {
    const dtPoly& p = tile_->polys[poly];
    if (poly >= tile_->header->detailMeshCount || p.getType() != DT_POLYTYPE_GROUND)
        return rule.Measure(tile_, ref, closest, overPoly);
    const dtPolyDetail& pd = tile_->detailMeshes[poly];
    auto vertex = [&](const unsigned char* t, int k) {
        return t[k] < p.vertCount ? &tile_->verts[p.verts[t[k]] * 3]
                                  : &tile_->detailVerts[(pd.vertBase + (t[k] - p.vertCount)) * 3];
    };
    if (dtPointInPolygon(center, &polyVerts_[static_cast<std::size_t>(poly) * DT_VERTS_PER_POLYGON * 3], p.vertCount)) {
        for (int j = 0; j < pd.triCount; ++j) {
            const float* b = &triBounds_[static_cast<std::size_t>(pd.triBase + j) * 4];
            if (center[0] < b[0] || center[0] > b[2] || center[2] < b[1] || center[2] > b[3]) continue;
            const unsigned char* t = &tile_->detailTris[(pd.triBase + j) * 4];
            float h;
            if (dtClosestHeightPointTriangle(center, vertex(t, 0), vertex(t, 1), vertex(t, 2), h)) {
                dtVcopy(closest, center);
                closest[1] = h;
                *overPoly = true;
                return rule.Distance(tile_, closest, true);
            }
        }
        // On no triangle of it (an edge): Detour settles the height its own way.
        return rule.Measure(tile_, ref, closest, overPoly);
    }
    // Off the polygon: the nearest point on the detail edges along its boundary, first nearest
    // in triangle and edge order.
    float dmin = FLT_MAX, tmin = 0.0f;
    const float* pmin = nullptr;
    const float* pmax = nullptr;
    constexpr int kAnyBoundaryEdge =
        DT_DETAIL_EDGE_BOUNDARY | (DT_DETAIL_EDGE_BOUNDARY << 2) | (DT_DETAIL_EDGE_BOUNDARY << 4);
    for (int i = 0; i < pd.triCount; ++i) {
        const unsigned char* t = &tile_->detailTris[(pd.triBase + i) * 4];
        if ((t[3] & kAnyBoundaryEdge) == 0) continue;
        const float* v[3] = {vertex(t, 0), vertex(t, 1), vertex(t, 2)};
        for (int k = 0, j = 2; k < 3; j = k++) {
            if ((dtGetDetailTriEdgeFlags(t[3], j) & DT_DETAIL_EDGE_BOUNDARY) == 0) continue;
            float s;
            const float d = dtDistancePtSegSqr2D(center, v[j], v[k], s);
            if (d < dmin) {
                dmin = d;
                tmin = s;
                pmin = v[j];
                pmax = v[k];
            }
        }
    }
    if (!pmin) return rule.Measure(tile_, ref, closest, overPoly);
    dtVlerp(closest, pmin, pmax, tmin);
    *overPoly = false;
    return rule.Distance(tile_, closest, false);
}

}  // namespace engine::detail
