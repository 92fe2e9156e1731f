#pragma once
// The game in a window, or offscreen for a screenshot: the headless runner's loading, then frames
// drawn by the GL backend. In a window every frame takes the SDL events into input first, steps
// the engine by the clock (fixed steps inside, as always) and shows the frame with vsync, until
// the window is closed. Offscreen it steps a number of frames at 1/60 s, draws the last one and
// writes it as a PNG.
#include <filesystem>
#include <optional>
#include <string>

#include "engine/app/HeadlessRunner.h"

namespace engine {

struct WindowOptions {
    int width = 1280;
    int height = 720;
    std::string title = "Quorrel";
    // Offscreen: the PNG written after the last frame.
    std::filesystem::path screenshot;
    // Window: stop after this many frames (none: until closed). Offscreen: frames stepped (120 when unset).
    std::optional<int> frames;
};

// The exit status when no OpenGL context can be made (no display, no EGL).
inline constexpr int NoGraphicsStatus = 6;

// Returns the process exit status: 0 when the window was closed (or the frames ran), 2 when
// loading failed, NoGraphicsStatus without a context, 1 when the screenshot cannot be written.
int RunWindowed(const HeadlessOptions& game, const WindowOptions& window);
int RunScreenshot(const HeadlessOptions& game, const WindowOptions& window);

// RGBA8 rows from the bottom into a PNG file; false, with the reason in *error, on failure.
bool WritePng(const std::filesystem::path& file, int width, int height, const std::uint8_t* rgba, std::string* error);

}  // namespace engine
