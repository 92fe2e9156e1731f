#pragma once
// Vector vocabulary of the engine and the game, and the helpers whose edge cases matter.
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/norm.hpp>

#include <cmath>
#include <cstring>
#include <string>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4x4 = glm::mat4;

struct Color {
    float r = 0.f, g = 0.f, b = 0.f, a = 1.f;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    // Approximate equality: the squared distance of the four channels is below about 1e-10
    // (9.99999944e-11), as colour compares do.
    bool operator==(const Color& o) const;
    bool operator!=(const Color& o) const { return !(*this == o); }
};

namespace Math {
constexpr float Pi = 3.14159265358979f;
constexpr float Deg2Rad = Pi / 180.f;
constexpr float Rad2Deg = 180.f / Pi;
// Below this length a vector has no direction.
constexpr float NormalizeEpsilon = 0.00001f;

inline const Vector3 Up{0, 1, 0};
inline const Vector3 Forward{0, 0, 1};
inline const Vector3 Right{1, 0, 0};

float Clamp(float v, float lo, float hi);
float Clamp01(float v);
float Lerp(float a, float b, float t);
float InverseLerp(float a, float b, float v);
// Difference below the larger of 1e-6 times the larger magnitude and 8 times the smallest float.
bool Approximately(float a, float b);

// Inline: figures ask for these every frame.
inline float Magnitude(const Vector3& v) { return std::sqrt(glm::dot(v, v)); }
inline float Magnitude(const Vector2& v) { return std::sqrt(glm::dot(v, v)); }
// Unit vector, or zero when the length is NormalizeEpsilon or less (never NaN).
inline Vector3 Normalized(const Vector3& v) {
    const float m = Magnitude(v);
    return m > NormalizeEpsilon ? v / m : Vector3(0.f);
}
inline Vector2 Normalized(const Vector2& v) {
    const float m = Magnitude(v);
    return m > NormalizeEpsilon ? v / m : Vector2(0.f);
}
float Distance(const Vector3& a, const Vector3& b);
float Distance(const Vector2& a, const Vector2& b);
Vector3 ClampMagnitude(const Vector3& v, float maxLength);
Vector2 ClampMagnitude(const Vector2& v, float maxLength);
// Angle between two directions in degrees; 0 when either is degenerate.
float Angle(const Vector2& a, const Vector2& b);
float Angle(const Vector3& a, const Vector3& b);
Vector3 Reflect(const Vector3& v, const Vector3& n);
Vector3 Project(const Vector3& v, const Vector3& onNormal);

// Rotation from Euler angles in degrees: roll about z, then pitch about x, then yaw about y.
Quaternion Euler(const Vector3& degrees);
Vector3 EulerAngles(const Quaternion& q);
// Rotation whose forward (+z) points along `forward` with `up` as the up hint. Returns `current`
// when `forward` is degenerate, and picks another up hint when they are parallel.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Up,
                        const Quaternion& current = Quaternion(1, 0, 0, 0));
// The same turn, written to `out`; false (and `out` left alone) where LookRotation would return `current`.
bool TryLookRotation(const Vector3& forward, const Vector3& up, Quaternion* out);
// The same bits: what a result kept for earlier inputs is keyed on (+0 and -0 differ, a NaN can match).
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
Vector3 Rotate(const Quaternion& q, const Vector3& v);
}  // namespace Math

// Standard text forms used in log lines.
std::string ToString(const Vector2& v);
std::string ToString(const Vector3& v);
std::string ToString(const Color& c);
std::string ToString(bool b);

}  // namespace engine
