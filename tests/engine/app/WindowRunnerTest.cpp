// The window and screenshot runners: a PNG of the asked size, a window loop that ends when asked,
// and no display ending with its own status instead of a crash or an invisible window.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/app/WindowRunner.h"
#include "engine/core/Screen.h"
#include "tests/support/OffscreenGl.h"

namespace {

// Sets or clears environment variables for one test and restores them after.
class EnvGuard {
public:
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvGuard() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

engine::HeadlessOptions FieldScene() {
    engine::HeadlessOptions o;
    o.scene = "FieldTest";
    return o;
}

// The runners make their own context; the tests' shared one must not be alive meanwhile, so
// these tests ask whether one can be made with a context of their own, dropped at once.
bool CanMakeContext(std::string& reason) {
    std::string error;
    auto c = engine::gl::Context::CreateOffscreen(8, 8, &error);
    reason = error;
    return c != nullptr;
}

TEST(WindowRunnerTest, ScreenshotIsAPngOfTheAskedSize) {
    std::string reason;
    if (!CanMakeContext(reason)) GTEST_SKIP() << "no offscreen OpenGL context: " << reason;
    const auto file = std::filesystem::temp_directory_path() / ("quorrel-shot-" + std::to_string(getpid()) + ".png");
    engine::WindowOptions w;
    w.width = 160;
    w.height = 90;
    w.frames = 3;
    w.screenshot = file;
    ASSERT_EQ(engine::RunScreenshot(FieldScene(), w), 0);
    int x = 0, y = 0, n = 0;
    unsigned char* px = stbi_load(file.string().c_str(), &x, &y, &n, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(x, 160);
    EXPECT_EQ(y, 90);
    stbi_image_free(px);
    std::filesystem::remove(file);
    EXPECT_EQ(engine::Screen::width(), engine::Screen::DefaultWidth) << "the screen size is put back";

    w.screenshot = "/proc/no-such-place/shot.png";
    EXPECT_EQ(engine::RunScreenshot(FieldScene(), w), 1);
    w.screenshot = file;
    auto broken = FieldScene();
    broken.scene = "NoSuchScene";
    EXPECT_EQ(engine::RunScreenshot(broken, w), 2);
}

TEST(WindowRunnerTest, NoDisplayEndsWithItsOwnStatus) {
    EnvGuard env;
    env.Set("DISPLAY", nullptr);
    env.Set("WAYLAND_DISPLAY", nullptr);
    env.Set("SDL_VIDEODRIVER", nullptr);
    engine::WindowOptions w;
    w.frames = 2;
    EXPECT_EQ(engine::RunWindowed(FieldScene(), w), engine::NoGraphicsStatus);
}

TEST(WindowRunnerTest, WindowLoopRunsAndEnds) {
    std::string reason;
    if (!CanMakeContext(reason)) GTEST_SKIP() << "no offscreen OpenGL context: " << reason;
    EnvGuard env;
    env.Set("SDL_VIDEODRIVER", "offscreen");  // the window loop on the invisible driver, asked for
    engine::WindowOptions w;
    w.width = 64;
    w.height = 48;
    w.frames = 5;
    EXPECT_EQ(engine::RunWindowed(FieldScene(), w), 0);
}

}  // namespace
