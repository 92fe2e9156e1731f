#include "engine/render/gl/GlContext.h"

#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <link.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace engine::gl {
namespace {
Context* g_current = nullptr;

// The GL driver's libraries, loaded behind our back, stay mapped to the end of the process: the
// driver is not loaded twice, and the process's leak reports can still name the library of
// what the driver keeps.
void PinLoadedLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (info->dlpi_name && *info->dlpi_name)
                if (void* h = dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(h);
            return 0;
        },
        nullptr);
}

// The video layer (and with it the driver's threads) is taken down once, when the process ends.
void QuitVideoAtExit() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
}

Context* Context::Current() { return g_current; }

std::unique_ptr<Context> Context::CreateOffscreen(int width, int height, std::string* error) {
    return Create("offscreen", "Quorrel", width, height, true, error);
}

std::unique_ptr<Context> Context::CreateWindowed(const std::string& title, int width, int height, std::string* error) {
    return Create(nullptr, title, width, height, false, error);
}

std::unique_ptr<Context> Context::Create(const char* driver, const std::string& title, int width, int height,
                                         bool offscreen, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        return std::unique_ptr<Context>();
    };
    if (g_current) return fail("an OpenGL context already exists");
    // Our own pointer handling reads the first finger; SDL's mouse<->touch emulation would send
    // every press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Offscreen contexts serve tests and screenshots: their few shaders need no cache on disk,
    // whose writer thread would outlive the context and race the process's exit checks.
    if (offscreen) setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    std::string drivers;
    if (driver) {
        drivers = driver;
    } else if (!chosen || !*chosen) {
        // Only the desktops that are there, then the console; never SDL's invisible fallbacks.
        if (const char* w = std::getenv("WAYLAND_DISPLAY"); w && *w) drivers += "wayland,";
        if (const char* x = std::getenv("DISPLAY"); x && *x) drivers += "x11,";
        drivers += "KMSDRM";
    }
    // The video layer stays up between contexts, to the end of the process: taking it down
    // unloads the GL driver, which a later context would load again. Only another driver
    // restarts it. Contexts still alive then must be gone before the process's exit handlers run.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        const char* current = SDL_GetCurrentVideoDriver();
        const std::string wanted = drivers.empty() ? std::string(chosen ? chosen : "") : drivers;
        const bool same = current && ("," + wanted + ",").find("," + std::string(current) + ",") != std::string::npos;
        if (!same) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (!drivers.empty())
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
    else
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    static const bool quitAtExit = (std::atexit(QuitVideoAtExit), true);
    (void)quitAtExit;
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (!offscreen && drivers == "KMSDRM") return fail("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
        return fail(std::string("no video device: ") + SDL_GetError());
    }
    std::unique_ptr<Context> c(new Context());
    c->offscreen_ = offscreen;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL;
    flags |= offscreen ? SDL_WINDOW_HIDDEN : (SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    c->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(width, 1),
                                  std::max(height, 1), flags);
    if (!c->window_) return fail(std::string("no window: ") + SDL_GetError());
    c->context_ = SDL_GL_CreateContext(c->window_);
    if (!c->context_) return fail(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
    if (epoxy_gl_version() < 33) return fail("the OpenGL driver is older than 3.3");
    if (!offscreen) SDL_GL_SetSwapInterval(1);
    PinLoadedLibraries();
    g_current = c.get();
    return c;
}

Context::~Context() {
    if (g_current == this) g_current = nullptr;
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
}

void Context::DrawableSize(int& width, int& height) const {
    width = height = 0;
    if (!window_) return;
    if (!offscreen_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) return;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    width = std::max(width, 0);
    height = std::max(height, 0);
}

void Context::SwapBuffers() {
    if (window_ && !offscreen_) SDL_GL_SwapWindow(window_);
}

std::string Context::Description() const {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return std::string(renderer ? renderer : "?") + ", OpenGL " + (version ? version : "?");
}

}  // namespace engine::gl
