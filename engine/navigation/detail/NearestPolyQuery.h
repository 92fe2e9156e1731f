#pragma once
// Engine-internal (Detour side).
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cfloat>
#include <cmath>
#include <cstring>

namespace engine::detail {

// Detour's nearest-polygon rule, polygon by polygon in the order the tile's tree hands them over:
// a point over a polygon and within climb height of it counts as distance 0, any other as its
// squared distance to the polygon; a strictly smaller distance wins. Once some polygon is at 0 no
// later one can win, so the rest of the candidates are not measured.
class NearestPolyQuery final : public dtPolyQuery {
public:
    NearestPolyQuery(const dtNavMeshQuery& query, const float* center) : query_(query), center_(center) {}

    void process(const dtMeshTile* tile, dtPoly**, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count && best_ != 0.0f; ++i) {
            float closest[3];
            bool over = false;
            const float d = Measure(tile, refs[i], closest, &over);
            Offer(refs[i], d, closest, over);
        }
    }
    // The distance of one polygon by the rule above, and its point nearest to the centre.
    // *overPoly: the centre is over it (its x and z are the closest point's).
    float Measure(const dtMeshTile* tile, dtPolyRef ref, float* closest, bool* overPoly) const {
        *overPoly = false;
        query_.closestPointOnPoly(ref, center_, closest, overPoly);
        return Distance(tile, closest, *overPoly);
    }
    // The rule on a closest point found by Detour's closestPointOnPoly.
    float Distance(const dtMeshTile* tile, const float* closest, bool overPoly) const {
        const float diff[3] = {center_[0] - closest[0], center_[1] - closest[1], center_[2] - closest[2]};
        if (overPoly) {
            const float d = std::fabs(diff[1]) - tile->header->walkableClimb;
            return d > 0 ? d * d : 0;
        }
        return diff[0] * diff[0] + diff[1] * diff[1] + diff[2] * diff[2];
    }
    // Takes a measured polygon if it is strictly nearer than the best so far.
    void Offer(dtPolyRef ref, float d, const float* closest, bool overPoly) {
        if (d < best_) {
            std::memcpy(nearest_, closest, sizeof nearest_);
            best_ = d;
            ref_ = ref;
            overPoly_ = overPoly;
        }
    }
    dtPolyRef ref() const { return ref_; }
    bool overPoly() const { return overPoly_; }  // of the answer
    const float* nearest() const { return nearest_; }

private:
    const dtNavMeshQuery& query_;
    const float* center_;
    float best_ = FLT_MAX;
    dtPolyRef ref_ = 0;
    bool overPoly_ = false;
    float nearest_[3] = {0, 0, 0};
};

}  // namespace engine::detail
