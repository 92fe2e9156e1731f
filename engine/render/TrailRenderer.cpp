#include "engine/render/TrailRenderer.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

void TrailRenderer::Reflect(TypeBuilder<TrailRenderer>& t) {
    t.Field("emitting", &TrailRenderer::emitting_)
        .Field("time", &TrailRenderer::time_)
        .Field("width", &TrailRenderer::width_)
        .Field("minVertexDistance", &TrailRenderer::minVertexDistance_);
}

void TrailRenderer::LateUpdate() {
    const double now = Time::timeAsDouble();
    points_.erase(std::remove_if(points_.begin(), points_.end(), [&](const Point& p) { return now - p.time > time_; }),
                  points_.end());
    if (!emitting_) return;
    const Vector3 here = transform()->position();
    if (points_.empty() || Math::Distance(points_.back().position, here) >= minVertexDistance_) points_.push_back({here, now});
}

ENGINE_REGISTER_TYPE(TrailRenderer);

}  // namespace engine
