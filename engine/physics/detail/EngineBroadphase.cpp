#include "engine/physics/detail/EngineBroadphase.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btStaticPlaneShape.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::detail {
namespace {

bool Finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

// A sweep's sphere: its centre's path, and a reach from the centre that holds the sphere all the
// way: the swept box's widest half, the sphere's radius as Bullet grows it for any turn.
struct Sweep {
    double from[3], to[3];
    double reach = 0;
    Sweep(const btVector3& f, const btVector3& t, const btVector3& lo, const btVector3& hi) {
        for (int i = 0; i < 3; ++i) {
            from[i] = f[i];
            to[i] = t[i];
            reach = std::max({reach, std::fabs(static_cast<double>(lo[i])), std::fabs(static_cast<double>(hi[i]))});
        }
    }
};

// Whether Bullet's time of impact of the sweep against the leaf, a static plane, finds nothing.
// Bullet steps the sphere along its path and works out the plane's distance from the sphere's
// lowest point each time (a penetration it is allowed only adds to that distance, and the step's
// sweeps allow none); it reports a hit only once that distance is at most a millimetre. The
// centre's height over the plane is linear along the path, so nothing on the way is lower than an
// end's centre less the reach. The figures are in doubles, with a margin far over the rounding of
// Bullet's float path (a few dozen roundings of at most 2^-24 of these magnitudes each). A NaN or
// an endless figure fails the comparison.
bool ClearOfPlane(const Sweep& sweep, const btBroadphaseProxy* proxy) {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const btCollisionShape* shape = object ? object->getCollisionShape() : nullptr;
    if (!shape || shape->getShapeType() != STATIC_PLANE_PROXYTYPE) return false;
    const auto* plane = static_cast<const btStaticPlaneShape*>(shape);
    const btVector3& n = plane->getPlaneNormal();
    const btTransform& frame = object->getWorldTransform();
    const btMatrix3x3& basis = frame.getBasis();
    const double constant = plane->getPlaneConstant();
    // The plane's distance of a point is its normal in the plane's frame against the point there,
    // less the constant: the world normal against the point's offset from the frame's origin.
    double from = -constant, to = -constant, normal2 = 0;
    double size = 1.0 + std::fabs(constant) + sweep.reach;
    for (int i = 0; i < 3; ++i) {
        const double normal = static_cast<double>(basis[i][0]) * n[0] + static_cast<double>(basis[i][1]) * n[1] +
                              static_cast<double>(basis[i][2]) * n[2];
        const double origin = frame.getOrigin()[i];
        from += normal * (sweep.from[i] - origin);
        to += normal * (sweep.to[i] - origin);
        normal2 += normal * normal;
        size += std::fabs(sweep.from[i]) + std::fabs(sweep.to[i]) + std::fabs(origin);
    }
    const double clearance = 0.001 + std::sqrt(normal2) * sweep.reach + 1e-4 * size;
    return from > clearance && to > clearance;
}

// Hands each leaf on to the ray's callback, as Bullet's own walk does, but a plane a sweep stays
// clear of.
struct HandOn : btDbvt::ICollide {
    btBroadphaseRayCallback& callback;
    const Sweep* sweep;
    long long& cleared;
    HandOn(btBroadphaseRayCallback& c, const Sweep* s, long long& n) : callback(c), sweep(s), cleared(n) {}
    void Process(const btDbvtNode* leaf) override {
        const auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
        if (sweep && ClearOfPlane(*sweep, proxy)) {
            ++cleared;
            return;
        }
        callback.process(proxy);
    }
};

// The ray as the leaf test reads it.
struct Ray {
    const btVector3& from;
    const btVector3& inverse;
    unsigned* signs;
    btScalar lambdaMax;
    const btVector3& aabbMin;
    const btVector3& aabbMax;
#if defined(__SSE2__)
    __m128 from4, inverse4, flip, lambda4, min4, max4;
#endif
    Ray(const btVector3& f, btBroadphaseRayCallback& c, btScalar lambda, const btVector3& lo, const btVector3& hi)
        : from(f), inverse(c.m_rayDirectionInverse), signs(c.m_signs), lambdaMax(lambda), aabbMin(lo), aabbMax(hi) {
#if defined(__SSE2__)
        from4 = _mm_loadu_ps(f.m_floats);
        inverse4 = _mm_loadu_ps(c.m_rayDirectionInverse.m_floats);
        flip = _mm_castsi128_ps(_mm_set_epi32(0, c.m_signs[2] ? -1 : 0, c.m_signs[1] ? -1 : 0, c.m_signs[0] ? -1 : 0));
        lambda4 = _mm_set1_ps(lambda);
        min4 = _mm_loadu_ps(lo.m_floats);
        max4 = _mm_loadu_ps(hi.m_floats);
#endif
    }
};

enum class Meets { No, Yes, Doubt };

// Bullet's ray-box test of a leaf's box grown by the swept box. A NaN would make it pass where a
// node above fails, so it is a doubt.
Meets LeafMeets(const Ray& ray, const btDbvtNode* leaf) {
#if defined(__SSE2__)
    // The same float operations lane by lane; with no NaN, Bullet's chain of slab tests passes
    // exactly when every near end is at most every other axis's far end, every near end is before
    // the reach and every far end after the start.
    const __m128 b0 = _mm_sub_ps(_mm_loadu_ps(leaf->volume.Mins().m_floats), ray.max4);
    const __m128 b1 = _mm_sub_ps(_mm_loadu_ps(leaf->volume.Maxs().m_floats), ray.min4);
    if (_mm_movemask_ps(_mm_or_ps(_mm_cmpunord_ps(b0, b0), _mm_cmpunord_ps(b1, b1))) & 7) return Meets::Doubt;
    const __m128 lo = _mm_or_ps(_mm_and_ps(ray.flip, b1), _mm_andnot_ps(ray.flip, b0));
    const __m128 hi = _mm_or_ps(_mm_and_ps(ray.flip, b0), _mm_andnot_ps(ray.flip, b1));
    const __m128 t0 = _mm_mul_ps(_mm_sub_ps(lo, ray.from4), ray.inverse4);
    const __m128 t1 = _mm_mul_ps(_mm_sub_ps(hi, ray.from4), ray.inverse4);
    const __m128 t1yzx = _mm_shuffle_ps(t1, t1, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 t1zxy = _mm_shuffle_ps(t1, t1, _MM_SHUFFLE(3, 1, 0, 2));
    const __m128 crossed = _mm_and_ps(_mm_cmple_ps(t0, t1yzx), _mm_cmple_ps(t0, t1zxy));
    const __m128 reached = _mm_and_ps(_mm_cmplt_ps(t0, ray.lambda4), _mm_cmpgt_ps(t1, _mm_setzero_ps()));
    return (_mm_movemask_ps(_mm_and_ps(crossed, reached)) & 7) == 7 ? Meets::Yes : Meets::No;
#else
    const btVector3 bounds[2] = {leaf->volume.Mins() - ray.aabbMax, leaf->volume.Maxs() - ray.aabbMin};
    if (std::isnan(bounds[0].x() + bounds[0].y() + bounds[0].z() + bounds[1].x() + bounds[1].y() + bounds[1].z())) return Meets::Doubt;
    btScalar tmin = 1.f;
    return btRayAabb2(ray.from, ray.inverse, ray.signs, bounds, tmin, 0.f, ray.lambdaMax) ? Meets::Yes : Meets::No;
#endif
}

}  // namespace

void EngineBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                               const btVector3& aabbMin, const btVector3& aabbMax) {
    const bool finite = Finite(rayCallback.m_rayDirectionInverse) && Finite(rayFrom) && Finite(aabbMin) && Finite(aabbMax);
    const Sweep sweep(rayFrom, rayTo, aabbMin, aabbMax);
    const bool clearable = sweeping_ && finite && Finite(rayTo);
    HandOn handOn(rayCallback, clearable ? &sweep : nullptr, planesCleared_);
    for (btDbvt& set : m_sets) {
        const btDbvtNode* const root = set.m_root;
        if (!root) continue;
        const btScalar lambdaMax = rayCallback.m_lambda_max;
        const Ray ray(rayFrom, rayCallback, lambdaMax, aabbMin, aabbMax);
        // The leaves the ray meets, found before any is handed on, so a doubt on the way can still
        // hand the whole set to Bullet's walk.
        const btDbvtNode* hits[kRoom];
        int hitCount = 0;
        bool plain = finite;
        if (plain) {
            const btDbvtNode* stack[kRoom];
            int depth = 1;
            stack[0] = root;
            do {
                const btDbvtNode* node = stack[--depth];
                if (node->isinternal()) {
                    if (depth + 2 > kRoom) {
                        plain = false;
                        break;
                    }
                    stack[depth++] = node->childs[0];
                    stack[depth++] = node->childs[1];
                    continue;
                }
                const Meets meets = LeafMeets(ray, node);
                if (meets == Meets::Doubt || hitCount == kRoom) {
                    plain = false;
                    break;
                }
                if (meets == Meets::Yes) hits[hitCount++] = node;
            } while (depth);
        }
        if (!plain) {
            set.rayTestInternal(root, rayFrom, rayTo, rayCallback.m_rayDirectionInverse, rayCallback.m_signs, lambdaMax, aabbMin,
                                aabbMax, stack_, handOn);
            continue;
        }
        for (int i = 0; i < hitCount; ++i) handOn.Process(hits[i]);
    }
}

}  // namespace engine::detail
