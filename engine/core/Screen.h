#pragma once
// The size of the screen the game draws to, in pixels. The window sets it; headless runs keep
// the default.
namespace engine {

class Screen {
public:
    static constexpr int DefaultWidth = 1920;
    static constexpr int DefaultHeight = 1080;
    static int width();
    static int height();
    static void SetSize(int width, int height);
};

}  // namespace engine
