// The GL layer on an offscreen context: targets read back what was drawn, textures follow their
// CPU image, broken shaders are reported once and draw nothing.
#include <gtest/gtest.h>

#include "engine/render/Texture2D.h"
#include "engine/render/gl/GlRenderTarget.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/OffscreenGl.h"

using namespace engine;
using testing_support::OffscreenGl;

namespace {

// Expects tightly packed rows of four bytes per pixel and does no bounds check, so x must be below
// the width. In a 16 wide target, pixel (2, 4) starts at byte (4 * 16 + 2) * 4 = 264. The values
// are returned as ints so that a failure prints numbers rather than characters.
std::array<int, 4> PixelAt(const std::vector<std::uint8_t>& px, int width, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
}

// A quad over the whole target in clip space, with the texture's full range.
void FullQuad(DrawList& list, const Texture2D* tex, const Color& c) {
    // One packed colour serves all four corners, so the quad is tinted evenly. The coordinates
    // count as clip space only while uViewProjection is the identity, which the caller has to set.
    const auto col = Vertex::Pack(c);
    list.AddQuad({tex, BlendMode::Opaque, false, false, false}, {{-1, -1, 0}, {0, 0}, col}, {{1, -1, 0}, {1, 0}, col},
                 {{1, 1, 0}, {1, 1}, col}, {{-1, 1, 0}, {0, 1}, col});
}

class GlLayerTest : public testing_support::EngineTest {};

TEST_F(GlLayerTest, TargetReadsBackClearAndDraw) {
    // Has to come before the device is dereferenced, as it guards the test against running without
    // a GL context.
    QUORREL_REQUIRE_GL();
    auto& dev = *OffscreenGl::Device();
    // Runs with four samples and with one, since reading back must work the same whether or not
    // there are samples to merge.
    for (int samples : {4, 1}) {
        gl::RenderTarget target({16, 8, gl::TextureFormat::RGBA8, samples, true});
        target.Bind();
        dev.Clear(Color(0, 0, 1, 1), true);
        DrawList list;
        // Left half red.
        const auto red = Vertex::Pack(Color::Red());
        // Spans x from -1 to 0, which is columns 0 to 7 of 16. Column 2 must therefore be red,
        // while column 13 keeps the blue of the clear.
        list.AddQuad({nullptr, BlendMode::Opaque, false, false, false}, {{-1, -1, 0}, {0, 0}, red},
                     {{0, -1, 0}, {0, 0}, red}, {{0, 1, 0}, {0, 0}, red}, {{-1, 1, 0}, {0, 0}, red});
        auto& prog = dev.Shader("Basic");
        ASSERT_TRUE(prog.Use());
        prog.SetMatrix("uViewProjection", Matrix4x4(1.f));
        dev.Submit(list, prog);
        // Comes after the drawing and before the reading, so that the pixels read from the
        // multisampled target include the quad.
        target.Resolve();
        const auto px = target.ReadPixels();
        EXPECT_EQ(PixelAt(px, 16, 2, 4), (std::array<int, 4>{255, 0, 0, 255})) << samples;
        EXPECT_EQ(PixelAt(px, 16, 13, 4), (std::array<int, 4>{0, 0, 255, 255})) << samples;
    }
}

TEST_F(GlLayerTest, TextureUploadsAgainWhenItsContentChanges) {
    QUORREL_REQUIRE_GL();
    auto& dev = *OffscreenGl::Device();
    auto tex = std::make_shared<Texture2D>(2, 2);
    tex->SetPixels(Color::Green());
    gl::RenderTarget target({4, 4, gl::TextureFormat::RGBA8, 1, false});
    // Does not clear: the opaque quad covers the whole target, so no colour of an earlier draw can
    // remain. The target has one sample and is read without a Resolve.
    auto draw = [&] {
        target.Bind();
        DrawList list;
        FullQuad(list, tex.get(), Color::White());
        auto& prog = dev.Shader("Basic");
        prog.Use();
        prog.SetMatrix("uViewProjection", Matrix4x4(1.f));
        dev.Submit(list, prog);
        return PixelAt(target.ReadPixels(), 4, 1, 1);
    };
    EXPECT_EQ(draw(), (std::array<int, 4>{0, 255, 0, 255}));
    const int uploads = dev.stats().uploads;
    draw();
    // The counter is compared with its value after the first draw, because the device is shared
    // and may have uploaded for other tests.
    EXPECT_EQ(dev.stats().uploads, uploads) << "an unchanged texture is uploaded once";
    tex->SetPixels(Color::Red());  // as a video frame written every frame
    // It is still the same texture object, so the upload has to depend on the content having
    // changed and not on the pointer.
    EXPECT_EQ(draw(), (std::array<int, 4>{255, 0, 0, 255}));
}

TEST_F(GlLayerTest, BrokenShaderIsOneErrorNamingFileAndDriverMessageAndDrawsNothing) {
    QUORREL_REQUIRE_GL();
    struct Case {
        const char* name;
        const char* source;
        const char* fragment;
    };
    // The first source lacks a semicolon in its vertex stage. In the second both stages compile,
    // but vThing leaves one as a vec3 and enters the other as a vec4, so the fault shows up at
    // linking.
    const Case cases[] = {
        {"Broken/Compile.glsl", "#version 330 core\n#ifdef VERTEX\nvoid main() { gl_Position = vec4(1) }\n#endif\n"
                                "#ifdef FRAGMENT\nout vec4 o; void main() { o = vec4(1); }\n#endif\n",
         "vertex stage does not compile"},
        {"Broken/Link.glsl", "#version 330 core\n#ifdef VERTEX\nout vec3 vThing; void main() { vThing = vec3(0); gl_Position = vec4(0); }\n#endif\n"
                             "#ifdef FRAGMENT\nin vec4 vThing; out vec4 o; void main() { o = vThing; }\n#endif\n",
         "does not link"},
    };
    for (const Case& c : cases) {
        // Emptied for each case so that exactly one error can be demanded of each program.
        log.Clear();
        gl::ShaderProgram p(c.name, c.source);
        EXPECT_FALSE(p.valid()) << c.name;
        EXPECT_FALSE(p.Use()) << c.name;
        ASSERT_EQ(log.Texts(LogLevel::Error).size(), 1u) << c.name;
        const std::string line = log.Texts(LogLevel::Error)[0];
        EXPECT_NE(line.find(c.name), std::string::npos) << line;
        EXPECT_NE(line.find(c.fragment), std::string::npos) << line;
        // The wording of the driver varies, so only its presence is checked, by length: for the
        // link case the line must be longer than 16 + 13 + 12 = 41 characters.
        EXPECT_GT(line.size(), std::string(c.name).size() + std::string(c.fragment).size() + 12) << "driver message: " << line;
    }
    log.Clear();
    auto& missing = OffscreenGl::Device()->Shader("NoSuchShader");
    // The second request must find the failed program again rather than load and report it anew;
    // the count below would otherwise be 2.
    OffscreenGl::Device()->Shader("NoSuchShader");
    EXPECT_FALSE(missing.valid());
    EXPECT_EQ(log.Count("NoSuchShader.glsl"), 1u) << "reported once, not at every use";
}

}  // namespace
