/*
 * Supplies vector, angle and rotation arithmetic, with fixed answers for inputs that would
 * otherwise divide by zero or yield NaN. The functions keep no state, and several build on one
 * another: Normalized decides whether a look direction is usable, and EulerAngles undoes the turn
 * order that Euler applies, so those two must change together.
 */
#include "engine/core/Math.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

// A difference of 0.000005 in one channel squares to 2.5e-11 and counts as equal; 0.00002 gives
// 4e-10 and does not.
bool Color::operator==(const Color& o) const {
    const float dr = r - o.r, dg = g - o.g, db = b - o.b, da = a - o.a;
    return dr * dr + dg * dg + db * db + da * da < 9.99999944e-11f;
}

namespace Math {

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// Also works with a above b: a = 10, b = 0, v = 2.5 gives -7.5 / -10 = 0.75.
float InverseLerp(float a, float b, float v) { return a == b ? 0.f : Clamp01((v - a) / (b - a)); }
// The comparison is strict, so without the tiny floor two zeros, whose relative tolerance is 0,
// would not match.
bool Approximately(float a, float b) {
    return std::fabs(b - a) <
           std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 8.f * std::numeric_limits<float>::denorm_min());
}

float Distance(const Vector3& a, const Vector3& b) { return Magnitude(a - b); }
float Distance(const Vector2& a, const Vector2& b) { return Magnitude(a - b); }

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    const float m = Magnitude(v);
    return m > maxLength && m > 0.f ? v * (maxLength / m) : v;
}
Vector2 ClampMagnitude(const Vector2& v, float maxLength) {
    const float m = Magnitude(v);
    return m > maxLength && m > 0.f ? v * (maxLength / m) : v;
}

template <class V>
static float AngleOf(const V& a, const V& b) {
    const float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denom < 1e-15f) return 0.f;
    // Rounding can push the cosine of parallel vectors just past 1, where acos gives NaN, hence
    // the clamp.
    return std::acos(Clamp(glm::dot(a, b) / denom, -1.f, 1.f)) * Rad2Deg;
}
float Angle(const Vector2& a, const Vector2& b) { return AngleOf(a, b); }
float Angle(const Vector3& a, const Vector3& b) { return AngleOf(a, b); }

// n must have unit length: (1, -1, 0) against (0, 1, 0) has dot -1 and becomes (1, 1, 0).
Vector3 Reflect(const Vector3& v, const Vector3& n) { return v - 2.f * glm::dot(v, n) * n; }
Vector3 Project(const Vector3& v, const Vector3& onNormal) {
    const float sq = glm::dot(onNormal, onNormal);
    return sq < 1.17549435e-38f ? Vector3(0.f) : onNormal * (glm::dot(v, onNormal) / sq);
}

Quaternion Euler(const Vector3& d) {
    const Vector3 r = d * Deg2Rad;
    const Quaternion qy = glm::angleAxis(r.y, Vector3(0, 1, 0));
    const Quaternion qx = glm::angleAxis(r.x, Vector3(1, 0, 0));
    const Quaternion qz = glm::angleAxis(r.z, Vector3(0, 0, 1));
    return qy * qx * qz;
}

Vector3 EulerAngles(const Quaternion& q) {
    // Inverse of Euler(): yaw (y), pitch (x), roll (z).
    const glm::mat3 m = glm::mat3_cast(q);
    const float sx = Clamp(-m[2][1], -1.f, 1.f);
    float x = std::asin(sx), y, z;
    // Beyond about 89.2 degrees of pitch, yaw and roll turn about nearly the same axis and the
    // entries read here shrink towards zero. The other branch sets roll to 0 and puts the whole
    // turn into yaw: (90, 30, 10) comes back as about (90, 20, 0).
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.f;
    }
    auto wrap = [](float deg) { deg = std::fmod(deg, 360.f); return deg < 0 ? deg + 360.f : deg; };
    return {wrap(x * Rad2Deg), wrap(y * Rad2Deg), wrap(z * Rad2Deg)};
}

bool TryLookRotation(const Vector3& forward, const Vector3& up, Quaternion* out) {
    const Vector3 f = Normalized(forward);
    if (f == Vector3(0.f)) return false;
    Vector3 r = glm::cross(up, f);
    if (Magnitude(r) <= NormalizeEpsilon) {
        // Up hint parallel to forward: use another hint so the result is still a rotation.
        const Vector3 alt = std::fabs(f.z) < 0.9f ? Vector3(0, 0, 1) : Vector3(1, 0, 0);
        r = glm::cross(alt, f);
    }
    r = Normalized(r);
    // f and r are perpendicular unit vectors, so u needs no normalizing. Crossing them in this
    // order gives a right-handed basis; the reverse would mirror it, and quat_cast needs a pure
    // rotation.
    const Vector3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    *out = glm::normalize(glm::quat_cast(m));
    return true;
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up, const Quaternion& current) {
    Quaternion q;
    return TryLookRotation(forward, up, &q) ? q : current;
}

Vector3 Rotate(const Quaternion& q, const Vector3& v) { return q * v; }

}  // namespace Math

std::string ToString(const Vector2& v) { return fmt::format("({:.2f}, {:.2f})", v.x, v.y); }
std::string ToString(const Vector3& v) { return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z); }
std::string ToString(const Color& c) { return fmt::format("RGBA({:.3f}, {:.3f}, {:.3f}, {:.3f})", c.r, c.g, c.b, c.a); }
std::string ToString(bool b) { return b ? "True" : "False"; }

}  // namespace engine
