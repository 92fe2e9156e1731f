#pragma once

#include <glm/glm.hpp>

#include <vector>

namespace engine {

// Walkable triangle soup gathered from a scene, handed to NavMesh::Build.
class NavMeshGeometry {
public:
    std::vector<glm::vec3> vertices;
    std::vector<int> indices;  // three per triangle

    // A flat horizontal rectangle centred on `center`, facing up.
    void AddQuad(glm::vec3 center, float sizeX, float sizeZ);
    // The top and the four sides of a box (no bottom): the top is walkable, the sides block.
    void AddBox(glm::vec3 center, glm::vec3 size);

private:
    void AddTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 c);
};

}  // namespace engine
