#pragma once
// The window, GL, sound-device and video-decoding backends are a library of their own
// (quorrel_backends), so a headless run maps none of their system libraries. Programs that draw
// or play link it; the game loads it the first time a window, a screenshot or a video needs it.
// Loaded, it fills in these entry points; until then they are null.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/graph/RenderGraphBackend.h"

namespace engine {

class AudioClip;
class VideoDecoder;
struct ClipHeader;
struct HeadlessOptions;
struct WindowOptions;
namespace gl {
class Device;
class Texture;
}  // namespace gl

struct Backends {
    int (*runWindowed)(const HeadlessOptions&, const WindowOptions&) = nullptr;
    int (*runScreenshot)(const HeadlessOptions&, const WindowOptions&) = nullptr;
    // Plays through the sound device when it is open.
    void (*playSound)(const AudioClip&, float volume) = nullptr;
    bool (*readClipHeader)(const std::filesystem::path&, ClipHeader&, std::string* error) = nullptr;
    std::unique_ptr<VideoDecoder> (*startDecoder)(const std::filesystem::path&, bool loop, std::string* error) = nullptr;
    // The GL device made current by a context; null without one.
    gl::Device* (*currentDevice)() = nullptr;
    std::unique_ptr<RenderGraphBackend> (*makeGlGraph)(gl::Device&) = nullptr;
    // A camera's colour texture made known to a graph backend made by makeGlGraph.
    BackendTexture (*importColour)(RenderGraphBackend&, gl::Texture&) = nullptr;

    static Backends& Get();
    // Loads the library once (a no-op when it is linked in); false, with the reason in *error,
    // when it cannot be loaded.
    static bool Load(std::string* error);
};

}  // namespace engine
