// Part of the backends library: fills in the engine's entry points when the library loads.
#include "engine/app/Backends.h"
#include "engine/app/WindowRunner.h"
#include "engine/audio/AudioBackend.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/render/gl/GlGraphBackend.h"
#include "engine/video/ffmpeg/ClipHeader.h"
#include "engine/video/ffmpeg/FrameDecoder.h"

namespace engine {
namespace {

std::unique_ptr<RenderGraphBackend> MakeGlGraph(gl::Device& device) { return std::make_unique<gl::GlGraphBackend>(device); }

// The downcast is unchecked, so graph must be a GlGraphBackend, as the one from MakeGlGraph is.
BackendTexture ImportColour(RenderGraphBackend& graph, gl::Texture& colour) {
    return static_cast<gl::GlGraphBackend&>(graph).Import(colour);
}

std::unique_ptr<VideoDecoder> StartDecoder(const std::filesystem::path& file, bool loop, std::string* error) {
    return FrameDecoder::Start(file, loop, error);
}

// Initialising this constant runs the lambda once during static initialisation, and the
// assignments are its side effect; the value true carries nothing. Code reads the pointers through
// Backends::Get(), so a static initialiser that runs before this one still finds them unassigned.
const bool installed = [] {
    Backends& b = Backends::Get();
    b.runWindowed = &RunWindowed;
    b.runScreenshot = &RunScreenshot;
    b.playSound = &AudioBackend::Play;
    b.readClipHeader = &ReadClipHeader;
    b.startDecoder = &StartDecoder;
    b.currentDevice = &gl::Device::Current;
    b.makeGlGraph = &MakeGlGraph;
    b.importColour = &ImportColour;
    return true;
}();

}  // namespace
}  // namespace engine
