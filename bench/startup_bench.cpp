// Start-up to the first frame of the match scene, headless: every data asset, the scene with its
// navigation mesh, then one frame. Three cases: the mesh built from scratch, read back from the
// cache file an earlier run wrote, and kept in memory from an earlier load of the same field.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Scripts/GameSystem/Managers/HeadlessMatch.h"
#include "engine/app/HeadlessRunner.h"
#include "engine/core/Engine.h"
#include "engine/navigation/NavMesh.h"

namespace {

using Tarrowind::GameSystem::Managers::HeadlessMatch;

enum class Mesh { Built, FromFile, InMemory };

void StartUp(benchmark::State& state, Mesh mesh) {
    const std::filesystem::path cache =
        std::filesystem::temp_directory_path() / ("quorrel-startup-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(cache);
    engine::HeadlessOptions options;
    HeadlessMatch::Configure(options, std::nullopt);
    // LoadGame points the mesh cache at the user's folder; the benchmark uses its own.
    setenv("QUORREL_CACHE_DIR", mesh == Mesh::FromFile ? cache.c_str() : "", 1);
    engine::NavMesh::ForgetShared();
    if (mesh != Mesh::Built) {
        engine::Engine warm;
        if (engine::LoadGame(warm, options) != 0) {
            state.SkipWithError("the match scene did not load");
            return;
        }
    }
    for (auto _ : state) {
        if (mesh != Mesh::InMemory) engine::NavMesh::ForgetShared();
        auto e = std::make_unique<engine::Engine>();
        if (engine::LoadGame(*e, options) != 0) {
            state.SkipWithError("the match scene did not load");
            return;
        }
        e->Step(options.frameDelta);
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
    engine::NavMesh::ForgetShared();
    std::filesystem::remove_all(cache);
}

BENCHMARK_CAPTURE(StartUp, MeshBuilt, Mesh::Built)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(StartUp, MeshFromFile, Mesh::FromFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK_CAPTURE(StartUp, MeshInMemory, Mesh::InMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
