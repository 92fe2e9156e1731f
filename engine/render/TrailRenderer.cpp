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
    // Game time never runs back (its scale is never below zero), so the points lie in the order they
    // were laid and the faded ones are all at the front.
    const auto firstLive =
        std::find_if(points_.begin(), points_.end(), [&](const Point& p) { return !(now - p.time > time_); });
    points_.erase(points_.begin(), firstLive);
    if (!emitting_) return;
    const Vector3 here = transform()->position();
    if (points_.empty() || Math::Distance(points_.back().position, here) >= minVertexDistance_) points_.push_back({here, now});
}

ENGINE_REGISTER_TYPE(TrailRenderer);

}  // namespace engine
