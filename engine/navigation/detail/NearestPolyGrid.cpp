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

}  // namespace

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
    triBounds_.assign(static_cast<std::size_t>(h.detailTriCount) * 4, 0.0f);
    for (int i = 0; i < h.detailMeshCount && i < h.polyCount; ++i) {
        const dtPoly& poly = only->polys[i];
        const dtPolyDetail& pd = only->detailMeshes[i];
        for (int j = 0; j < pd.triCount; ++j) {
            const unsigned char* t = &only->detailTris[(pd.triBase + j) * 4];
            float* b = &triBounds_[static_cast<std::size_t>(pd.triBase + j) * 4];
            b[0] = b[1] = INFINITY;
            b[2] = b[3] = -INFINITY;
            for (int k = 0; k < 3; ++k) {
                const float* v = t[k] < poly.vertCount ? &only->verts[poly.verts[t[k]] * 3]
                                                       : &only->detailVerts[(pd.vertBase + (t[k] - poly.vertCount)) * 3];
                b[0] = std::min(b[0], v[0]);
                b[1] = std::min(b[1], v[2]);
                b[2] = std::max(b[2], v[0]);
                b[3] = std::max(b[3], v[2]);
            }
            const float slack = kTriangleSlack + 0.001f * std::max(b[2] - b[0], b[3] - b[1]);
            b[0] -= slack, b[1] -= slack, b[2] += slack, b[3] += slack;
        }
    }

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
}

bool NearestPolyGrid::Find(const dtNavMeshQuery& query, const dtQueryFilter& filter, const float* center,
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
    int minx, miny, maxx, maxy;
    mesh_.calcTileLoc(bmin, &minx, &miny);
    mesh_.calcTileLoc(bmax, &maxx, &maxy);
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

    const dtPolyRef base = mesh_.getPolyRefBase(tile_);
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
