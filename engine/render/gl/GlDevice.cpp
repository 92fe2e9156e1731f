/*
 * Draws batched triangles through OpenGL with one shared vertex buffer, and keeps GL copies of
 * engine textures and shader programs for reuse. Submit uploads a whole list, then for each batch
 * sets blend and depth, resolves the texture with TextureFor and binds it. The setters skip GL
 * calls when their remembered value already matches, so other GL code that changes the same state
 * must be followed by ForgetState. EndFrame drops textures long unused and forgets that state. The
 * GL context must stay current from constructor to destructor.
 */
#include "engine/render/gl/GlDevice.h"

#include <epoxy/gl.h>

#include <cstddef>

#include "engine/render/Texture2D.h"

namespace engine::gl {
namespace {
Device* g_device = nullptr;

std::unique_ptr<Texture> SolidTexture(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    auto t = std::make_unique<Texture>(TextureDescription{2, 2, TextureFormat::RGBA8, TextureFilter::Point, TextureWrap::Repeat});
    const std::uint8_t px[16] = {r, g, b, 255, r, g, b, 255, r, g, b, 255, r, g, b, 255};
    t->Upload(px);
    return t;
}
}  // namespace

Device* Device::Current() { return g_device; }

Device::Device(std::filesystem::path shaderDirectory) : shaderDirectory_(std::move(shaderDirectory)) {
    g_device = this;
    white_ = SolidTexture(255, 255, 255);
    placeholder_ = SolidTexture(255, 0, 255);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    // glVertexAttribPointer records the buffer bound at the time of the call, so vbo_ must be
    // bound before the attributes are described.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    // Normalised: a byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
    glBindVertexArray(0);
    // A core profile refuses to draw without a bound vertex array, even when no attributes are
    // read.
    glGenVertexArrays(1, &emptyVao_);
    glGenSamplers(2, samplers_);
    // Index 0 clamps, index 1 repeats. A bound sampler overrides the texture's own wrap and
    // filter, so one texture can serve both.
    for (int i = 0; i < 2; ++i) {
        const GLint wrap = i == 1 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_T, wrap);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
}

Device::~Device() {
    shaders_.clear();
    textures_.clear();
    white_.reset();
    placeholder_.reset();
    glDeleteSamplers(2, samplers_);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteVertexArrays(1, &emptyVao_);
    if (g_device == this) g_device = nullptr;
}

ShaderProgram& Device::Shader(const std::string& name) {
    auto it = shaders_.find(name);
    if (it == shaders_.end())
        it = shaders_.emplace(name, std::make_unique<ShaderProgram>(shaderDirectory_ / (name + ".glsl"))).first;
    return *it->second;
}

Texture& Device::TextureFor(const Texture2D* t) {
    if (!t) return *white_;
    CachedTexture& c = textures_[t->GetInstanceID()];
    c.lastFrame = frame_;
    if (!c.gl || c.gl->width() != t->width() || c.gl->height() != t->height()) {
        c.gl = std::make_unique<Texture>(
            TextureDescription{t->width(), t->height(), TextureFormat::RGBA8, TextureFilter::Linear, TextureWrap::Clamp});
        // No content version reached by counting up from 0 matches this, so a new GL texture gets
        // its first upload just below, even at version 0.
        c.version = ~0ull;
        for (auto& b : boundTexture_) b = 0;
    }
    if (c.version != t->contentVersion()) {
        c.gl->Upload(t->data().data());
        c.version = t->contentVersion();
        ++stats_.uploads;
        for (auto& b : boundTexture_) b = 0;
    }
    return *c.gl;
}

void Device::BindTexture(int unit, const Texture& texture, bool repeat) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindSampler(unit, samplers_[repeat ? 1 : 0]);
    // The sampler is set before this check because the same texture may now want the other wrap.
    if (unit >= 0 && unit < 8 && boundTexture_[unit] == texture.id()) return;
    glBindTexture(GL_TEXTURE_2D, texture.id());
    if (unit >= 0 && unit < 8) boundTexture_[unit] = texture.id();
    ++stats_.textureBinds;
}

void Device::SetBlend(BlendMode mode) {
    const int m = static_cast<int>(mode);
    if (blend_ == m) return;
    blend_ = m;
    if (mode == BlendMode::Alpha) {
        glEnable(GL_BLEND);
        // Alpha uses GL_ONE as its source factor so coverage builds up: 0.5 over 0.5 gives 0.75,
        // where GL_SRC_ALPHA would give 0.5.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
}

void Device::SetDepth(bool test, bool write) {
    const int d = (test ? 1 : 0) | (write ? 2 : 0);
    if (depth_ == d) return;
    depth_ = d;
    if (test) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(write ? GL_TRUE : GL_FALSE);
}

void Device::Clear(const Color& color, bool depth) {
    glClearColor(color.r, color.g, color.b, color.a);
    if (depth) {
        // glClear obeys the depth mask, so writes go on first; -1 then makes the next SetDepth
        // issue its calls again.
        glDepthMask(GL_TRUE);
        depth_ = -1;
    }
    glClear(GL_COLOR_BUFFER_BIT | (depth ? GL_DEPTH_BUFFER_BIT : 0));
}

void Device::DrawTriangles(const Vertex* vertices, std::size_t count) {
    if (count == 0) return;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const std::size_t bytes = count * sizeof(Vertex);
    if (bytes > vboCapacity_) {
        // Doubling leaves room to grow: 1000 bytes reserve 2000, and later draws up to that size
        // need no larger buffer.
        vboCapacity_ = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
    ++stats_.drawCalls;
}

void Device::Submit(const engine::DrawList& list, ShaderProgram& program) {
    if (list.empty() || !program.Use()) return;
    program.SetInt("uTexture", 0);
    // One upload of the whole list, then a draw per batch.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const std::size_t bytes = list.vertices().size() * sizeof(Vertex);
    if (bytes > vboCapacity_) {
        vboCapacity_ = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity_), nullptr, GL_STREAM_DRAW);
    } else {
        // Orphan the old storage so the driver need not wait for draws still reading it.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), list.vertices().data());
    for (const DrawBatch& b : list.batches()) {
        SetBlend(b.state.blend);
        SetDepth(b.state.depthTest, b.state.depthWrite);
        BindTexture(0, TextureFor(b.state.texture), b.state.repeat);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
        ++stats_.drawCalls;
    }
}

void Device::DrawFullscreen() {
    glBindVertexArray(emptyVao_);
    // The vertex shader has to place the three corners from gl_VertexID, as no attributes are fed.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
}

void Device::Finish() { glFinish(); }

void Device::EndFrame() {
    ++frame_;
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A texture last used in frame 10 goes when frame_ reaches 311.
        if (frame_ - it->second.lastFrame > 300) {
            it = textures_.erase(it);
            // GL may reuse a deleted name, and a stale entry would then make BindTexture skip a
            // needed bind.
            for (auto& b : boundTexture_) b = 0;
        } else {
            ++it;
        }
    }
    ForgetState();
}

void Device::ForgetState() {
    // Depth states pack to 0..3, so -1 matches none of them and the next SetDepth reaches GL.
    blend_ = depth_ = -1;
    for (auto& b : boundTexture_) b = 0;
}

}  // namespace engine::gl
