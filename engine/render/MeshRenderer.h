#pragma once
// A simple solid drawn at its object's transform: a plane (1 x 1 on the local XZ plane, facing +y),
// a box (unit cube), a cylinder or disc (unit diameter, unit height along y; a few segments make
// a pentagon or a hexagon) or a sphere (unit diameter). Its colour multiplies an optional texture
// from the art folder, repeated `tiling` times across each face. A see-through colour draws with
// the transparent geometry; lit faces are shaded by a fixed sun.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/render/DrawList.h"

namespace engine {

enum class MeshShape { Plane, Box, Cylinder, Sphere };

class MeshRenderer : public Component {
public:
    MeshShape shape = MeshShape::Plane;
    Color color = Color::White();
    std::string texture;  // file under the art folder; empty: plain colour
    Vector2 tiling{1.f, 1.f};
    int segments = 24;
    bool lit = true;
    // A cylinder's end discs (off for a band seen from inside, such as a sky).
    bool caps = true;
    // Drawn after lower orders among meshes at the same depth (ground markings over the grass).
    int sortingOrder = 0;

    bool transparent() const { return color.a < 0.999f; }
    // The solid's triangles in world space.
    void AppendTriangles(std::vector<Vertex>& out) const;
    // The shape's triangles in its own space, before the transform.
    static void AppendShape(MeshShape shape, int segments, const Vector2& tiling, bool caps, std::vector<Vertex>& out);

    static void Reflect(TypeBuilder<MeshRenderer>& t);
};

}  // namespace engine
