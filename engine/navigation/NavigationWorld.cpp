/*
 * Collects the shapes marked walkable on scene objects, turns those of active objects into one
 * world-space triangle list and gets a navigation mesh for it. Marks arrive from the "walkable"
 * scene key or from SetWalkable and wait, keyed by instance id, for the next Rebuild, which scene
 * activation runs. Unloading a scene drops the mesh but leaves the marks. Agents hold a raw
 * pointer to the mesh, so whatever changes mesh_ must also call HandToAgents.
 */
#include "engine/navigation/NavigationWorld.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavMeshGeometry.h"
#include "engine/navigation/PathAgent.h"

namespace engine {
namespace {

constexpr const char* kWalkableForm = "{\"quad\": [sizeX, sizeZ]} or {\"box\": [sizeX, sizeY, sizeZ]}";

// The single key names the shape and its value holds the sizes; anything else throws a FieldError.
NavigationWorld::Walkable ReadWalkable(const Json& j) {
    if (!j.is_object() || j.size() != 1) throw FieldError(std::string("expected ") + kWalkableForm);
    NavigationWorld::Walkable w;
    const std::string& key = j.begin().key();
    const Json& value = j.begin().value();
    LoadContext none;
    if (key == "quad") {
        Vector2 size;
        try {
            FieldCodec<Vector2>::Read(size, value, none);
        } catch (const FieldError& e) {
            throw FieldError(std::string("quad: ") + e.what());
        }
        w.shape = NavigationWorld::Walkable::Shape::Quad;
        // The second number of a quad is its depth along z: [4, 6] becomes {4, 0, 6}.
        w.size = {size.x, 0.0f, size.y};
    } else if (key == "box") {
        try {
            FieldCodec<Vector3>::Read(w.size, value, none);
        } catch (const FieldError& e) {
            throw FieldError(std::string("box: ") + e.what());
        }
        w.shape = NavigationWorld::Walkable::Shape::Box;
        // Written as !(y > 0) so that NaN is refused too; infinity passes that test and needs
        // isfinite. Only a box is checked here, as a quad's y is 0 by design.
        if (!(w.size.y > 0.0f) || !std::isfinite(w.size.y)) throw FieldError("box: sizes must be above zero");
    } else {
        throw FieldError(fmt::format("unknown shape \"{}\", expected {}", key, kWalkableForm));
    }
    if (!(w.size.x > 0.0f) || !(w.size.z > 0.0f) || !std::isfinite(w.size.x) || !std::isfinite(w.size.z))
        throw FieldError(key + ": sizes must be above zero");
    return w;
}

// The constant exists for its initializer, which registers the key handler during static
// initialization.
[[maybe_unused]] const bool kWalkableKeyRegistered = [] {
    SceneLoader::RegisterObjectKey("walkable", [](GameObject& go, const Json& j) {
        const NavigationWorld::Walkable w = ReadWalkable(j);
        Engine* engine = go.scene() && go.scene()->engine() ? go.scene()->engine() : Engine::Current();
        if (!engine) throw FieldError("no engine to hold the navigation mesh");
        engine->Module<NavigationWorld>().SetWalkable(go, w);
    });
    return true;
}();

// The shape in the object's frame, appended in world space.
void AppendWorldShape(const GameObject& go, const NavigationWorld::Walkable& w, NavMeshGeometry& out) {
    // Built around the origin, then moved by the object's matrix; w = 1 lets the translation
    // apply. Local indices start at 0, so they shift by the vertices already present: after one
    // quad (6 vertices), local index 2 becomes 8.
    NavMeshGeometry local;
    if (w.shape == NavigationWorld::Walkable::Shape::Quad)
        local.AddQuad(Vector3(0.0f), w.size.x, w.size.z);
    else
        local.AddBox(Vector3(0.0f), w.size);
    const Matrix4x4 m = go.transform()->localToWorldMatrix();
    const int base = static_cast<int>(out.vertices.size());
    for (const Vector3& v : local.vertices) out.vertices.push_back(Vector3(m * Vector4(v, 1.0f)));
    for (int i : local.indices) out.indices.push_back(base + i);
}

}  // namespace

NavigationWorld::NavigationWorld(Engine&) {}

NavigationWorld::~NavigationWorld() {
    // Agents may outlive this world; with world_ null, their OnDisable no longer calls Unregister
    // on it.
    for (PathAgent* a : agents_) a->AttachMesh(nullptr, nullptr);
}

void NavigationWorld::SetWalkable(GameObject& object, Walkable walkable) {
    walkables_[object.GetInstanceID()] = Entry{Ref<GameObject>(&object), walkable};
}

void NavigationWorld::ClearWalkable(GameObject& object) { walkables_.erase(object.GetInstanceID()); }

bool NavigationWorld::IsWalkable(const GameObject& object) const {
    auto it = walkables_.find(object.GetInstanceID());
    // A mark whose object is gone may linger until the next Rebuild, so the reference is tested as
    // well.
    return it != walkables_.end() && it->second.object;
}

bool NavigationWorld::Rebuild(Scene& scene) {
    std::erase_if(walkables_, [](const auto& kv) { return !kv.second.object; });
    NavMeshGeometry geometry;
    for (GameObject* go : scene.AllObjects()) {
        if (!go->IsAlive() || !go->activeInHierarchy()) continue;
        auto it = walkables_.find(go->GetInstanceID());
        // The entry must refer to this very object, not merely share its id.
        if (it != walkables_.end() && it->second.object == go) AppendWorldShape(*go, it->second.walkable, geometry);
    }
    std::shared_ptr<const NavMesh> built;
    // Without geometry `built` stays null and nothing is logged, so the swap below clears the
    // mesh.
    if (!geometry.indices.empty()) {
        std::string error;
        built = NavMesh::Shared(geometry.vertices, geometry.indices, settings_, &error);
        if (!built) Debug::LogError(fmt::format("Scene '{}': {}", scene.name(), error));
    }
    // Agents let go of the old mesh before it is freed.
    std::swap(mesh_, built);
    // `built` now owns the previous mesh until this function returns, which covers the hand-over.
    HandToAgents();
    return mesh_ != nullptr;
}

void NavigationWorld::HandToAgents() {
    for (PathAgent* a : agents_) a->AttachMesh(this, mesh_.get());
}

void NavigationWorld::OnSceneActivating(Scene& scene) { Rebuild(scene); }

void NavigationWorld::OnSceneUnloading(Scene&) {
    mesh_.reset();
    HandToAgents();
}

void NavigationWorld::RunPhase(FramePhase phase, Engine& engine) {
    if (phase != FramePhase::Agents) return;
    const float dt = engine.time().deltaTime;
    // Stepping runs no game code, so the list cannot change under us.
    for (PathAgent* a : agents_) a->Step(dt);
}

// Registering twice adds no second entry, which would step the agent twice a frame. The current
// mesh, or null, is handed over at once, so an agent enabled after the build need not wait for
// another.
void NavigationWorld::Register(PathAgent* agent) {
    if (std::find(agents_.begin(), agents_.end(), agent) == agents_.end()) agents_.push_back(agent);
    agent->AttachMesh(this, mesh_.get());
}

// Leaves the agent's own pointers alone; PathAgent::OnDisable clears them right after.
void NavigationWorld::Unregister(PathAgent* agent) {
    agents_.erase(std::remove(agents_.begin(), agents_.end(), agent), agents_.end());
}

}  // namespace engine
