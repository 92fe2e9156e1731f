#pragma once
// A GL texture owned by this handle (deleted with it). Needs the current context.
#include <cstdint>
#include <memory>

namespace engine::gl {

enum class TextureFormat { RGBA8, RGBA16F, Depth24 };
enum class TextureFilter { Point, Linear };
enum class TextureWrap { Clamp, Repeat };

struct TextureDescription {
    int width = 1;
    int height = 1;
    TextureFormat format = TextureFormat::RGBA8;
    TextureFilter filter = TextureFilter::Linear;
    TextureWrap wrap = TextureWrap::Clamp;
};

class Texture {
public:
    // Sizes below 1 become 1. Contents start undefined.
    explicit Texture(const TextureDescription& description);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Rows from the bottom, RGBA8 (only for RGBA8 textures); width*height*4 bytes.
    void Upload(const std::uint8_t* rgba);
    // A new size keeps the format; contents become undefined.
    void Resize(int width, int height);
    void SetWrap(TextureWrap wrap);

    unsigned id() const { return id_; }
    const TextureDescription& description() const { return desc_; }
    int width() const { return desc_.width; }
    int height() const { return desc_.height; }

private:
    void Allocate(const std::uint8_t* pixels);
    unsigned id_ = 0;
    TextureDescription desc_;
};

}  // namespace engine::gl
