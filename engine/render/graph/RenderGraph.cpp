/*
 * Records passes and textures into two vectors, then replays the passes against the pool's
 * backend. A handle is an index into textures_ with the number of its recording, which Check
 * compares before use. A builder opens a pass, declares its accesses and closes it; Execute then
 * sends closed passes that have a render function to RunPass, which resolves their textures,
 * clears those that ask for it before their first write and calls the function. BeginRecording
 * drops the former passes and textures.
 */
#include "engine/render/graph/RenderGraph.h"

#include <fmt/format.h>

#include "engine/core/Debug.h"
#include "engine/render/graph/RasterGraphContext.h"
#include "engine/render/graph/RenderGraphError.h"
#include "engine/render/graph/TexturePool.h"

namespace engine {

RenderGraph::RenderGraph(TexturePool& pool) : pool_(pool) {}

RenderGraph::~RenderGraph() {
    for (Texture& t : textures_)
        if (!t.imported && t.backend) pool_.Release(t.backend);
}

void RenderGraph::BeginRecording() {
    for (Texture& t : textures_)
        if (!t.imported && t.backend) pool_.Release(t.backend);
    textures_.clear();
    passes_.clear();
    // Makes older handles fail in Check even where their index fits again: a handle with recording
    // 3 and index 0 is refused once the counter is 4.
    ++recording_;
}

TextureHandle RenderGraph::ImportTexture(const TextureDesc& desc, BackendTexture texture) {
    // Imported textures start as cleared, so RunPass keeps what they hold, whatever clearBuffer
    // says.
    textures_.push_back(Texture{desc, true, texture, true});
    return TextureHandle{static_cast<int>(textures_.size()) - 1, recording_};
}

TextureHandle RenderGraph::CreateTexture(const TextureDesc& desc) {
    if (desc.width < 1 || desc.height < 1 || desc.msaaSamples < 1)
        throw RenderGraphError(fmt::format("texture \"{}\": size {}x{} with {} samples cannot be made", desc.name,
                                           desc.width, desc.height, desc.msaaSamples));
    textures_.push_back(Texture{desc, false, 0, false});
    return TextureHandle{static_cast<int>(textures_.size()) - 1, recording_};
}

int RenderGraph::Check(TextureHandle texture) const {
    if (!texture.IsValid() || texture.recording != recording_ || texture.index >= static_cast<int>(textures_.size()))
        throw RenderGraphError("a texture handle that is not of this frame's render graph");
    return texture.index;
}

const TextureDesc& RenderGraph::GetTextureDesc(TextureHandle handle) const { return textures_[Check(handle)].desc; }

int RenderGraph::OpenPass(std::string name, std::shared_ptr<void> data) {
    Pass p;
    p.name = std::move(name);
    p.data = std::move(data);
    passes_.push_back(std::move(p));
    return static_cast<int>(passes_.size()) - 1;
}

void RenderGraph::DeclareAccess(int pass, TextureHandle texture, AccessFlags flags) {
    const int t = Check(texture);
    Pass& p = passes_[pass];
    // Repeating the same access changes nothing, but Read followed by Write throws, so a pass that
    // does both has to declare ReadWrite at once.
    for (Access& a : p.accesses) {
        if (a.texture == t) {
            if (a.flags != flags)
                throw RenderGraphError(fmt::format("pass \"{}\" declares texture \"{}\" twice with different access",
                                                   p.name, textures_[t].desc.name));
            return;
        }
    }
    p.accesses.push_back(Access{t, flags});
}

void RenderGraph::SetColorAttachment(int pass, TextureHandle texture) {
    const int t = Check(texture);
    Pass& p = passes_[pass];
    for (const Access& a : p.accesses) {
        if (a.texture == t && a.flags == AccessFlags::Read)
            throw RenderGraphError(fmt::format("pass \"{}\" writes texture \"{}\" that it declared for reading only",
                                               p.name, textures_[t].desc.name));
    }
    p.colorAttachment = t;
    bool declared = false;
    for (const Access& a : p.accesses) declared = declared || a.texture == t;
    // Without this entry Writes would deny the attachment and RunPass would not resolve or clear
    // it. An earlier Write or ReadWrite stays as it is.
    if (!declared) p.accesses.push_back(Access{t, AccessFlags::Write});
}

void RenderGraph::SetRenderFunc(int pass, std::function<void(RasterGraphContext&)> render) {
    passes_[pass].render = std::move(render);
}

void RenderGraph::ClosePass(int pass, bool failed) {
    passes_[pass].closed = true;
    passes_[pass].failed = failed;
}

bool RenderGraph::Writes(int pass, TextureHandle texture) const {
    const int t = Check(texture);
    for (const Access& a : passes_[pass].accesses)
        if (a.texture == t) return a.flags != AccessFlags::Read;
    return false;
}

BackendTexture RenderGraph::Resolve(TextureHandle texture) {
    Texture& t = textures_[Check(texture)];
    if (!t.backend) t.backend = pool_.Acquire(t.desc);
    return t.backend;
}

void RenderGraph::ReportError(const std::string& message) {
    // The set outlives recordings, so a pass that fails the same way in each frame is logged once
    // per graph.
    if (reported_.insert(message).second) Debug::LogError(message);
}

void RenderGraph::RunPass(Pass& p, int index) {
    RenderGraphBackend& backend = pool_.backend();
    int target = p.colorAttachment;
    for (const Access& a : p.accesses) {
        const TextureHandle h{a.texture, recording_};
        Resolve(h);
        Texture& t = textures_[a.texture];
        if (a.flags != AccessFlags::Read && !t.cleared) {
            if (t.desc.clearBuffer) backend.ClearTexture(t.backend, t.desc.clearColor);
            // Marked even when the description asks for no clear. A second pass writing the
            // texture therefore adds to what the first one drew.
            t.cleared = true;
        }
        // With no colour attachment, accesses Read 0, Write 2, Write 3 give target 2; a pass that
        // only reads keeps -1 and begins with backend texture 0.
        if (target < 0 && a.flags != AccessFlags::Read) target = a.texture;
    }
    const BackendTexture targetTexture = target >= 0 ? textures_[target].backend : 0;
    static const TextureDesc none;
    backend.BeginRasterPass(p.name, targetTexture, target >= 0 ? textures_[target].desc : none);
    RasterGraphContext ctx(*this, backend, index, target >= 0);
    try {
        p.render(ctx);
    } catch (const RenderGraphError& e) {
        // Caught here so that EndRasterPass still follows and the remaining passes run.
        ReportError(fmt::format("Render pass \"{}\": {}", p.name, e.what()));
    }
    backend.EndRasterPass();
}

void RenderGraph::Execute() {
    for (std::size_t i = 0; i < passes_.size(); ++i) {
        Pass& p = passes_[i];
        // The exception that set this flag has already gone on to whoever was recording the pass,
        // so nothing is reported here.
        if (p.failed) continue;
        if (!p.closed) {
            ReportError(fmt::format("Render pass \"{}\" was never closed", p.name));
            continue;
        }
        if (!p.render) {
            ReportError(fmt::format("Render pass \"{}\" has no render function", p.name));
            continue;
        }
        RunPass(p, static_cast<int>(i));
    }
    for (Texture& t : textures_) {
        if (!t.imported && t.backend) {
            pool_.Release(t.backend);
            // Zeroed so that the destructor and BeginRecording do not release it a second time.
            t.backend = 0;
        }
    }
}

}  // namespace engine
