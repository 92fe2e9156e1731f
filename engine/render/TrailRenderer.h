#pragma once
// A ribbon left behind a moving object. Headless it keeps the points it would draw.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

template <class T>
class TypeBuilder;

class TrailRenderer final : public Component {
public:
    struct Point {
        Vector3 position;
        double time;  // game time it was laid
    };

    static void Reflect(TypeBuilder<TrailRenderer>& t);

    // While off, no new points are laid; the old ones still fade out.
    bool emitting() const { return emitting_; }
    void SetEmitting(bool value) { emitting_ = value; }
    // Seconds a point lives.
    float time() const { return time_; }
    void SetTime(float seconds) { time_ = seconds; }
    float width() const { return width_; }
    void SetWidth(float w) { width_ = w; }
    float minVertexDistance() const { return minVertexDistance_; }

    const std::vector<Point>& points() const { return points_; }
    void Clear() { points_.clear(); }

    void LateUpdate() override;

private:
    bool emitting_ = true;
    float time_ = 5.f;
    float width_ = 0.1f;
    float minVertexDistance_ = 0.1f;
    std::vector<Point> points_;
};

}  // namespace engine
