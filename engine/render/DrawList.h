#pragma once
// What a frame draws, built on the CPU with no graphics calls: triangles in batches that share a
// texture and state. A backend submits the batches in order.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Texture2D;

struct Vertex {
    Vector3 position;
    Vector2 uv;
    std::uint32_t color;  // RGBA8, red in the lowest byte

    static std::uint32_t Pack(const Color& c);
};

enum class BlendMode : std::uint8_t { Opaque, Alpha };

struct DrawState {
    const Texture2D* texture = nullptr;  // null: plain white
    BlendMode blend = BlendMode::Opaque;
    bool depthTest = true;
    bool depthWrite = true;
    bool repeat = false;  // texture coordinates wrap (tiled ground), else clamp
    bool operator==(const DrawState&) const = default;
};

struct DrawBatch {
    DrawState state;
    std::uint32_t first = 0;  // vertex index
    std::uint32_t count = 0;  // vertices, three a triangle
};

class DrawList {
public:
    void Clear() {
        vertices_.clear();
        batches_.clear();
    }
    // Appends triangles; joins the last batch when the state is the same.
    void AddTriangles(const DrawState& state, const Vertex* v, std::size_t count);
    // Corners counter-clockwise from lower-left.
    void AddQuad(const DrawState& state, const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d);

    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<DrawBatch>& batches() const { return batches_; }
    bool empty() const { return batches_.empty(); }

private:
    std::vector<Vertex> vertices_;
    std::vector<DrawBatch> batches_;
};

}  // namespace engine
