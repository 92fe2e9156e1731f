#include "engine/navigation/NavMeshGeometry.h"

namespace engine {

void NavMeshGeometry::AddTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    const int base = static_cast<int>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    indices.push_back(base);
    indices.push_back(base + 1);
    indices.push_back(base + 2);
}

void NavMeshGeometry::AddQuad(glm::vec3 center, float sizeX, float sizeZ) {
    const float x0 = center.x - sizeX * 0.5f, x1 = center.x + sizeX * 0.5f;
    const float z0 = center.z - sizeZ * 0.5f, z1 = center.z + sizeZ * 0.5f;
    const float y = center.y;
    // Recast takes a triangle as walkable when (b-a)x(c-a) points up; this order does.
    AddTriangle({x0, y, z0}, {x0, y, z1}, {x1, y, z1});
    AddTriangle({x0, y, z0}, {x1, y, z1}, {x1, y, z0});
}

void NavMeshGeometry::AddBox(glm::vec3 center, glm::vec3 size) {
    const glm::vec3 lo = center - size * 0.5f;
    const glm::vec3 hi = center + size * 0.5f;
    AddQuad({center.x, hi.y, center.z}, size.x, size.z);
    // Sides are too steep to walk; rasterized, they keep agents off the ground under the box.
    const glm::vec3 c[4] = {{lo.x, 0, lo.z}, {lo.x, 0, hi.z}, {hi.x, 0, hi.z}, {hi.x, 0, lo.z}};
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 a = c[i], b = c[(i + 1) % 4];
        const glm::vec3 a0{a.x, lo.y, a.z}, a1{a.x, hi.y, a.z};
        const glm::vec3 b0{b.x, lo.y, b.z}, b1{b.x, hi.y, b.z};
        AddTriangle(a0, a1, b1);
        AddTriangle(a0, b1, b0);
    }
}

}  // namespace engine
