/*
 * Turns the scene into draw lists and hands them to the backend, camera by camera, in the Render
 * phase. For a camera the order is opaque meshes, injected features, transparent geometry, then
 * its UI; an overlay UI for the whole frame follows the last camera. The builders share one list,
 * which they clear on entry, so it has to be drawn before the next one runs. Without a backend
 * nothing is built or drawn, but the features are still called.
 */
#include "engine/render/RenderPipeline.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/BuiltinTextures.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SkyGradient.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TrailRenderer.h"

namespace engine {

namespace {

// A function-local static is constructed on first use, so a builder can be installed during static
// initialisation. It is shared by every pipeline in the process.
RenderPipeline::UIBuilder& GlobalUIBuilder() {
    static RenderPipeline::UIBuilder b;
    return b;
}

// A tiny deterministic hash: particles must never draw from the game's random stream.
float Hash01(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    // The low 24 bits fit a float exactly, so the result covers 0 to 1 with both ends included. An
    // input of 0 gives 0.
    return static_cast<float>(x & 0xffffff) / static_cast<float>(0xffffff);
}

}  // namespace

// One sortable piece of transparent geometry. It refers to its vertices by offset and count rather
// than by pointer, because the shared vertex buffer may reallocate while later pieces are added.
struct RenderPipeline::Item {
    float distance;
    int order;
    std::uint32_t first;
    std::uint32_t count;
    DrawState state;
};

RenderPipeline::RenderPipeline(Engine&) {}
RenderPipeline::~RenderPipeline() = default;

void RenderPipeline::SetUIBuilder(UIBuilder builder) { GlobalUIBuilder() = std::move(builder); }

void RenderPipeline::AddInjection(std::shared_ptr<RenderInjection> feature) {
    if (!feature) return;
    // Create runs before the feature joins the list, and runs again if the same feature is added a
    // second time.
    feature->Create();
    injections_.push_back(std::move(feature));
}

// Matches by address and drops every entry for that feature; an unknown or null pointer changes
// nothing.
void RenderPipeline::RemoveInjection(const RenderInjection* feature) {
    injections_.erase(std::remove_if(injections_.begin(), injections_.end(), [&](const auto& f) { return f.get() == feature; }),
                    injections_.end());
}

CameraTargetDescription RenderPipeline::TargetFor(const Camera& camera) {
    CameraTargetDescription d;
    // A size or sample count below 1 is raised to 1, so the description stays valid even for a
    // camera without pixels.
    d.width = std::max(camera.pixelWidth(), 1);
    d.height = std::max(camera.pixelHeight(), 1);
    d.samples = std::max(camera.msaaSamples(), 1);
    return d;
}

Matrix4x4 RenderPipeline::ViewMatrix(const Camera& camera) {
    const Transform* t = camera.transform();
    // Rotation and position only: a scaled camera object does not squash the picture.
    const Matrix4x4 world = glm::translate(Matrix4x4(1.f), t->position()) * glm::mat4_cast(t->rotation());
    // The inverse of the camera's placement takes world points into camera space.
    return glm::inverse(world);
}

Matrix4x4 RenderPipeline::ProjectionMatrix(const Camera& camera) {
    // The limits keep the matrix finite: near stays above zero and far stays beyond near. With
    // near 0.3 and far 0.1, far becomes 0.3003.
    const float nearPlane = std::max(camera.nearClipPlane(), 1e-4f);
    const float farPlane = std::max(camera.farClipPlane(), nearPlane * 1.001f);
    const float fov = std::clamp(camera.fieldOfView(), 1.f, 179.f) * Math::Deg2Rad;
    // Forward is +z, as in Camera::WorldToScreenPoint.
    return glm::perspectiveLH_NO(fov, camera.aspect(), nearPlane, farPlane);
}

// Remembers one matrix, keyed by the position and rotation it was built from rather than by
// camera, so alternating cameras recompute but never get each other's view. The returned reference
// is overwritten by a later call, which is why Render copies it.
const Matrix4x4& RenderPipeline::ViewOf(const Camera& camera) {
    const Transform* t = camera.transform();
    const Vector3 position = t->position();
    const Quaternion rotation = t->rotation();
    ViewMemo& m = viewMemo_;
    if (!m.known || !Math::SameBits(m.position, position) || !Math::SameBits(m.rotation, rotation)) {
        m.matrix = ViewMatrix(camera);
        m.position = position;
        m.rotation = rotation;
        m.known = true;
    }
    return m.matrix;
}

// Works like ViewOf. The key is made of the four camera values ProjectionMatrix reads, before
// clamping; if that function comes to depend on another one, it must be added here too.
const Matrix4x4& RenderPipeline::ProjectionOf(const Camera& camera) {
    const float nearPlane = camera.nearClipPlane(), farPlane = camera.farClipPlane();
    const float fieldOfView = camera.fieldOfView(), aspect = camera.aspect();
    ProjectionMemo& m = projectionMemo_;
    if (!m.known || !Math::SameBits(m.nearPlane, nearPlane) || !Math::SameBits(m.farPlane, farPlane) ||
        !Math::SameBits(m.fieldOfView, fieldOfView) || !Math::SameBits(m.aspect, aspect)) {
        m.matrix = ProjectionMatrix(camera);
        m.nearPlane = nearPlane;
        m.farPlane = farPlane;
        m.fieldOfView = fieldOfView;
        m.aspect = aspect;
        m.known = true;
    }
    return m.matrix;
}

void RenderPipeline::RunPhase(FramePhase phase, Engine& engine) {
    if (phase != FramePhase::Render) return;
    Render(engine);
}

void RenderPipeline::Render(Engine& engine) {
    // Taken first, into buffers kept between frames: features may add cameras or features.
    std::vector<Camera*> cameras = std::move(cameras_);
    // The recycled buffer still holds last frame's pointers, which may no longer be valid.
    cameras.clear();
    // The list is complete before any feature runs, so a camera added by a feature waits for the
    // next frame.
    engine.scene().ForEachObjectOfType<Camera>([&cameras](Camera* c) {
        if (c->isActiveAndEnabled()) cameras.push_back(c);
    });
    camerasDrawn_ = 0;
    if (!backend_) {
        // Headless: nothing is drawn, but every camera still goes through its features.
        std::vector<std::shared_ptr<RenderInjection>> features = std::move(injectionsNow_);
        for (Camera* c : cameras) {
            CameraRenderContext ctx{*c, TargetFor(*c), nullptr, ViewOf(*c), ProjectionOf(*c)};
            // Copied afresh for each camera: a feature may add or remove features while the loop
            // runs, and the shared pointers keep a removed one alive until the loop is done. A
            // change takes effect from the next camera.
            features.assign(injections_.begin(), injections_.end());
            for (const auto& f : features) f->AfterOpaques(ctx);
            ++camerasDrawn_;
        }
        // Emptied before it is stored, so the kept buffer does not prolong the life of removed
        // features.
        features.clear();
        injectionsNow_ = std::move(features);
        cameras_ = std::move(cameras);
        return;
    }
    const int frameW = std::max(Screen::width(), 1), frameH = std::max(Screen::height(), 1);
    backend_->BeginFrame(frameW, frameH);
    SkyColors sky;
    const SkyGradient* gradient = engine.scene().FindObjectOfType<SkyGradient>();
    if (gradient && gradient->enabled()) sky = {gradient->zenithColor, gradient->horizonColor, gradient->groundColor};
    for (Camera* c : cameras) {
        // A camera without pixels is skipped with a backend, features included, and is not counted
        // as drawn.
        if (c->pixelWidth() < 1 || c->pixelHeight() < 1) continue;
        const CameraTargetDescription target = TargetFor(*c);
        const Matrix4x4 view = ViewOf(*c), projection = ProjectionOf(*c);
        const Matrix4x4 viewProjection = projection * view;
        // A null sky makes the backend clear to the camera's own background.
        backend_->BeginCamera(*c, target, viewProjection, gradient && gradient->enabled() ? &sky : nullptr);
        BuildOpaque(engine, *c, list_);
        backend_->Draw(list_, viewProjection);
        // With no features, resolving the colour and binding the target again are both avoided.
        if (!injections_.empty()) {
            CameraRenderContext ctx{*c, target, backend_->ActiveColor(), view, projection};
            // The loop walks a copy, for the same reason as in the headless branch.
            for (const auto& f : std::vector(injections_)) f->AfterOpaques(ctx);
            backend_->RestoreCamera();
        }
        BuildTransparent(engine, *c, list_);
        backend_->Draw(list_, viewProjection);
        BuildUI(engine, c, target.width, target.height, list_);
        // UI vertices are in pixels, with the origin at the bottom left of the camera's target.
        if (!list_.empty())
            backend_->Draw(list_, glm::ortho(0.f, static_cast<float>(target.width), 0.f, static_cast<float>(target.height)));
        backend_->EndCamera(*c);
        ++camerasDrawn_;
    }
    backend_->BeginOverlay();
    // A null camera asks the builder for the overlay, laid out over the whole frame.
    BuildUI(engine, nullptr, frameW, frameH, list_);
    if (!list_.empty()) backend_->Draw(list_, glm::ortho(0.f, static_cast<float>(frameW), 0.f, static_cast<float>(frameH)));
    backend_->EndFrame();
    cameras_ = std::move(cameras);
}

void RenderPipeline::BuildUI(Engine& engine, const Camera* camera, int width, int height, DrawList& list) {
    list.Clear();
    // With no builder installed the list stays empty, and Render skips the draw.
    if (GlobalUIBuilder()) GlobalUIBuilder()(engine, camera, width, height, list);
}

// The camera is not consulted: enabled opaque meshes are added without culling, wherever it looks.
void RenderPipeline::BuildOpaque(Engine& engine, const Camera&, DrawList& list) {
    list.Clear();
    std::vector<MeshRenderer*> meshes = engine.scene().FindObjectsOfType<MeshRenderer>();
    // By order (ground markings over the grass), then by picture so that meshes sharing one join
    // into one draw.
    std::stable_sort(meshes.begin(), meshes.end(), [](const MeshRenderer* a, const MeshRenderer* b) {
        // Order has to outrank texture, or grouping by picture could put the grass after its
        // markings. The sort is stable, so full ties keep the order in which the scene returned
        // them.
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->texture < b->texture;
    });
    std::vector<Vertex> scratch;
    for (const MeshRenderer* m : meshes) {
        if (!m->enabled() || m->transparent()) continue;
        // AppendTriangles adds to the end, so the previous mesh must be cleared out first.
        scratch.clear();
        m->AppendTriangles(scratch);
        DrawState s;
        s.texture = MeshTexture(engine, m->texture);
        s.repeat = !m->texture.empty();
        list.AddTriangles(s, scratch.data(), scratch.size());
    }
}

// Resolves a file name to a texture, loading it on first use. An empty name gives null, meaning
// plain colour. A failed load is cached as null too, so the error is logged once rather than every
// frame, and the mesh shows magenta until the cache is cleared.
const Texture2D* RenderPipeline::MeshTexture(Engine& engine, const std::string& file) {
    if (file.empty()) return nullptr;
    auto it = meshTextures_.find(file);
    if (it == meshTextures_.end()) {
        std::string error;
        // Just the sprite's texture is used here, so the pivot and scale passed in have no effect
        // on meshes.
        auto sprite = engine.Module<SpriteLibrary>().Load(file, {0.5f, 0.5f}, 100.f, &error);
        if (!sprite) Debug::LogError(error + "; drawn magenta");
        it = meshTextures_.emplace(file, sprite ? sprite->texture() : nullptr).first;
    }
    return it->second ? it->second.get() : BuiltinTextures::Magenta();
}

// Textures are looked up again after a scene change, which also gives failed files another try.
void RenderPipeline::OnSceneUnloading(Scene&) { meshTextures_.clear(); }

// Gathers sprites, trails, particle bursts and see-through meshes into one vertex buffer, records
// an item for each, then sorts the items and emits them. Blending depends on draw order, so the
// kinds have to be sorted together. An item is placed by a single distance, so its own triangles
// are not sorted among themselves.
void RenderPipeline::BuildTransparent(Engine& engine, const Camera& camera, DrawList& list) {
    list.Clear();
    std::vector<Item> items;
    std::vector<Vertex> verts;
    const Vector3 eye = camera.transform()->position();
    const Vector3 camRight = camera.transform()->right(), camUp = camera.transform()->up();
    // Call this after appending an object's vertices, with the buffer size from before; what lies
    // beyond that offset becomes the item. Objects that added nothing are dropped.
    auto add = [&](const Vector3& centre, int order, const DrawState& state, std::size_t first) {
        if (verts.size() == first) return;
        items.push_back({Math::Distance(centre, eye), order, static_cast<std::uint32_t>(first),
                         static_cast<std::uint32_t>(verts.size() - first), state});
    };
    DrawState alpha;
    alpha.blend = BlendMode::Alpha;
    // Transparent surfaces must not hide one another through the depth buffer; the sort below
    // settles their order.
    alpha.depthWrite = false;

    for (const SpriteRenderer* r : engine.scene().FindObjectsOfType<SpriteRenderer>()) {
        if (!r->enabled()) continue;
        const Transform* t = r->transform();
        const Matrix4x4 m = t->localToWorldMatrix();
        const Sprite* sp = r->sprite().get();
        Vector2 lo, hi, uv0(0.f), uv1(1.f);
        DrawState s = alpha;
        if (sp && sp->texture()) {
            const float ppu = sp->pixelsPerUnit() > 0.f ? sp->pixelsPerUnit() : 100.f;
            // Pivot and rectangle are in pixels, and dividing by pixels per unit gives local
            // units. A 200 x 100 rectangle with its pivot at (100, 50) and 100 pixels per unit
            // spans (-1, -0.5) to (1, 0.5).
            lo = -sp->pivot() / ppu;
            hi = lo + sp->rect().size() / ppu;
            const float tw = static_cast<float>(sp->texture()->width()), th = static_cast<float>(sp->texture()->height());
            // The rectangle may be part of a larger picture: pixels 64 to 128 of a 256 wide
            // texture give 0.25 to 0.5.
            uv0 = sp->rect().min() / Vector2(tw, th);
            uv1 = sp->rect().max() / Vector2(tw, th);
            s.texture = sp->texture().get();
        } else {
            // Without a picture the sprite becomes a disc one unit across.
            lo = Vector2(-0.5f);
            hi = Vector2(0.5f);
            s.texture = BuiltinTextures::Disc();
        }
        // Swapping texture coordinates mirrors the picture inside its quad; the quad itself stays
        // put, even with an off-centre pivot.
        if (r->flipX()) std::swap(uv0.x, uv1.x);
        if (r->flipY()) std::swap(uv0.y, uv1.y);
        const std::uint32_t col = Vertex::Pack(r->color());
        auto at = [&](float x, float y) { return Vector3(m * Vector4(x, y, 0.f, 1.f)); };
        const std::size_t first = verts.size();
        const Vertex a{at(lo.x, lo.y), {uv0.x, uv0.y}, col}, b{at(hi.x, lo.y), {uv1.x, uv0.y}, col},
            c{at(hi.x, hi.y), {uv1.x, uv1.y}, col}, d{at(lo.x, hi.y), {uv0.x, uv1.y}, col};
        verts.insert(verts.end(), {a, b, c, a, c, d});
        add(t->position(), r->sortingOrder(), s, first);
    }

    const double now = Time::timeAsDouble();
    for (const TrailRenderer* tr : engine.scene().FindObjectsOfType<TrailRenderer>()) {
        // A ribbon needs two points to have a direction.
        if (!tr->enabled() || tr->points().size() < 2) continue;
        const auto& pts = tr->points();
        const std::size_t first = verts.size();
        auto edge = [&](std::size_t i, Vector3& left, Vector3& right, std::uint32_t& col) {
            // The direction at a point runs between its two neighbours, which smooths the bends;
            // at either end the point itself stands in for the missing neighbour.
            const Vector3 prev = pts[i > 0 ? i - 1 : i].position, next = pts[i + 1 < pts.size() ? i + 1 : i].position;
            const Vector3 along = next - prev;
            // Perpendicular to both the trail and the line to the eye, so the ribbon turns its
            // flat side to the camera.
            Vector3 side = glm::cross(along, eye - pts[i].position);
            const float len = glm::length(side);
            // The cross product vanishes when the trail points straight at the eye or its points
            // coincide.
            side = len > 1e-9f ? side / len : camRight;
            // Thin trails stay visible from afar: at least about a pixel and a half wide.
            const float dist = Math::Distance(eye, pts[i].position);
            // The view's height at this distance divided by the pixel height is the size of one
            // pixel. At distance 10, with a 60 degree field of view and 1080 pixels, that is about
            // 0.0107, so the minimum is 0.016.
            const float minWidth = dist * 2.f * std::tan(camera.fieldOfView() * Math::Deg2Rad * 0.5f) /
                                   std::max(camera.pixelHeight(), 1) * 1.5f;
            // Age is 0 for a fresh point and 1 at the end of the trail's time. Halfway, the width
            // is down to 70 percent and the alpha is 0.425. The alpha is clamped because age can
            // pass 1.
            const float age = tr->time() > 0.f ? static_cast<float>((now - pts[i].time) / tr->time()) : 1.f;
            const float half = std::max(tr->width(), minWidth) * 0.5f * (1.f - 0.6f * age);
            left = pts[i].position - side * half;
            right = pts[i].position + side * half;
            col = Vertex::Pack(Color(1.f, 1.f, 1.f, std::clamp(0.85f * (1.f - age), 0.f, 1.f)));
        };
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            Vector3 l0, r0, l1, r1;
            std::uint32_t c0, c1;
            edge(i, l0, r0, c0);
            // The next segment computes this same edge again with the same result, so the ribbon
            // has no seams.
            edge(i + 1, l1, r1, c1);
            const Vertex a{l0, {0, 0}, c0}, b{r0, {1, 0}, c0}, c{r1, {1, 1}, c1}, d{l1, {0, 1}, c1};
            verts.insert(verts.end(), {a, b, c, a, c, d});
        }
        DrawState s = alpha;
        add(pts.back().position, 0, s, first);
    }

    for (const ParticleEffect* pe : engine.scene().FindObjectsOfType<ParticleEffect>()) {
        if (!pe->enabled() || !pe->isPlaying() || pe->playPositions().empty()) continue;
        // The floor keeps the division by duration below from hitting zero.
        const float duration = std::max(pe->duration(), 0.05f);
        const float t = static_cast<float>(now - pe->startedAt());
        if (t < 0.f || t > duration) continue;
        const Vector3 origin = pe->playPositions().back();
        // Seeding from the play count gives a burst the same particles in every frame while a new
        // play looks different. A burst uses 42 consecutive hash inputs, far fewer than the step
        // of 7919, so successive plays do not reuse each other's.
        const auto seed = static_cast<std::uint32_t>(pe->playCount()) * 7919u;
        const std::size_t first = verts.size();
        constexpr int Count = 14;
        for (int i = 0; i < Count; ++i) {
            const float ang = 2.f * Math::Pi * Hash01(seed + i * 3u);
            const float speed = 0.8f + 1.4f * Hash01(seed + i * 3u + 1u);
            const float rise = 1.0f + 1.5f * Hash01(seed + i * 3u + 2u);
            const Vector3 v(std::cos(ang) * speed, rise, std::sin(ang) * speed);
            // The position is computed directly from the elapsed time, so no particle state is
            // stored and the frame rate does not matter. The last term is half of 9.8 times t
            // squared, the fall under gravity.
            Vector3 p = origin + v * t + Vector3(0.f, -4.9f * t * t, 0.f);
            // Held just above world height zero, so falling particles slide along the ground
            // there.
            p.y = std::max(p.y, 0.02f);
            const float life = t / duration;
            // This is half the quad's side, growing from 0.09 to 0.17 while the alpha fades from
            // 0.8 to 0.
            const float size = 0.09f + 0.08f * life;
            const std::uint32_t col = Vertex::Pack(Color(0.78f, 0.64f, 0.46f, 0.8f * (1.f - life)));
            const Vector3 r = camRight * size, u = camUp * size;
            const Vertex a{p - r - u, {0, 0}, col}, b{p + r - u, {1, 0}, col}, c{p + r + u, {1, 1}, col}, d{p - r + u, {0, 1}, col};
            verts.insert(verts.end(), {a, b, c, a, c, d});
        }
        DrawState s = alpha;
        s.texture = pe->texture().empty() ? BuiltinTextures::Disc() : MeshTexture(engine, pe->texture());
        add(origin, 0, s, first);
    }

    std::vector<Vertex> scratch;
    for (const MeshRenderer* m : engine.scene().FindObjectsOfType<MeshRenderer>()) {
        if (!m->enabled() || !m->transparent()) continue;
        const std::size_t first = verts.size();
        // Appends straight to the shared buffer; AppendTriangles leaves the vertices before its
        // starting point alone.
        m->AppendTriangles(verts);
        DrawState s = alpha;
        s.texture = MeshTexture(engine, m->texture);
        s.repeat = !m->texture.empty();
        add(m->transform()->position(), m->sortingOrder, s, first);
    }

    // Lower orders first; within an order, far before near.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        // Items of order 0 at distances 5 and 20 and one of order 1 at 50 are drawn as 20, 5, 50.
        if (a.order != b.order) return a.order < b.order;
        return a.distance > b.distance;
    });
    // The vertex buffer no longer grows at this point, so offsets can now be turned into pointers.
    for (const Item& it : items) list.AddTriangles(it.state, verts.data() + it.first, it.count);
}

}  // namespace engine
