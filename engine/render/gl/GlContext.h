#pragma once
// An OpenGL 3.3 core context: in a desktop window, or offscreen (SDL's offscreen video driver on
// EGL, drawn by Mesa's software renderer when there is no GPU). One context at a time is current;
// every other gl:: object needs it while it lives.
#include <memory>
#include <string>

struct SDL_Window;

namespace engine::gl {

class Context {
public:
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Null, with the reason in *error, when no context can be made.
    static std::unique_ptr<Context> CreateOffscreen(int width, int height, std::string* error);
    // A resizable window with vsync.
    static std::unique_ptr<Context> CreateWindowed(const std::string& title, int width, int height, std::string* error);
    static Context* Current();

    bool offscreen() const { return offscreen_; }
    // The drawable's size in pixels (at least 0; 0 while minimised).
    void DrawableSize(int& width, int& height) const;
    void SwapBuffers();
    SDL_Window* window() const { return window_; }
    // Renderer and version strings, for messages.
    std::string Description() const;

private:
    Context() = default;
    static std::unique_ptr<Context> Create(const char* driver, const std::string& title, int width, int height,
                                           bool offscreen, std::string* error);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool offscreen_ = false;
};

}  // namespace engine::gl
