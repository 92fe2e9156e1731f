/*
 * Builds the triangles of four simple solids and bakes placement, colour and lighting into their
 * vertices on the CPU. AppendTriangles has AppendShape add white geometry of unit size in local
 * space, then moves and colours what was just added. Triangles share no vertices, so flat shading
 * can give a face one colour without touching its neighbour. The texture name plays no part in
 * this; it matters to the code that draws the result.
 */
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"

namespace engine {

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
    // The 3 to 64 range on segments matches the clamp in AppendShape, which also covers values set
    // from code.
    t.Field("shape", &MeshRenderer::shape)
        .Field("color", &MeshRenderer::color)
        .Field("texture", &MeshRenderer::texture)
        .Field("tiling", &MeshRenderer::tiling)
        .Field("segments", &MeshRenderer::segments, {.range = std::pair{3.f, 64.f}})
        .Field("lit", &MeshRenderer::lit)
        .Field("caps", &MeshRenderer::caps)
        .Field("sortingOrder", &MeshRenderer::sortingOrder);
}

namespace {
// The triangles a-b-c and a-c-d share the diagonal a-c. Corners must follow the outline in order,
// because that order decides which way the normal computed in AppendTriangles points. Texture
// coordinates run from zero at a to the full tiling at c.
void Quad(std::vector<Vertex>& out, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 tiling) {
    const std::uint32_t w = 0xffffffffu;
    const Vertex va{a, {0, 0}, w}, vb{b, {tiling.x, 0}, w}, vc{c, {tiling.x, tiling.y}, w}, vd{d, {0, tiling.y}, w};
    out.insert(out.end(), {va, vb, vc, va, vc, vd});
}
}  // namespace

void MeshRenderer::AppendShape(MeshShape shape, int segments, const Vector2& tiling, bool caps, std::vector<Vertex>& out) {
    const std::uint32_t w = 0xffffffffu;
    // Zero segments would divide by zero below, and fewer than three enclose no volume.
    segments = std::clamp(segments, 3, 64);
    switch (shape) {
        case MeshShape::Plane:
            Quad(out, {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, tiling);
            break;
        case MeshShape::Box: {
            const float h = 0.5f;
            Quad(out, {-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}, tiling);      // top
            Quad(out, {-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}, tiling);  // bottom
            Quad(out, {-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, tiling);  // -z
            Quad(out, {h, -h, h}, {-h, -h, h}, {-h, h, h}, {h, h, h}, tiling);      // +z
            Quad(out, {h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}, tiling);      // +x
            Quad(out, {-h, -h, h}, {-h, -h, -h}, {-h, h, -h}, {-h, h, h}, tiling);  // -x
            break;
        }
        case MeshShape::Cylinder: {
            const float r = 0.5f;
            for (int i = 0; i < segments; ++i) {
                // The end angle of one side uses the same expression as the start angle of the
                // next, so neighbouring sides meet exactly.
                const float a0 = 2.f * Math::Pi * i / segments, a1 = 2.f * Math::Pi * (i + 1) / segments;
                const Vector3 p0(r * std::cos(a0), 0, r * std::sin(a0)), p1(r * std::cos(a1), 0, r * std::sin(a1));
                const float u0 = tiling.x * i / segments, u1 = tiling.x * (i + 1) / segments;
                const Vector3 up(0, 0.5f, 0);
                // Side.
                out.insert(out.end(), {Vertex{p0 - up, {u0, 0}, w}, Vertex{p1 - up, {u1, 0}, w}, Vertex{p1 + up, {u1, tiling.y}, w},
                                       Vertex{p0 - up, {u0, 0}, w}, Vertex{p1 + up, {u1, tiling.y}, w}, Vertex{p0 + up, {u0, tiling.y}, w}});
                if (!caps) continue;
                // Rim points lie within -0.5 to 0.5, so adding 0.5 maps the disc into 0 to 1
                // before tiling.
                auto cap = [&](const Vector3& q) { return Vector2(0.5f + q.x, 0.5f + q.z) * tiling; };
                out.insert(out.end(), {Vertex{up, cap({0, 0, 0}), w}, Vertex{p0 + up, cap(p0), w}, Vertex{p1 + up, cap(p1), w}});
                // p1 comes before p0 here, the reverse of the top disc, so that this one faces
                // down.
                out.insert(out.end(), {Vertex{-up, cap({0, 0, 0}), w}, Vertex{p1 - up, cap(p1), w}, Vertex{p0 - up, cap(p0), w}});
            }
            break;
        }
        case MeshShape::Sphere: {
            // 24 segments give 12 rings; 3 would give a single ring running from pole to pole with
            // no width, hence the minimum of 2.
            const int rings = std::max(segments / 2, 2);
            auto point = [&](int ring, int seg) {
                const float th = Math::Pi * ring / rings, ph = 2.f * Math::Pi * seg / segments;
                return Vector3(0.5f * std::sin(th) * std::cos(ph), 0.5f * std::cos(th), 0.5f * std::sin(th) * std::sin(ph));
            };
            for (int r = 0; r < rings; ++r)
                for (int s = 0; s < segments; ++s) {
                    const Vector3 a = point(r, s), b = point(r, s + 1), c = point(r + 1, s + 1), d = point(r + 1, s);
                    auto uv = [&](int rr, int ss) { return Vector2(tiling.x * ss / segments, tiling.y * (1.f - float(rr) / rings)); };
                    // At a pole two corners of the cell fall together, so one of its two triangles
                    // collapses to nothing visible.
                    out.insert(out.end(), {Vertex{a, uv(r, s), w}, Vertex{c, uv(r + 1, s + 1), w}, Vertex{b, uv(r, s + 1), w},
                                           Vertex{a, uv(r, s), w}, Vertex{d, uv(r + 1, s), w}, Vertex{c, uv(r + 1, s + 1), w}});
                }
            break;
        }
    }
}

void MeshRenderer::AppendTriangles(std::vector<Vertex>& out) const {
    // The buffer may already hold other objects' world-space vertices, so the loop below must
    // start after them or it would transform them twice.
    const std::size_t first = out.size();
    AppendShape(shape, segments, tiling, caps, out);
    const Matrix4x4 m = transform()->localToWorldMatrix();
    // The sun, from above and a little behind home plate.
    static const Vector3 sun = Math::Normalized(Vector3(0.35f, 0.85f, -0.4f));
    for (std::size_t i = first; i + 2 < out.size(); i += 3) {
        Vector3 p[3];
        for (int k = 0; k < 3; ++k) p[k] = Vector3(m * Vector4(out[i + k].position, 1.f));
        Color c = color;
        if (lit) {
            // Taken from the transformed corners, so the normal already accounts for rotation and
            // uneven scale.
            Vector3 n = glm::cross(p[1] - p[0], p[2] - p[0]);
            const float len = glm::length(n);
            // Collapsed triangles, such as those at a sphere's poles, have no usable normal;
            // dividing by their length would give NaN.
            n = len > 1e-12f ? n / len : Vector3(0, 1, 0);
            // Faces are wound counter-clockwise seen from outside in a y-up, z-forward frame,
            // where the cross product points inwards: turn it round.
            n = -n;
            // Brightness runs from 0.62 facing away from the sun to 1 facing it. An upward face
            // has a dot product of about 0.85 and gets about 0.94. Alpha is left unscaled.
            const float light = 0.62f + 0.38f * std::max(0.f, glm::dot(n, sun));
            c = Color(color.r * light, color.g * light, color.b * light, color.a);
        }
        const std::uint32_t packed = Vertex::Pack(c);
        for (int k = 0; k < 3; ++k) {
            out[i + k].position = p[k];
            out[i + k].color = packed;
        }
    }
}

ENGINE_REGISTER_ENUM(MeshShape, "Plane", "Box", "Cylinder", "Sphere");
ENGINE_REGISTER_TYPE(MeshRenderer);

}  // namespace engine
