/*
 * Runs the game with OpenGL drawing, in a window or offscreen for a single PNG. Both runners make
 * a context, then the graphics, then the engine, load through LoadGame, and lend the backend to
 * the RenderPipeline while they step frames. The windowed loop takes events, refreshes the surface
 * size, steps by the clock and swaps; the offscreen one steps a fixed delta and reads the last
 * frame back. The order of the locals matters: they are destroyed in reverse, so the engine goes
 * first, then the graphics, then the context they need.
 */
#include "engine/app/WindowRunner.h"

#include <SDL.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/app/SdlInputSource.h"
#include "engine/audio/AudioBackend.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/render/gl/GlRenderBackend.h"
#include "engine/video/VideoSystem.h"

namespace engine {

namespace {

// Debug holds the address of sink from construction to destruction, so an instance has to stay
// where it was built; a copy would leave Debug pointing at the wrong object.
struct ConsoleSink {
    TerminalSink sink;
    explicit ConsoleSink(bool colours) : sink(stdout, colours) { Debug::AddSink(&sink); }
    ~ConsoleSink() {
        Debug::RemoveSink(&sink);
        std::fflush(stdout);
    }
};

int NoContext(const char* what, const std::string& reason) {
    std::fprintf(stderr, "quorrel: %s: %s\n", what, reason.c_str());
    return NoGraphicsStatus;
}

// The drawing side of a run: device and backend on a context, plugged into the pipeline.
struct Graphics {
    // Declared before backend because the backend is built from it, and so also destroyed after
    // it.
    gl::Device device;
    gl::GlRenderBackend backend;
    Graphics(const std::filesystem::path& shaders, bool toWindow) : device(shaders), backend(device, toWindow) {}
};

std::filesystem::path AssetsOf(const HeadlessOptions& o) { return o.assetsRoot.empty() ? DefaultAssetsRoot() : o.assetsRoot; }

}  // namespace

bool WritePng(const std::filesystem::path& file, int width, int height, const std::uint8_t* rgba, std::string* error) {
    if (width < 1 || height < 1 || !rgba) {
        if (error) *error = "nothing was drawn";
        return false;
    }
    // With ec passed in, create_directories does not throw. A folder that cannot be made shows up
    // as the failed write below.
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // Rows from the bottom; PNG stores them from the top.
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    // This is a global setting of stb_image_write and stays on for later writes in the process.
    stbi_flip_vertically_on_write(1);
    if (!stbi_write_png(file.string().c_str(), width, height, 4, rgba, static_cast<int>(stride))) {
        if (error) *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

int RunScreenshot(const HeadlessOptions& game, const WindowOptions& w) {
    ConsoleSink console(game.colours);
    const int width = std::max(w.width, 1), height = std::max(w.height, 1);
    std::string reason;
    auto context = gl::Context::CreateOffscreen(width, height, &reason);
    if (!context) return NoContext("no offscreen OpenGL 3.3 context", reason);
    Graphics graphics(AssetsOf(game) / "Shaders", false);
    Screen::SetSize(width, height);
    int status = 0;
    {
        // The inner scope ends the engine while the graphics and context are still alive, and
        // before the screen size goes back to its default.
        Engine engine;
        // The intro is decoded, and the picture shows the frame due at the shot.
        engine.Module<VideoSystem>().SetDecodeFrames(true);
        engine.Module<VideoSystem>().SetExactFrames(true);
        if (const int s = LoadGame(engine, game); s != 0) return s;
        RenderPipeline& pipeline = engine.Module<RenderPipeline>();
        // At least one frame runs, so there is one to draw. With frames unset this is 120: i = 0
        // to 118 step without a backend and i = 119 draws.
        const int frames = std::max(w.frames.value_or(120), 1);
        for (int i = 0; i < frames; ++i) {
            // Only the last frame is drawn; the ones before only play.
            pipeline.SetBackend(i + 1 == frames ? &graphics.backend : nullptr);
            engine.Step(game.frameDelta);
        }
        pipeline.SetBackend(nullptr);
        int fw = 0, fh = 0;
        const std::vector<std::uint8_t> pixels = graphics.backend.ReadFrame(fw, fh);
        std::string error;
        if (!WritePng(w.screenshot, fw, fh, pixels.data(), &error)) {
            std::fprintf(stderr, "quorrel: %s\n", error.c_str());
            status = 1;
        }
    }
    Screen::SetSize(Screen::DefaultWidth, Screen::DefaultHeight);
    return status;
}

int RunWindowed(const HeadlessOptions& game, const WindowOptions& w) {
    ConsoleSink console(game.colours);
    std::string reason;
    auto context = gl::Context::CreateWindowed(w.title, std::max(w.width, 1), std::max(w.height, 1), &reason);
    if (!context) return NoContext("cannot open the game's window", reason);
    Graphics graphics(AssetsOf(game) / "Shaders", true);

    SDL_Window* window = context->window();
    // Called again for each frame because the window can be resized or minimised while running.
    // The result tells whether there is any drawable area; input may be null, as it is before the
    // input source exists.
    auto surface = [&](SdlInputSource* input) {
        int ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        context->DrawableSize(dw, dh);
        // A minimised or collapsed window keeps a 1x1 screen: nothing divides by zero.
        Screen::SetSize(std::max(dw, 1), std::max(dh, 1));
        if (input) input->SetSurface(ww, wh, std::max(dw, 1), std::max(dh, 1));
        return dw > 0 && dh > 0;
    };
    // Screen gets the window's size before the engine is built and the scene loads.
    surface(nullptr);

    Engine engine;
    engine.Module<VideoSystem>().SetDecodeFrames(true);
    if (const int s = LoadGame(engine, game); s != 0) return s;
    RenderPipeline& pipeline = engine.Module<RenderPipeline>();
    SdlInputSource input(engine.Module<InputSystem>());
    // Without a sound device the game plays on, silent, after one warning.
    AudioBackend::OpenDevice();
    using Clock = std::chrono::steady_clock;
    // Started after loading, so the time spent there does not count towards the first step.
    auto last = Clock::now();
    bool running = true;
    for (int frame = 0; running && (!w.frames || frame < *w.frames); ++frame) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            // Quitting just clears the flag: the rest of the queue is still handled and one last
            // frame is stepped.
            if (e.type == SDL_QUIT) running = false;
            input.Handle(e);
        }
        // Runs once the queue is empty, so several key events in a frame make a single change of
        // the axes.
        input.EndEvents();
        const bool visible = surface(&input);
        const auto now = Clock::now();
        // The clock, capped so a stall (a dragged window) does not replay seconds at once.
        const float dt = std::clamp(std::chrono::duration<float>(now - last).count(), 0.f, 0.1f);
        // Taken from the real time and not from the capped dt: after a stall of 2 s the game
        // advances 0.1 s and the other 1.9 s are dropped.
        last = now;
        // Without a backend the game still steps while hidden, but draws nothing.
        pipeline.SetBackend(visible ? &graphics.backend : nullptr);
        engine.Step(dt);
        if (visible) {
            context->SwapBuffers();
        } else {
            // No vsync paces a hidden window.
            SDL_Delay(16);
        }
    }
    // The pipeline lets go of the backend while both still exist.
    pipeline.SetBackend(nullptr);
    AudioBackend::CloseDevice();
    return 0;
}

}  // namespace engine
