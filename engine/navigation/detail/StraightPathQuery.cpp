/*
 * Pulls a corridor of polygons tight into corner points by a funnel walk. From an apex, a left and
 * a right side narrow portal by portal until one crosses the other; the crossed side's corner is
 * then appended and becomes the next apex. The constructor picks out the one tile whose polygons
 * and links the other methods read directly, so usable() has to hold before Find is called.
 * Corners go out through AppendVertex, whose status tells Find whether to walk on.
 */
#include "engine/navigation/detail/StraightPathQuery.h"

#include <DetourCommon.h>

#include <algorithm>

namespace engine::detail {

namespace {

// Detour's: adds a corner, or retags the last one when it is the same point.
dtStatus AppendVertex(const float* pos, unsigned char flags, dtPolyRef ref, float* straightPath,
                      unsigned char* straightPathFlags, dtPolyRef* straightPathRefs, int* straightPathCount,
                      int maxStraightPath) {
    // A repeated point takes no new slot, and the later flags and ref win. With a path of one
    // polygon and start equal to end, the result is a single corner tagged DT_STRAIGHTPATH_END
    // with ref 0.
    if (*straightPathCount > 0 && dtVequal(&straightPath[(*straightPathCount - 1) * 3], pos)) {
        if (straightPathFlags) straightPathFlags[*straightPathCount - 1] = flags;
        if (straightPathRefs) straightPathRefs[*straightPathCount - 1] = ref;
        return DT_IN_PROGRESS;
    }
    dtVcopy(&straightPath[*straightPathCount * 3], pos);
    if (straightPathFlags) straightPathFlags[*straightPathCount] = flags;
    if (straightPathRefs) straightPathRefs[*straightPathCount] = ref;
    ++*straightPathCount;
    // Tested before the end flag, so filling the last slot reports DT_BUFFER_TOO_SMALL even when
    // that corner is the end.
    if (*straightPathCount >= maxStraightPath) return DT_SUCCESS | DT_BUFFER_TOO_SMALL;
    if (flags == DT_STRAIGHTPATH_END) return DT_SUCCESS;
    return DT_IN_PROGRESS;
}

}  // namespace

StraightPathQuery::StraightPathQuery(const dtNavMesh& mesh, const dtNavMeshQuery& query) : mesh_(mesh), query_(query) {
    int tiles = 0;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* t = mesh.getTile(i);
        if (!t || !t->header) continue;
        ++tiles;
        // Returning here leaves usable_ false, even if an earlier tile was already stored in
        // tile_.
        if (t->header->offMeshConCount != 0) return;
        tile_ = t;
        tileIndex_ = static_cast<unsigned int>(i);
        polyCount_ = static_cast<unsigned int>(std::max(t->header->polyCount, 0));
    }
    usable_ = tiles == 1;
}

dtStatus StraightPathQuery::ClampToBoundary(dtPolyRef ref, const float* pos, float* closest) const {
    const dtPoly* poly = PolyOf(ref);
    if (!poly) return DT_FAILURE | DT_INVALID_PARAM;
    float verts[DT_VERTS_PER_POLYGON * 3];
    const int nv = poly->vertCount;
    for (int i = 0; i < nv; ++i) dtVcopy(&verts[i * 3], &tile_->verts[poly->verts[i] * 3]);
    // The same inside test Detour's edge measuring makes.
    if (dtPointInPolygon(pos, verts, nv)) {
        // The inside test looks at x and z only, so pos keeps its own height.
        dtVcopy(closest, pos);
        return DT_SUCCESS;
    }
    return query_.closestPointOnPolyBoundary(ref, pos, closest);
}

dtStatus StraightPathQuery::PortalPoints(dtPolyRef from, dtPolyRef to, float* left, float* right,
                                         unsigned char* toType) const {
    const dtPoly* fromPoly = PolyOf(from);
    if (!fromPoly) return DT_FAILURE | DT_INVALID_PARAM;
    const dtPoly* toPoly = PolyOf(to);
    if (!toPoly) return DT_FAILURE | DT_INVALID_PARAM;
    const dtMeshTile* fromTile = tile_;
    *toType = toPoly->getType();
    const dtLink* link = nullptr;
    for (unsigned int i = fromPoly->firstLink; i != DT_NULL_LINK; i = fromTile->links[i].next)
        if (fromTile->links[i].ref == to) {
            link = &fromTile->links[i];
            break;
        }
    if (!link) return DT_FAILURE | DT_INVALID_PARAM;
    // One tile, no off-mesh links: every link is an inner edge, used whole.
    const int v0 = fromPoly->verts[link->edge];
    // The modulo closes the polygon: edge 3 of a four-vertex polygon runs from vertex 3 to vertex
    // 0.
    const int v1 = fromPoly->verts[(link->edge + 1) % static_cast<int>(fromPoly->vertCount)];
    dtVcopy(left, &fromTile->verts[v0 * 3]);
    dtVcopy(right, &fromTile->verts[v1 * 3]);
    return DT_SUCCESS;
}

dtStatus StraightPathQuery::Find(const float* startPos, const float* endPos, const dtPolyRef* path, int pathSize,
                                 float* straightPath, unsigned char* straightPathFlags, dtPolyRef* straightPathRefs,
                                 int* straightPathCount, int maxStraightPath, bool startInside,
                                 bool endInside) const {
    if (!straightPathCount) return DT_FAILURE | DT_INVALID_PARAM;
    *straightPathCount = 0;
    // The count is already 0 here, so a call refused for its arguments reports no corners.
    if (!startPos || !dtVisfinite(startPos) || !endPos || !dtVisfinite(endPos) || !path || pathSize <= 0 || !path[0] ||
        maxStraightPath <= 0)
        return DT_FAILURE | DT_INVALID_PARAM;

    float closestStartPos[3];
    if (startInside)
        dtVcopy(closestStartPos, startPos);
    else if (dtStatusFailed(ClampToBoundary(path[0], startPos, closestStartPos)))
        return DT_FAILURE | DT_INVALID_PARAM;
    float closestEndPos[3];
    if (endInside)
        dtVcopy(closestEndPos, endPos);
    else if (dtStatusFailed(ClampToBoundary(path[pathSize - 1], endPos, closestEndPos)))
        return DT_FAILURE | DT_INVALID_PARAM;

    auto append = [&](const float* pos, unsigned char flags, dtPolyRef ref) {
        return AppendVertex(pos, flags, ref, straightPath, straightPathFlags, straightPathRefs, straightPathCount,
                            maxStraightPath);
    };
    dtStatus stat = append(closestStartPos, DT_STRAIGHTPATH_START, path[0]);
    if (stat != DT_IN_PROGRESS) return stat;

    if (pathSize > 1) {
        float portalApex[3], portalLeft[3], portalRight[3];
        dtVcopy(portalApex, closestStartPos);
        // Both sides start on the apex, a funnel without width; the dtVequal tests below then let
        // the first portal set them.
        dtVcopy(portalLeft, portalApex);
        dtVcopy(portalRight, portalApex);
        int apexIndex = 0, leftIndex = 0, rightIndex = 0;
        unsigned char leftPolyType = 0, rightPolyType = 0;
        dtPolyRef leftPolyRef = path[0], rightPolyRef = path[0];
        // The funnel closes over one side: that side's corner is the next apex and the walk starts
        // again from it.
        auto restartAt = [&](const float* corner, int cornerIndex, dtPolyRef cornerRef, unsigned char cornerType) {
            dtVcopy(portalApex, corner);
            apexIndex = cornerIndex;
            unsigned char flags = 0;
            // A side has ref 0 only when it was set from the end position in the last round, so
            // this corner is the end itself. Appending it as a new point gives DT_SUCCESS or a
            // full buffer, and either stops the walk.
            if (!cornerRef)
                flags = DT_STRAIGHTPATH_END;
            else if (cornerType == DT_POLYTYPE_OFFMESH_CONNECTION)
                flags = DT_STRAIGHTPATH_OFFMESH_CONNECTION;
            const dtStatus appended = append(portalApex, flags, cornerRef);
            dtVcopy(portalLeft, portalApex);
            dtVcopy(portalRight, portalApex);
            leftIndex = apexIndex;
            rightIndex = apexIndex;
            return appended;
        };

        for (int i = 0; i < pathSize; ++i) {
            float left[3], right[3];
            unsigned char toType;
            if (i + 1 < pathSize) {
                if (dtStatusFailed(PortalPoints(path[i], path[i + 1], left, right, &toType))) {
                    // path[i + 1] is no neighbour: end on path[i] with the path so far.
                    if (dtStatusFailed(ClampToBoundary(path[i], endPos, closestEndPos)))
                        return DT_FAILURE | DT_INVALID_PARAM;
                    // The status can be dropped: a full buffer would have returned earlier, so a
                    // slot is free, and the count is checked next. The flags are 0 because this is
                    // not the requested end.
                    append(closestEndPos, 0, path[i]);
                    return DT_SUCCESS | DT_PARTIAL_RESULT |
                           ((*straightPathCount >= maxStraightPath) ? DT_BUFFER_TOO_SMALL : 0);
                }
                // Starting right on the first portal: take the next.
                if (i == 0) {
                    float t;
                    // Compared squared, in x and z. Skipping leaves both sides on the apex, so the
                    // next portal opens the funnel instead.
                    if (dtDistancePtSegSqr2D(portalApex, left, right, t) < dtSqr(0.001f)) continue;
                }
            } else {
                // The last round has no portal; the end position stands in as one of zero width,
                // so the funnel is also tested against the end.
                dtVcopy(left, closestEndPos);
                dtVcopy(right, closestEndPos);
                toType = DT_POLYTYPE_GROUND;
            }

            // Right side.
            if (dtTriArea2D(portalApex, portalRight, right) <= 0.0f) {
                // In x and z, take apex (0, 0), left (-1, 2) and right (1, 2). A new right of
                // (0.5, 2) gives areas -1 and 3, so the side tightens. A new right of (-2, 2)
                // gives -6 and -2: it has crossed the left side, and (-1, 2) becomes the next
                // corner.
                if (dtVequal(portalApex, portalRight) || dtTriArea2D(portalApex, portalLeft, right) > 0.0f) {
                    dtVcopy(portalRight, right);
                    rightPolyRef = (i + 1 < pathSize) ? path[i + 1] : 0;
                    rightPolyType = toType;
                    rightIndex = i;
                } else {
                    stat = restartAt(portalLeft, leftIndex, leftPolyRef, leftPolyType);
                    if (stat != DT_IN_PROGRESS) return stat;
                    // The loop's ++i follows, so the walk resumes just after the portal that gave
                    // the corner. If that was portal 2 and the crossing showed at 5, portals 3 to
                    // 5 are walked again from the new apex.
                    i = apexIndex;
                    continue;
                }
            }

            // Left side.
            if (dtTriArea2D(portalApex, portalLeft, left) >= 0.0f) {
                // The mirror of the right side with the signs turned. It runs second, so it tests
                // against a right side this same portal may just have tightened.
                if (dtVequal(portalApex, portalLeft) || dtTriArea2D(portalApex, portalRight, left) < 0.0f) {
                    dtVcopy(portalLeft, left);
                    leftPolyRef = (i + 1 < pathSize) ? path[i + 1] : 0;
                    leftPolyType = toType;
                    leftIndex = i;
                } else {
                    stat = restartAt(portalRight, rightIndex, rightPolyRef, rightPolyType);
                    if (stat != DT_IN_PROGRESS) return stat;
                    i = apexIndex;
                    continue;
                }
            }
        }
    }

    // If the walk's last corner equals the end, this only retags it.
    append(closestEndPos, DT_STRAIGHTPATH_END, 0);
    return DT_SUCCESS | ((*straightPathCount >= maxStraightPath) ? DT_BUFFER_TOO_SMALL : 0);
}

}  // namespace engine::detail
