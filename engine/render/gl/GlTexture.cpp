/*
 * Makes a 2D GL texture with a single mip level, fills it, resizes it and sets how it wraps. The
 * constructor generates the id, sets the filters, then goes through Allocate for storage and
 * SetWrap for the edges; Resize goes through Allocate again under the same id. These calls leave
 * the texture bound, so the constructor and the public methods that bind end by calling
 * ForgetState on the current device.
 */
#include "engine/render/gl/GlTexture.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "engine/render/gl/GlDevice.h"

namespace engine::gl {
namespace {
// Creating or filling a texture binds it to the active unit, behind the device's back.
void BindingsChanged() {
    if (Device* d = Device::Current()) d->ForgetState();
}
}  // namespace

Texture::Texture(const TextureDescription& d) : desc_(d) {
    desc_.width = std::max(desc_.width, 1);
    desc_.height = std::max(desc_.height, 1);
    glGenTextures(1, &id_);
    glBindTexture(GL_TEXTURE_2D, id_);
    // Only level 0 is allocated, so the minifying filter must be one without mipmaps; GL's default
    // would leave the texture incomplete.
    const GLint filter = desc_.filter == TextureFilter::Point ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    Allocate(nullptr);
    SetWrap(desc_.wrap);
    BindingsChanged();
}

Texture::~Texture() {
    if (id_) glDeleteTextures(1, &id_);
}

void Texture::Allocate(const std::uint8_t* pixels) {
    glBindTexture(GL_TEXTURE_2D, id_);
    // Rows are read without padding: at alignment 8 the 12 bytes of a 3 pixel RGBA8 row would be
    // taken as 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    switch (desc_.format) {
        case TextureFormat::RGBA8:
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, desc_.width, desc_.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
            break;
        case TextureFormat::RGBA16F:
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, desc_.width, desc_.height, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
            break;
        case TextureFormat::Depth24:
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, desc_.width, desc_.height, 0, GL_DEPTH_COMPONENT,
                         GL_UNSIGNED_INT, nullptr);
            break;
    }
}

void Texture::Upload(const std::uint8_t* rgba) {
    if (desc_.format != TextureFormat::RGBA8 || !rgba) return;
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, desc_.width, desc_.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    BindingsChanged();
}

void Texture::Resize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    // Compared after clamping, so resizing a 1x1 texture to 0x0 does nothing; an unchanged size
    // keeps the contents.
    if (width == desc_.width && height == desc_.height) return;
    desc_.width = width;
    desc_.height = height;
    Allocate(nullptr);
    BindingsChanged();
}

void Texture::SetWrap(TextureWrap wrap) {
    desc_.wrap = wrap;
    glBindTexture(GL_TEXTURE_2D, id_);
    const GLint w = wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
    BindingsChanged();
}

}  // namespace engine::gl
