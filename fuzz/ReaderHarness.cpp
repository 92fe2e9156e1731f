/*
 * Writes each input to a file in a per-process scratch folder, has one of four engine readers load
 * it, and returns that reader's error text or an empty string. Run picks the reader from the
 * leading byte. One engine serves all inputs, so the scene path ends by opening an empty scene,
 * the asset path puts back the file it overwrote, and the picture path points the sprite library
 * at the shipped art again. WriteSeeds goes the other way and puts before each shipped file the
 * bytes Run takes off.
 */
#include "fuzz/ReaderHarness.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/AnimatorController.h"
#include "engine/app/HeadlessRunner.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/render/SpriteLibrary.h"

namespace fuzz {
namespace fs = std::filesystem;

namespace {

// Frames a scene that loads is played for: its Awake, Start and first updates see the data.
constexpr int kFramesPerScene = 3;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteSeed(const fs::path& file, std::initializer_list<std::uint8_t> head, const std::string& body) {
    std::ofstream out(file, std::ios::binary);
    for (std::uint8_t b : head) out.put(static_cast<char>(b));
    out << body;
}

// Paths come back relative to dir and sorted, because directory iteration has no fixed order and
// an asset input names its file by position in this list.
std::vector<fs::path> FilesUnder(const fs::path& dir, std::string_view suffix) {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().string().ends_with(suffix)) out.push_back(fs::relative(e.path(), dir));
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

ReaderHarness::ReaderHarness()
    : root_(engine::DefaultAssetsRoot()),
      scratch_(fs::temp_directory_path() / ("quorrel-fuzz-" + std::to_string(::getpid()))) {
    // A folder left by an earlier process with the same id would make the copy below fail on files
    // that already exist.
    fs::remove_all(scratch_);
    fs::create_directories(scratch_ / "Scenes");
    fs::create_directories(scratch_ / "Animation");
    fs::create_directories(scratch_ / "Pictures");
    // RunAsset overwrites these copies, so the shipped data is only read.
    fs::copy(root_ / "Data", scratch_ / "Data", fs::copy_options::recursive);
    assetFiles_ = FilesUnder(scratch_ / "Data", ".asset.json");

    engine_ = std::make_unique<engine::Engine>();
    engine_->Module<engine::AnimationSystem>().SetDirectory(root_ / "Animation");
    engine_->Module<engine::SpriteLibrary>().SetDirectory(root_ / "Art");
    std::string error;
    if (!engine_->assets().LoadDirectory(root_ / "Data", &error)) throw std::runtime_error(error);
    engine_->SetSceneLoader(engine::SceneLoader::FromDirectory(root_ / "Scenes"));
}

ReaderHarness::~ReaderHarness() {
    engine_.reset();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(scratch_, ec);
}

void ReaderHarness::WriteScratch(const fs::path& file, const std::uint8_t* data, std::size_t size) const {
    // Truncating leaves no tail of a longer earlier input, and the stream closes on return, before
    // a reader opens the file.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string ReaderHarness::Run(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return "no input";
    // The remainder gives every byte value a reader: 5 % 4 is 1, an asset.
    switch (data[0] % ReaderCount) {
        case Scene: return RunScene(data + 1, size - 1);
        case Asset:
            // An asset input needs its second byte, and an empty list would make the remainder
            // below divide by zero.
            if (size < 2 || assetFiles_.empty()) return "no input";
            return RunAsset(data[1] % assetFiles_.size(), data + 2, size - 2);
        case AnimationSet: return RunAnimationSet(data + 1, size - 1);
        default: return RunPicture(data + 1, size - 1);
    }
}

std::string ReaderHarness::RunScene(const std::uint8_t* data, std::size_t size) {
    const fs::path file = scratch_ / "Scenes" / "Fuzz.scene.json";
    WriteScratch(file, data, size);
    std::string error;
    auto scene = engine::SceneLoader::LoadFile(*engine_, file, &error);
    if (!scene) return error;
    engine_->ActivateScene(std::move(scene));
    engine_->StepFrames(kFramesPerScene);
    // The engine outlives this input, so the played scene is replaced before the next one arrives.
    engine_->NewScene("Empty");
    engine_->StepFrames(1);
    return {};
}

std::string ReaderHarness::RunAsset(std::size_t slot, const std::uint8_t* data, std::size_t size) {
    const fs::path file = scratch_ / "Data" / assetFiles_[slot];
    const std::string original = ReadAll(file);
    WriteScratch(file, data, size);
    std::string error;
    {
        // A registry of its own keeps the input's assets out of the engine's, which holds the
        // shipped ones.
        engine::AssetRegistry registry;
        registry.LoadDirectory(scratch_ / "Data", &error);
    }
    // Restored whether or not the load failed, so the next input again differs from the shipped
    // data in one file.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << original;
    return error;
}

std::string ReaderHarness::RunAnimationSet(const std::uint8_t* data, std::size_t size) {
    const fs::path file = scratch_ / "Animation" / "Fuzz.json";
    WriteScratch(file, data, size);
    std::string error;
    engine::AnimatorController::LoadFile(file, "Fuzz", &error);
    return error;
}

std::string ReaderHarness::RunPicture(const std::uint8_t* data, std::size_t size) {
    WriteScratch(scratch_ / "Pictures" / "Fuzz.png", data, size);
    auto& sprites = engine_->Module<engine::SpriteLibrary>();
    sprites.SetDirectory(scratch_ / "Pictures");  // also empties the cache, so the file is read again
    std::string error;
    // Reduced to a bool at once, because the SetDirectory below empties the cache the sprite came
    // from.
    const bool loaded = sprites.Load("Fuzz.png", engine::Vector2(0.5f, 0.f), 100.f, &error) != nullptr;
    sprites.SetDirectory(root_ / "Art");
    return loaded ? std::string() : error;
}

int ReaderHarness::WriteSeeds(const fs::path& dir) const {
    fs::create_directories(dir);
    int n = 0;
    // One counter runs through all four kinds, so two scenes and an asset become scene-0, scene-1
    // and asset-2, and its end value is the number returned.
    auto name = [&](const char* kind) { return dir / (std::string(kind) + "-" + std::to_string(n++)); };
    for (const fs::path& f : FilesUnder(root_ / "Scenes", ".scene.json"))
        WriteSeed(name("scene"), {Scene}, ReadAll(root_ / "Scenes" / f));
    // The second byte is the position in assetFiles_, which Run turns back into the same slot.
    for (std::size_t i = 0; i < assetFiles_.size(); ++i)
        WriteSeed(name("asset"), {Asset, static_cast<std::uint8_t>(i)}, ReadAll(root_ / "Data" / assetFiles_[i]));
    for (const fs::path& f : FilesUnder(root_ / "Animation", ".json"))
        WriteSeed(name("animation"), {AnimationSet}, ReadAll(root_ / "Animation" / f));
    for (const fs::path& f : FilesUnder(root_ / "Art", ".png")) WriteSeed(name("picture"), {Picture}, ReadAll(root_ / "Art" / f));
    return n;
}

}  // namespace fuzz
