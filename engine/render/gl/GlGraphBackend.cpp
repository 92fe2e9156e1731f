/*
 * Runs the render graph's passes in GL, with ids leading to entries that either own their GL
 * objects or point at an imported texture. Ids count up from 1, so 0 can mean that no pass is
 * open. A pass binds its target, takes viewport and full-screen draws, and ends by resolving
 * multisampled colour, after which Find gives a finished texture. Draws share the device, which
 * tracks the bound textures, blend and depth state.
 */
#include "engine/render/gl/GlGraphBackend.h"

#include <epoxy/gl.h>

#include "engine/render/Material.h"
#include "engine/render/gl/GlDevice.h"

namespace engine::gl {

namespace {
TextureFormat FormatOf(GraphicsFormat f) { return f == GraphicsFormat::RGBA16F ? TextureFormat::RGBA16F : TextureFormat::RGBA8; }
}  // namespace

GlGraphBackend::GlGraphBackend(Device& device) : device_(device) {
    unbound_ = std::make_unique<Texture>(TextureDescription{1, 1, TextureFormat::RGBA8, TextureFilter::Point, TextureWrap::Clamp});
    const std::uint8_t white[4] = {255, 255, 255, 255};
    unbound_->Upload(white);
}

GlGraphBackend::~GlGraphBackend() = default;

// The address alone does not identify a texture, so the GL name is compared too. The same object
// with the same name keeps its id; a changed name gets a new id, and the old id becomes unknown to
// Find. The caller keeps ownership, so the texture must outlive the use of its entry.
BackendTexture GlGraphBackend::Import(Texture& texture) {
    for (auto& [id, e] : textures_)
        if (e.external == &texture && e.externalId == texture.id()) return id;
    // A texture object may be remade at the same address: the old entry goes.
    std::erase_if(textures_, [&](const auto& e) { return e.second.external == &texture; });
    Entry e;
    e.external = &texture;
    e.externalId = texture.id();
    const BackendTexture id = next_++;
    textures_.emplace(id, std::move(e));
    return id;
}

Texture* GlGraphBackend::Find(BackendTexture texture) {
    auto it = textures_.find(texture);
    if (it == textures_.end()) return nullptr;
    // The external pointer is tested first because an imported entry may also hold a target once
    // Target() has wrapped it. An entry with neither texture was made with depth or samples, and
    // its colour belongs to its target.
    if (it->second.external) return it->second.external;
    if (it->second.texture) return it->second.texture.get();
    return &it->second.target->colorTexture();
}

RenderTarget* GlGraphBackend::TargetOf(BackendTexture texture) {
    auto it = textures_.find(texture);
    return it == textures_.end() ? nullptr : it->second.target.get();
}

RenderTarget* GlGraphBackend::Target(BackendTexture texture) {
    auto it = textures_.find(texture);
    if (it == textures_.end()) return nullptr;
    Entry& e = it->second;
    // Imported textures get their framebuffer on first use as a target, so one that is merely read
    // does not need it.
    if (!e.target && e.external) e.target = std::make_unique<RenderTarget>(*e.external);
    return e.target.get();
}

BackendTexture GlGraphBackend::CreateTexture(const TextureDesc& desc) {
    Entry e;
    // Samples or depth need a RenderTarget that builds its own colour texture. With 1 sample and 0
    // depth bits the texture is made here, with the requested filter and wrap, and the target just
    // refers to it.
    if (desc.msaaSamples > 1 || desc.depthBufferBits > 0) {
        RenderTargetDescription rt;
        rt.width = desc.width;
        rt.height = desc.height;
        rt.colorFormat = FormatOf(desc.colorFormat);
        rt.samples = desc.msaaSamples;
        rt.depth = desc.depthBufferBits > 0;
        e.target = std::make_unique<RenderTarget>(rt);
    } else {
        TextureDescription td;
        td.width = desc.width;
        td.height = desc.height;
        td.format = FormatOf(desc.colorFormat);
        td.filter = desc.filterMode == FilterMode::Point ? TextureFilter::Point : TextureFilter::Linear;
        td.wrap = desc.wrapMode == TextureWrapMode::Repeat ? TextureWrap::Repeat : TextureWrap::Clamp;
        e.texture = std::make_unique<Texture>(td);
        e.target = std::make_unique<RenderTarget>(*e.texture);
    }
    const BackendTexture id = next_++;
    textures_.emplace(id, std::move(e));
    return id;
}

void GlGraphBackend::DestroyTexture(BackendTexture texture) {
    auto it = textures_.find(texture);
    if (it == textures_.end()) return;
    it->second.target.reset();  // before the texture it draws into
    textures_.erase(it);
}

void GlGraphBackend::ClearTexture(BackendTexture texture, const Color& colour) {
    if (RenderTarget* t = Target(texture)) {
        t->Bind();
        device_.Clear(colour, t->description().depth);
        // A clear can arrive in the middle of a pass, so the pass's framebuffer is bound again;
        // otherwise later draws would land in the cleared texture. Bind also sets the viewport to
        // the whole target, replacing one given by SetViewport.
        if (current_ && current_ != texture) {
            if (RenderTarget* back = Target(current_)) back->Bind();
        }
    }
}

void GlGraphBackend::BeginRasterPass(std::string_view, BackendTexture target, const TextureDesc&) {
    current_ = target;
    if (RenderTarget* t = Target(target)) t->Bind();
}

void GlGraphBackend::SetViewport(int x, int y, int width, int height) { glViewport(x, y, width, height); }

GlGraphBackend::Program& GlGraphBackend::ProgramFor(const Material& material, int shaderPass) {
    const Shader& shader = *material.shader();
    // The first request makes an empty slot for this shader and pass. A program that fails to
    // build still fills it, so it is not compiled again on each draw.
    Program& p = programs_[{shader.serial(), shaderPass}];
    if (!p.program) {
        const std::string name =
            shader.passCount() > 1 ? shader.file() + " (pass " + std::to_string(shaderPass) + ")" : shader.file();
        p.program = std::make_unique<ShaderProgram>(name, shader.passes()[static_cast<std::size_t>(shaderPass)].source);
    }
    return p;
}

void GlGraphBackend::DrawFullScreen(const Material& material, int shaderPass) {
    if (!current_ || !material.shader()) return;
    Program& p = ProgramFor(material, shaderPass);
    if (!p.program->Use()) return;  // its one error was logged when it failed to build
    if (!p.inspected) {
        p.inspected = true;
        GLint program = 0, count = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetProgramiv(static_cast<GLuint>(program), GL_ACTIVE_UNIFORMS, &count);
        for (GLint i = 0; i < count; ++i) {
            char name[128];
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(static_cast<GLuint>(program), static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
            const int location = glGetUniformLocation(static_cast<GLuint>(program), name);
            if (location >= 0) p.uniforms.push_back(Uniform{name, location, type});
        }
    }
    int unit = 0;
    // Texture units are handed out in list order, so three samplers take units 0, 1 and 2 whatever
    // other uniforms stand between them.
    for (const Uniform& u : p.uniforms) {
        if (u.type == GL_SAMPLER_2D) {
            const Texture2D* t = material.GetTexture(u.name);
            device_.BindTexture(unit, t ? device_.TextureFor(t) : *unbound_);
            glUniform1i(u.location, unit);
            ++unit;
            continue;
        }
        auto it = material.properties().values.find(u.name);
        // A uniform without a material value keeps what the program already holds, since GL stores
        // uniform values per program and not per draw.
        if (it == material.properties().values.end()) continue;
        const Vector4& v = it->second;
        switch (u.type) {
            case GL_FLOAT: glUniform1f(u.location, v.x); break;
            case GL_FLOAT_VEC2: glUniform2f(u.location, v.x, v.y); break;
            case GL_FLOAT_VEC3: glUniform3f(u.location, v.x, v.y, v.z); break;
            case GL_FLOAT_VEC4: glUniform4f(u.location, v.x, v.y, v.z, v.w); break;
            // Material values are stored as Vector4, so an integer is x cut towards zero: 2.9
            // becomes 2.
            case GL_INT: glUniform1i(u.location, static_cast<int>(v.x)); break;
            default: break;
        }
    }
    device_.SetDepth(false, false);
    device_.SetBlend(BlendMode::Opaque);
    device_.DrawFullscreen();
    ++draws_;
}

void GlGraphBackend::Finish() { glFinish(); }

void GlGraphBackend::EndRasterPass() {
    // The resolve needs current_ to find the target, so it comes before the reset. With current_
    // at 0, DrawFullScreen returns early until the next pass begins.
    if (RenderTarget* t = Target(current_)) t->Resolve();
    current_ = 0;
}

}  // namespace engine::gl
