#pragma once
// Detour meshes for tests that check the engine's Detour-side code against Detour's own.
#include <gtest/gtest.h>

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshGeometry.h"

namespace engine::test {

struct DetourMesh {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    ~DetourMesh() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
    // Takes a copy of the tile data.
    bool Init(const unsigned char* bytes, int size) {
        auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
        std::memcpy(data, bytes, size);
        mesh = dtAllocNavMesh();
        if (dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
            dtFree(data);
            return false;
        }
        query = dtAllocNavMeshQuery();
        return !dtStatusFailed(query->init(mesh, 256));
    }
};

// A hand-made tile: each polygon takes 2 * nvp slots (its vertices, then neighbours, unused ones
// 0xffff), in voxels of 0.5 m x 0.1 m over the bounds, for an agent of the game's size.
inline void BuildHandMesh(const std::vector<unsigned short>& verts, const std::vector<unsigned short>& polys,
                          const std::vector<unsigned short>& flags, int nvp, const float (&bmin)[3],
                          const float (&bmax)[3], DetourMesh* out) {
    const int polyCount = static_cast<int>(flags.size());
    std::vector<unsigned char> areas(polyCount, 0);
    dtNavMeshCreateParams p;
    std::memset(&p, 0, sizeof p);
    p.verts = verts.data();
    p.vertCount = static_cast<int>(verts.size() / 3);
    p.polys = polys.data();
    p.polyFlags = flags.data();
    p.polyAreas = areas.data();
    p.polyCount = polyCount;
    p.nvp = nvp;
    p.walkableHeight = 1.8f;
    p.walkableRadius = 0.3f;
    p.walkableClimb = 0.4f;
    std::memcpy(p.bmin, bmin, sizeof p.bmin);
    std::memcpy(p.bmax, bmax, sizeof p.bmax);
    p.cs = 0.5f;
    p.ch = 0.1f;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    ASSERT_TRUE(dtCreateNavMeshData(&p, &data, &size));
    ASSERT_TRUE(out->Init(data, size));
    dtFree(data);
}

// The tile data NavMesh::Shared wrote to its cache file for this geometry; the NavMesh in *made.
inline void BuildRecastMesh(const engine::NavMeshGeometry& g, DetourMesh* out,
                            std::shared_ptr<const engine::NavMesh>* made = nullptr) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("quorrel-detour-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    engine::NavMesh::SetCacheDirectory(dir);
    engine::NavMesh::ForgetShared();
    std::string error;
    const auto shared = engine::NavMesh::Shared(g.vertices, g.indices, engine::NavMeshBuildSettings{}, &error);
    engine::NavMesh::SetCacheDirectory({});
    engine::NavMesh::ForgetShared();
    ASSERT_NE(shared, nullptr) << error;
    if (made) *made = shared;
    std::vector<char> file;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::remove_all(dir);
    // magic, key size, data size, key, data, sum
    ASSERT_GT(file.size(), 24u);
    std::uint64_t sizes[2];
    std::memcpy(sizes, file.data() + 8, sizeof sizes);
    ASSERT_EQ(file.size(), 24 + sizes[0] + sizes[1] + 8);
    ASSERT_TRUE(out->Init(reinterpret_cast<const unsigned char*>(file.data() + 24 + sizes[0]),
                          static_cast<int>(sizes[1])));
}

}  // namespace engine::test
