#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

namespace detail {
class NearestPolyGrid;
class StraightPathQuery;
}

// Defaults suit a ~100 m field walked by figures 1.8 m tall, 0.3 m wide.
struct NavMeshBuildSettings {
    float cellSize = 0.15f;    // m, horizontal voxel
    float cellHeight = 0.1f;   // m, vertical voxel
    float agentHeight = 1.8f;  // m, clearance needed overhead
    float agentRadius = 0.3f;  // m, kept off walls and edges
    float maxClimb = 0.4f;     // m, step that can be walked up
    float maxSlope = 45.0f;    // degrees
};

// A single-tile navigation mesh with its query. Queries are not thread-safe.
class NavMesh {
public:
    // Default search box half-size for projections: tall, so a point high in the air finds the ground.
    static constexpr glm::vec3 kDefaultExtents{2.0f, 50.0f, 2.0f};

    // Null and a message in *error (if given) on bad geometry, bad settings or no walkable area.
    static std::unique_ptr<NavMesh> Build(const std::vector<glm::vec3>& vertices,
                                          const std::vector<int>& triangleIndices,
                                          const NavMeshBuildSettings& settings, std::string* error);

    // As Build, but a mesh is built once per input: a later call with the same vertices, indices
    // and settings gets the same mesh, kept in memory for the run (the last few inputs), or read
    // back from the cache folder when a file there was written for exactly this input.
    static std::shared_ptr<const NavMesh> Shared(const std::vector<glm::vec3>& vertices,
                                                 const std::vector<int>& triangleIndices,
                                                 const NavMeshBuildSettings& settings, std::string* error);
    // Where Shared keeps its files; empty (the default) keeps none.
    static void SetCacheDirectory(std::filesystem::path directory);
    // Drops the meshes Shared keeps in memory (meshes still in use live on).
    static void ForgetShared();

    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Nearest point on the mesh within the box p +- extents.
    bool ProjectPoint(glm::vec3 p, glm::vec3* out, glm::vec3 extents = kDefaultExtents) const;

    // Corners of the straight path, first the projected start, last the projected end. When the end
    // cannot be reached the path leads to the reachable point nearest to it. False (corners untouched)
    // when start or end projects nowhere.
    bool FindPath(glm::vec3 start, glm::vec3 end, std::vector<glm::vec3>* corners) const;

    // ProjectPoint(dest) and then FindPath(start, the projected dest), in one call: a projection
    // answered from a grid cell whose every point on the ground has that same answer needs no
    // look-up of its own as the end. False, *projected and *corners untouched, when either is.
    bool PathTo(glm::vec3 start, glm::vec3 dest, glm::vec3* projected, std::vector<glm::vec3>* corners) const;

    // What PathTo works out from a destination alone (its projection and the end's nearest
    // polygon), kept by one caller: a figure re-paths to the same spot from wherever it ran to.
    // It is a function of the destination's bits and the mesh, so it holds for as long as both do.
    class Destination {
    public:
        void Forget() { mesh_ = nullptr; }

    private:
        friend class NavMesh;
        const NavMesh* mesh_ = nullptr;  // worked out on this mesh; null: nothing kept
        std::uint32_t bits_[3] = {0, 0, 0};
        bool found_ = false;  // projects, and the projected point has its own answer
        bool over_ = false;
        unsigned int ref_ = 0;
        glm::vec3 onMesh_{0.0f};  // the projection
        glm::vec3 end_{0.0f};     // the path's end: the projection's own nearest point
    };
    // PathTo, taking the destination's part from *kept when it was worked out for these very
    // bits on this mesh, else working it out into *kept.
    bool PathTo(glm::vec3 start, glm::vec3 dest, glm::vec3* projected, std::vector<glm::vec3>* corners,
                Destination* kept) const;

    static float PathLength(const std::vector<glm::vec3>& corners);

private:
    struct NearestEntry;
    struct NearestCache;
    NavMesh();
    // Recast's build up to Detour's tile data; empty and *error on failure.
    static std::vector<unsigned char> BuildData(const std::vector<glm::vec3>& vertices,
                                                const std::vector<int>& triangleIndices,
                                                const NavMeshBuildSettings& settings, std::string* error);
    static std::unique_ptr<NavMesh> FromData(const std::vector<unsigned char>& data, std::string* error);
    // Detour's nearest-polygon query, answered again from a table when asked with the very same
    // input: the mesh never changes once built, so the answer is the same. *overPoly: p is over
    // the polygon found (the nearest point is p at the polygon's height). *fromCell (when given):
    // the grid answered from the small cell the point is in.
    bool FindNearest(const glm::vec3& p, const glm::vec3& extents, unsigned int* ref, glm::vec3* nearest,
                     bool* overPoly, bool* fromCell = nullptr, bool insideTried = false) const;
    // FindPath from the nearest-polygon answers of its ends; corners untouched when it fails.
    bool PathBetween(unsigned int startRef, const glm::vec3& s, bool startOver, unsigned int endRef,
                     const glm::vec3& e, bool endOver, std::vector<glm::vec3>* corners) const;
    // PathBetween by Detour's path and straight path.
    bool PathAcross(unsigned int startRef, const glm::vec3& s, bool startOver, unsigned int endRef,
                    const glm::vec3& e, bool endOver, std::vector<glm::vec3>* corners) const;
    // A table miss: asks the grid or Detour and fills the entry. insideTried: the grid's
    // FindInside already said no for p.
    [[gnu::noinline]] void Answer(const glm::vec3& p, const glm::vec3& extents, const std::uint64_t* key,
                                  NearestEntry* entry, bool insideTried = false) const;
    // FindNearest for a start with the default box: the grid's inside answer straight away, as
    // the table's entry would hold it; a moved start would miss the table anyway.
    bool FindStart(const glm::vec3& start, unsigned int* ref, glm::vec3* nearest, bool* overPoly) const;
    void WorkOut(glm::vec3 dest, Destination* d) const;
    bool PathFrom(glm::vec3 start, const Destination& d, glm::vec3* projected, std::vector<glm::vec3>* corners) const;

    std::unique_ptr<NearestCache> nearest_;
    std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> mesh_;
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query_;
    std::unique_ptr<dtQueryFilter, void (*)(dtQueryFilter*)> filter_;
    std::unique_ptr<detail::NearestPolyGrid> grid_;  // for kDefaultExtents
    std::unique_ptr<detail::StraightPathQuery> straight_;
};

}  // namespace engine
