#pragma once
// Engine-internal (Detour side).
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

namespace engine::detail {

// Detour's findStraightPath (no crossings asked for) step for step, with one shortcut: the start
// and end are put onto the first and last polygon by Detour's own closestPointOnPolyBoundary only
// when they are outside it; a point inside is kept as it is, which is what that call returns for
// it, without measuring every edge. A caller that knows a point is inside (closestPointOnPoly
// said it is over that very polygon: the same inside test) says so and saves the test.
// Single-tile meshes without off-mesh links only (usable()).
class StraightPathQuery {
public:
    StraightPathQuery(const dtNavMesh& mesh, const dtNavMeshQuery& query);

    bool usable() const { return usable_; }
    dtStatus Find(const float* startPos, const float* endPos, const dtPolyRef* path, int pathSize, float* straightPath,
                  unsigned char* straightPathFlags, dtPolyRef* straightPathRefs, int* straightPathCount,
                  int maxStraightPath, bool startInside = false, bool endInside = false) const;

private:
    // getTileAndPolyByRef on the one tile by Detour's own decoding, without the call: null
    // wherever that fails.
    const dtPoly* PolyOf(dtPolyRef ref) const {
        unsigned int salt, it, ip;
        mesh_.decodePolyId(ref, salt, it, ip);
        return ref && tile_ && it == tileIndex_ && salt == tile_->salt && ip < polyCount_ ? &tile_->polys[ip] : nullptr;
    }
    dtStatus ClampToBoundary(dtPolyRef ref, const float* pos, float* closest) const;
    dtStatus PortalPoints(dtPolyRef from, dtPolyRef to, float* left, float* right, unsigned char* toType) const;

    const dtNavMesh& mesh_;
    const dtNavMeshQuery& query_;
    bool usable_ = false;
    const dtMeshTile* tile_ = nullptr;  // the only tile, when usable
    unsigned int tileIndex_ = 0;
    unsigned int polyCount_ = 0;
};

}  // namespace engine::detail
