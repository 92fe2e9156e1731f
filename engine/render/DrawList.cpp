/*
 * Gathers a frame's triangles in one vertex array and cuts it into batches by state. Only the last
 * batch can grow, so triangles keep the order they were added in, which alpha blending depends on.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
std::uint32_t Byte(float v) {
    // The negated test also sends NaN to 0; lround never sees it.
    if (!(v > 0.f)) return 0;
    if (v >= 1.f) return 255;
    return static_cast<std::uint32_t>(std::lround(v * 255.f));
}
}  // namespace

std::uint32_t Vertex::Pack(const Color& c) { return Byte(c.r) | (Byte(c.g) << 8) | (Byte(c.b) << 16) | (Byte(c.a) << 24); }

void DrawList::AddTriangles(const DrawState& state, const Vertex* v, std::size_t count) {
    if (count == 0) return;
    if (batches_.empty() || !(batches_.back().state == state))
        batches_.push_back({state, static_cast<std::uint32_t>(vertices_.size()), 0});
    vertices_.insert(vertices_.end(), v, v + count);
    batches_.back().count += static_cast<std::uint32_t>(count);
}

void DrawList::AddQuad(const DrawState& state, const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d) {
    const Vertex tri[6] = {a, b, c, a, c, d};
    AddTriangles(state, tri, 6);
}

}  // namespace engine
