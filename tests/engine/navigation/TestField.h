#pragma once

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace engine::test {

// A flat 40 x 40 m field with an 8 x 1 x 8 m box in the middle; its top is an island out of reach.
constexpr float kBoxHalf = 4.0f;

inline const NavMesh& TestField() {
    static const std::unique_ptr<NavMesh> mesh = [] {
        NavMeshGeometry g;
        g.AddQuad({0, 0, 0}, 40, 40);
        g.AddBox({0, 0.5f, 0}, {8, 1, 8});
        std::string error;
        auto m = NavMesh::Build(g.vertices, g.indices, NavMeshBuildSettings{}, &error);
        EXPECT_NE(m, nullptr) << error;
        return m;
    }();
    return *mesh;
}

// Horizontal distance from p to the box footprint; 0 inside it.
inline float DistanceToBox(glm::vec3 p) {
    const float dx = std::max(std::abs(p.x) - kBoxHalf, 0.0f);
    const float dz = std::max(std::abs(p.z) - kBoxHalf, 0.0f);
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace engine::test
