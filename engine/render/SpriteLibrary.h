#pragma once
// Sprites read from image files under the art folder, one shared instance per file and pivot.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/EngineModule.h"
#include "engine/core/Reflection.h"
#include "engine/render/Sprite.h"

namespace engine {

class SpriteLibrary : public EngineModule {
public:
    explicit SpriteLibrary(Engine& engine);

    // ./Assets/Art when present, else the source tree's.
    const std::filesystem::path& directory() const { return directory_; }
    void SetDirectory(std::filesystem::path dir);
    // Bumped by SetDirectory: sprites given before may differ from what the new folder holds.
    std::uint64_t generation() const { return generation_; }

    // `file` is relative to the art folder (no absolute paths, no ".."). Null, with the reason in
    // *error, when the file cannot be read as an image.
    std::shared_ptr<Sprite> Load(std::string_view file, const Vector2& pivot, float pixelsPerUnit, std::string* error);

    // Sprites kept for the run, each with a texture of its own.
    std::size_t CachedCount() const { return cache_.size(); }

private:
    std::shared_ptr<Sprite> Find(std::string_view file, const Vector2& pivot, float pixelsPerUnit, std::string* error);

    std::filesystem::path directory_;
    std::uint64_t generation_ = 0;
    std::map<std::string, std::shared_ptr<Sprite>> cache_;
    // Animators ask again at every frame change: answers already given, by the exact file and
    // numbers asked with, so a repeat skips the path checks and the key formatting.
    std::unordered_map<std::string, std::shared_ptr<Sprite>> given_;
};

// A sprite field: "Characters/Player1.png", or {"file": "...", "pivot": [x, y], "pixelsPerUnit": n}.
template <>
struct FieldCodec<std::shared_ptr<Sprite>> {
    static constexpr bool IsReference = true;
    static const char* TypeName() { return "Sprite"; }
    static void Read(std::shared_ptr<Sprite>& v, const Json& j, LoadContext& ctx);
    static Json Write(const std::shared_ptr<Sprite>&) { return nullptr; }
    static bool IsSet(const std::shared_ptr<Sprite>& v) { return v != nullptr; }
};

}  // namespace engine
