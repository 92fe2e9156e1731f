#include "engine/render/SpriteLibrary.h"

#include "engine/core/AssetFolder.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO_FAILURE_STRINGS
#include <stb/stb_image.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/JsonFile.h"
#include "engine/render/PngPixels.h"

namespace engine {
namespace {

// Far more than any picture of the game; a few bytes of PNG can claim a gigabyte of pixels.
constexpr int kMaxImageSide = 8192;

bool ReadFileBytes(const std::filesystem::path& file, std::string* out) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    *out = std::move(text).str();
    return !in.bad();
}

// The PNG decoder copies every data chunk with memcpy, an empty first one too, into a buffer it
// has not made yet (a copy from a null pointer). Empty data chunks hold nothing: they are left out.
std::string WithoutEmptyDataChunks(std::string png) {
    constexpr std::size_t kSignature = 8, kFrame = 12;  // length, type, crc around the data
    if (png.size() < kSignature) return png;
    std::string out = png.substr(0, kSignature);
    std::size_t at = kSignature;
    while (at + kFrame <= png.size()) {
        const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + i])); };
        const std::uint32_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        if (length > png.size() - at - kFrame) break;  // cut short: the decoder reports it
        if (length != 0 || png.compare(at + 4, 4, "IDAT") != 0) out.append(png, at, kFrame + length);
        at += kFrame + length;
    }
    out.append(png, at, std::string::npos);
    return out;
}

// Pictures decoded so far in this process, by full path with the bytes they came from: every
// match makes an engine of its own and shows the same frames, and a file read again with the same
// bytes decodes to the same pixels. Only good pictures are kept, so a bad one fails as before.
class DecodedPictures {
public:
    struct Picture {
        std::string png;
        int width = 0;
        int height = 0;
        struct Free {
            void operator()(unsigned char* p) const { stbi_image_free(p); }
        };
        PngPixels plain;                                 // from PngPixels::DecodePlain
        std::unique_ptr<unsigned char[], Free> general;  // or from the general decoder
        const unsigned char* pixels = nullptr;           // RGBA rows from the top, in one of them
        std::size_t bytes() const { return png.size() + static_cast<std::size_t>(width) * height * 4; }
    };

    std::shared_ptr<const Picture> Find(const std::string& path, const std::string& png) {
        std::lock_guard lock(mutex_);
        auto it = pictures_.find(path);
        return it != pictures_.end() && it->second->png == png ? it->second : nullptr;
    }
    void Keep(const std::string& path, std::shared_ptr<const Picture> picture) {
        const std::size_t size = picture->bytes();
        std::lock_guard lock(mutex_);
        auto it = pictures_.find(path);
        if (it != pictures_.end()) {
            bytes_ -= it->second->bytes();
            pictures_.erase(it);
        }
        if (size > kMostBytes / 8 || bytes_ + size > kMostBytes) return;
        bytes_ += size;
        pictures_.emplace(path, std::move(picture));
    }

private:
    static constexpr std::size_t kMostBytes = std::size_t{8} << 20;  // the game's art is about 2 MB
    std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<const Picture>> pictures_;
    std::size_t bytes_ = 0;
};

DecodedPictures& Decoded() {
    static DecodedPictures pictures;
    return pictures;
}

}  // namespace

SpriteLibrary::SpriteLibrary(Engine&) {
    directory_ = DefaultAssetFolder("Art");
}

void SpriteLibrary::SetDirectory(std::filesystem::path dir) {
    directory_ = std::move(dir);
    cache_.clear();
    given_.clear();
    ++generation_;
}

std::shared_ptr<Sprite> SpriteLibrary::Load(std::string_view file, const Vector2& pivot, float pixelsPerUnit,
                                            std::string* error) {
    std::string asked(file);
    const float numbers[3] = {pivot.x, pivot.y, pixelsPerUnit};
    asked.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
    if (auto it = given_.find(asked); it != given_.end()) return it->second;
    std::shared_ptr<Sprite> sprite = Find(file, pivot, pixelsPerUnit, error);
    if (sprite) given_.emplace(std::move(asked), sprite);
    return sprite;
}

std::shared_ptr<Sprite> SpriteLibrary::Find(std::string_view file, const Vector2& pivot, float pixelsPerUnit,
                                            std::string* error) {
    auto fail = [&](std::string msg) -> std::shared_ptr<Sprite> {
        if (error) *error = std::move(msg);
        return nullptr;
    };
    const std::filesystem::path rel(file);
    if (!IsPathInsideFolder(file))
        return fail(file.empty() || rel.is_absolute() ? "a sprite file is a path inside the art folder"
                                                      : "a sprite file may not leave the art folder");
    const std::string key = fmt::format("{}|{}|{}|{}", rel.generic_string(), pivot.x, pivot.y, pixelsPerUnit);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;

    const std::filesystem::path full = directory_ / rel;
    std::string png;
    if (!ReadFileBytes(full, &png)) return fail(fmt::format("cannot read image \"{}\"", full.string()));
    png = WithoutEmptyDataChunks(std::move(png));
    const std::string path = full.string();
    std::shared_ptr<const DecodedPictures::Picture> picture = Decoded().Find(path, png);
    if (!picture) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(png.data());
        const int length = static_cast<int>(std::min<std::size_t>(png.size(), std::numeric_limits<int>::max()));
        int w = 0, h = 0, channels = 0;
        const bool known = stbi_info_from_memory(bytes, length, &w, &h, &channels);
        if (known && (w > kMaxImageSide || h > kMaxImageSide))
            return fail(fmt::format("image \"{}\" is {} by {} pixels, more than {} on a side", path, w, h, kMaxImageSide));
        auto decoded = std::make_shared<DecodedPictures::Picture>();
        // The game's own kind of picture decodes faster through zlib, to the same pixels; the
        // general decoder takes every other file and decides what is wrong with a bad one.
        if (known && PngPixels::DecodePlain(png, &decoded->plain) && decoded->plain.width == w && decoded->plain.height == h) {
            decoded->pixels = decoded->plain.rgba.data();
        } else {
            unsigned char* pixels = stbi_load_from_memory(bytes, length, &w, &h, &channels, 4);
            if (!pixels) return fail(fmt::format("cannot read image \"{}\"", path));
            decoded->general.reset(pixels);
            decoded->pixels = pixels;
        }
        decoded->width = w;
        decoded->height = h;
        decoded->png = std::move(png);
        Decoded().Keep(path, decoded);
        picture = std::move(decoded);
    }
    const int w = picture->width, h = picture->height;
    // Image rows run top-down; textures keep row 0 at the bottom.
    auto texture = std::make_shared<Texture2D>(w, h, picture->pixels);
    texture->Apply();
    auto sprite = Sprite::Create(texture, Rect{0.f, 0.f, static_cast<float>(w), static_cast<float>(h)}, pivot, pixelsPerUnit);
    if (!sprite) return fail(fmt::format("cannot make a sprite of \"{}\"", full.string()));
    cache_[key] = sprite;
    return sprite;
}

void FieldCodec<std::shared_ptr<Sprite>>::Read(std::shared_ptr<Sprite>& v, const Json& j, LoadContext&) {
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    std::string file;
    Vector2 pivot{0.5f, 0.5f};
    float ppu = 100.f;
    if (j.is_string()) {
        file = j.get<std::string>();
    } else if (j.is_object() && j.contains("file") && j["file"].is_string()) {
        file = j["file"].get<std::string>();
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "file") continue;
            if (it.key() == "pivot") {
                detail::ReadFloats(it.value(), &pivot.x, 2, "a pivot [x, y]");
            } else if (it.key() == "pixelsPerUnit") {
                ppu = detail::ReadNumber(it.value());
            } else {
                throw FieldError("unknown key \"" + it.key() + "\" in a sprite");
            }
        }
    } else {
        detail::ThrowType(j, "a sprite file name or {\"file\": ...}");
    }
    if (!Engine::Current()) throw FieldError("sprites load only inside a running engine");
    std::string error;
    v = Engine::Get().Module<SpriteLibrary>().Load(file, pivot, ppu, &error);
    if (!v) throw FieldError(error);
}

}  // namespace engine
