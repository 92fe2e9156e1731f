#pragma once
// Debug drawing. Headless, every call is recorded so tests can read what was drawn.
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Gizmos {
public:
    enum class Shape { Sphere, WireSphere, Line, Cube, WireCube };
    struct Call {
        Shape shape;
        Color color;
        Vector3 a;  // centre, or line start
        Vector3 b;  // size, or line end
        float radius = 0.f;
    };

    Color color = Color::White();

    void DrawSphere(const Vector3& center, float radius) { calls_.push_back({Shape::Sphere, color, center, {}, radius}); }
    void DrawWireSphere(const Vector3& center, float radius) { calls_.push_back({Shape::WireSphere, color, center, {}, radius}); }
    void DrawLine(const Vector3& from, const Vector3& to) { calls_.push_back({Shape::Line, color, from, to, 0.f}); }
    void DrawCube(const Vector3& center, const Vector3& size) { calls_.push_back({Shape::Cube, color, center, size, 0.f}); }
    void DrawWireCube(const Vector3& center, const Vector3& size) { calls_.push_back({Shape::WireCube, color, center, size, 0.f}); }

    const std::vector<Call>& Calls() const { return calls_; }
    void Clear() { calls_.clear(); }

private:
    std::vector<Call> calls_;
};

}  // namespace engine
