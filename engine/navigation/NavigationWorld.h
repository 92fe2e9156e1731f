#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/navigation/NavMesh.h"

namespace engine {

class Engine;
class GameObject;
class NavMeshGeometry;
class PathAgent;
class Scene;

// The scene's navigation mesh and the agents walking it.
//
// Walkable geometry is marked per object in the scene file, in the object's local frame (its world
// position, rotation and scale apply), centred on the object:
//   "walkable": {"quad": [sizeX, sizeZ]}          a flat ground facing the object's up
//   "walkable": {"box": [sizeX, sizeY, sizeZ]}    a block: its top is walkable, its sides block
// The mesh is made from the active walkable objects each time a scene activates (built once per
// geometry, see NavMesh::Shared); a scene without any has no mesh, and its agents quietly go
// nowhere. A failed build logs one error and leaves no mesh.
// Agents move in FramePhase::Agents on scaled time.
class NavigationWorld : public EngineModule {
public:
    struct Walkable {
        enum class Shape { Quad, Box };
        Shape shape = Shape::Quad;
        Vector3 size{1.0f};  // a quad uses x and z
    };

    explicit NavigationWorld(Engine& engine);
    ~NavigationWorld() override;

    // Marks (or re-marks) an object walkable; it joins the mesh at the next build.
    void SetWalkable(GameObject& object, Walkable walkable);
    void ClearWalkable(GameObject& object);
    bool IsWalkable(const GameObject& object) const;

    // Rebuilds the mesh from the scene's active walkable objects and hands it to every agent (their
    // paths are dropped). True when a mesh was built.
    bool Rebuild(Scene& scene);
    const NavMesh* navMesh() const { return mesh_.get(); }

    const NavMeshBuildSettings& buildSettings() const { return settings_; }
    void SetBuildSettings(const NavMeshBuildSettings& settings) { settings_ = settings; }

    void RunPhase(FramePhase phase, Engine& engine) override;
    std::uint32_t Phases() const override { return PhaseBit(FramePhase::Agents); }
    void OnSceneActivating(Scene& scene) override;
    void OnSceneUnloading(Scene& scene) override;

private:
    friend class PathAgent;
    void Register(PathAgent* agent);
    void Unregister(PathAgent* agent);
    void HandToAgents();

    struct Entry {
        Ref<GameObject> object;
        Walkable walkable;
    };
    std::unordered_map<std::uint64_t, Entry> walkables_;  // by instance id
    NavMeshBuildSettings settings_;
    std::shared_ptr<const NavMesh> mesh_;  // shared by every scene load of the same geometry
    std::vector<PathAgent*> agents_;
};

}  // namespace engine
