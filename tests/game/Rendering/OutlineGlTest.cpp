// The outline pass and the render graph on an offscreen OpenGL context.
#include <gtest/gtest.h>

#include "Scripts/Rendering/OutlineRenderFeature.h"
#include "Scripts/Rendering/OutlineRenderFeaturePass.h"
#include "engine/app/HeadlessRunner.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/gl/GlRenderBackend.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/gl/GlGraphBackend.h"
#include "engine/render/graph/RendererData.h"
#include "engine/render/graph/RendererSystem.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/OffscreenGl.h"

namespace {

using Tarrowind::Rendering::OutlineRenderFeature;
using testing_support::OffscreenGl;
using Pixel = std::array<int, 4>;

// The GL backend, remembering the target of every raster pass.
class WatchedBackend : public engine::gl::GlGraphBackend {
public:
    using GlGraphBackend::GlGraphBackend;
    // Records first and then forwards, so a pass is listed even when nothing is drawn in it. The
    // name is copied into a string because a view need not outlive the call.
    void BeginRasterPass(std::string_view name, engine::BackendTexture target, const engine::TextureDesc& desc) override {
        passes.push_back({std::string(name), target, desc});
        GlGraphBackend::BeginRasterPass(name, target, desc);
    }
    struct Pass {
        std::string name;
        engine::BackendTexture target;
        engine::TextureDesc desc;
    };
    // Grows over the whole test; tests that check single frames clear it themselves before
    // drawing.
    std::vector<Pass> passes;
};

// Both stages share one source and are picked by the VERTEX and FRAGMENT macros. Vertices 0, 1 and
// 2 give (-1,-1), (3,-1) and (-1,3), one triangle that covers the whole target without a vertex
// buffer. A wrongly bound _MainTex turns the output magenta, so green proves both the fill and the
// unbound sampler.
const char* kConstant = R"(#version 330 core
#ifdef VERTEX
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
uniform sampler2D _MainTex;
out vec4 oColor;
// Green only where an unbound sampler reads one white texel.
void main() {
    bool unbound = textureSize(_MainTex, 0) == ivec2(1, 1) && texture(_MainTex, vec2(0.7, 0.2)) == vec4(1.0);
    oColor = unbound ? _Color : vec4(1.0, 0.0, 1.0, 1.0);
}
#endif
)";

// Drives the renderer system directly with one camera, without the full pipeline: MakeRenderer
// installs the feature, CameraFrame draws a frame, and the recorded passes lead to the
// destination's pixels.
class OutlineGlTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        QUORREL_REQUIRE_GL();
        backend = std::make_unique<WatchedBackend>(*OffscreenGl::Device());
        system().SetBackend(backend.get());
        camera = scene().CreateGameObject("Main")->AddComponent<engine::Camera>();
    }
    // The system holds only a plain pointer to the backend, so it is detached before the backend
    // is destroyed.
    void TearDown() override {
        system().SetBackend(nullptr);
        backend.reset();
    }
    engine::RendererSystem& system() { return engine.Module<engine::RendererSystem>(); }

    engine::Material* MakeMaterial(const char* id, const char* source, const char* file) {
        auto* m = engine.assets().Create<engine::Material>(id);
        std::string error;
        m->SetShader(engine::Shader::Parse(source, file, &error));
        // Parsing does not compile for the driver: a source with a GLSL error passes here and
        // fails only when it is first drawn. The broken shader test depends on that.
        EXPECT_TRUE(m->shader()) << error;
        m->SetColor("_Color", engine::Color(0.f, 1.f, 0.f, 1.f));
        return m;
    }
    // The material may be null, which the test for a missing material uses. The feature is
    // returned so that tests can switch it off or change its settings later.
    OutlineRenderFeature* MakeRenderer(engine::Material* material) {
        auto* feature = engine.assets().Create<OutlineRenderFeature>("Outline");
        feature->Settings().material = material;
        engine.assets().Create<engine::RendererData>("Renderer")->SetRendererFeatures({feature});
        return feature;
    }
    // A camera frame drawn into a blue camera colour of the given description.
    void CameraFrame(const engine::TextureDesc& desc) {
        // Local to this call, so the imported texture is valid only until it returns. Later checks
        // use the copy of its pixels in cameraPixels.
        engine::gl::RenderTarget colour({desc.width, desc.height, engine::gl::TextureFormat::RGBA8, desc.msaaSamples, true});
        colour.Bind();
        OffscreenGl::Device()->Clear(engine::Color(0.f, 0.f, 1.f, 1.f), true);
        // A multisampled colour must be resolved before its single-sample texture is imported, or
        // the blue clear would not have reached the texture the pass reads.
        colour.Resolve();
        const engine::BackendTexture id = backend->Import(colour.colorTexture());
        system().RenderCamera(*camera, desc, id, engine::RenderPassEvent::AfterRenderingOpaques);
        // Read after the camera is rendered, so anything the pass wrote into the camera's colour
        // would show up here.
        cameraPixels = colour.ReadPixels();
        // Ends the engine frame, so the next call counts as a new one for the pooled targets.
        Frames(1);
    }
    static engine::TextureDesc Target(int w, int h, int samples) {
        engine::TextureDesc d;
        d.name = "CameraColor";
        d.width = w;
        d.height = h;
        d.msaaSamples = samples;
        d.depthBufferBits = 24;
        return d;
    }
    // Lists the colours in order of first appearance. A uniform picture gives one entry, which
    // lets a test check every pixel with one comparison and keeps the linear search short.
    static std::vector<Pixel> Distinct(const std::vector<std::uint8_t>& px) {
        std::vector<Pixel> out;
        for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
            const Pixel p{px[i], px[i + 1], px[i + 2], px[i + 3]};
            if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
        }
        return out;
    }

    std::unique_ptr<WatchedBackend> backend;
    engine::Camera* camera = nullptr;
    std::vector<std::uint8_t> cameraPixels;
};

TEST_F(OutlineGlTest, AConstantMaterialFillsTheWholeDestinationAndLeavesTheCameraColour) {
    MakeRenderer(MakeMaterial("Constant", kConstant, "Constant.glsl"));
    // The second size is odd in both directions and multisampled, so a destination that copied the
    // camera's sample count or rounded its size would be caught.
    for (const auto& [w, h, samples] : {std::tuple{48, 30, 1}, std::tuple{37, 21, 4}}) {
        backend->passes.clear();
        CameraFrame(Target(w, h, samples));
        ASSERT_EQ(backend->passes.size(), 1u);
        const auto& pass = backend->passes[0];
        EXPECT_EQ(pass.name, "Outline Pass");
        engine::gl::RenderTarget* dest = backend->TargetOf(pass.target);
        ASSERT_NE(dest, nullptr);
        EXPECT_EQ(dest->width(), w);
        EXPECT_EQ(dest->height(), h);
        EXPECT_EQ(dest->samples(), 1) << "one sample also for a multisampled camera";
        // The camera's description asks for 24 depth bits, but the destination must not inherit
        // them.
        EXPECT_FALSE(dest->description().depth);
        const auto px = dest->ReadPixels();
        ASSERT_EQ(px.size(), static_cast<std::size_t>(w * h * 4));
        EXPECT_EQ(Distinct(px), (std::vector<Pixel>{{0, 255, 0, 255}})) << "every pixel, sampler unbound";
        EXPECT_EQ(Distinct(cameraPixels), (std::vector<Pixel>{{0, 0, 255, 255}})) << "the camera's colour is only read";
    }
    // Clearing the list of passes does not reset the draw count, so this is one draw for each of
    // the two sizes.
    EXPECT_EQ(backend->draws(), 2);
    EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty());
}

TEST_F(OutlineGlTest, TheOutlineShaderOfTheMatchBuildsAndDraws) {
    std::string error;
    // The renderer and its material come from the loaded data here, so MakeRenderer is not called.
    ASSERT_TRUE(engine.assets().LoadDirectory(engine::DefaultAssetsRoot() / "Data", &error)) << error;
    CameraFrame(Target(32, 32, 1));
    CameraFrame(Target(32, 32, 1));
    EXPECT_EQ(backend->draws(), 2);
    // The message part is evaluated only when the check fails, so taking entry 0 is valid: the
    // list is not empty then.
    EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty()) << log.Texts(engine::LogLevel::Error)[0];
    // Flat camera colour: no edges, so the destination is transparent.
    const auto px = backend->TargetOf(backend->passes.back().target)->ReadPixels();
    EXPECT_EQ(Distinct(px).size(), 1u);
    EXPECT_EQ(Distinct(px)[0][3], 0);
}

TEST_F(OutlineGlTest, ABrokenShaderLogsOneErrorWithTheDriversMessageAndDrawsNothing) {
    // The 16 characters of "oColor = unbound" are swapped for "oColor = nothing". That name is
    // undeclared, so the driver has to reject the shader and quote the name in its message.
    const std::string broken = std::string(kConstant).replace(std::string(kConstant).find("oColor = unbound"), 16, "oColor = nothing");
    MakeRenderer(MakeMaterial("Broken", broken.c_str(), "Broken.glsl"));
    // Three frames with the same broken shader, so an error logged on every frame would give three
    // entries and not one.
    for (int i = 0; i < 3; ++i) CameraFrame(Target(16, 16, 1));
    EXPECT_EQ(backend->draws(), 0);
    const auto errors = log.Texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Broken.glsl"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("nothing"), std::string::npos) << "the driver's message: " << errors[0];
    EXPECT_EQ(backend->passes.size(), 3u) << "the pass still runs every frame";
}

TEST_F(OutlineGlTest, PooledDestinationsAreReusedFrameAfterFrame) {
    MakeRenderer(MakeMaterial("Constant", kConstant, "Constant.glsl"));
    for (int i = 0; i < 4; ++i) CameraFrame(Target(20, 10, 1));
    ASSERT_EQ(backend->passes.size(), 4u);
    // Equal handles mean the destination went back to the pool after each frame and was handed out
    // again; the pool size of 1 below confirms that no second one was made.
    for (const auto& p : backend->passes) EXPECT_EQ(p.target, backend->passes[0].target);
    EXPECT_EQ(system().pool().size(), 1u);
}

// The whole pipeline: two cameras (one multisampled) drawn offscreen, the feature called at their
// after-opaques point.
class OutlinePipelineTest : public OutlineGlTest {
protected:
    // Does not call the base SetUp, because the graph backend is installed through SetGlBackend
    // here, next to a pipeline backend that draws the frames.
    void SetUp() override {
        QUORREL_REQUIRE_GL();
        engine::Screen::SetSize(96, 64);
        frameBackend = std::make_unique<engine::gl::GlRenderBackend>(*OffscreenGl::Device(), false);
        engine.Module<engine::RenderPipeline>().SetBackend(frameBackend.get());
        backend = std::make_unique<WatchedBackend>(*OffscreenGl::Device());
        system().SetGlBackend(backend.get());
        camera = scene().CreateGameObject("Main")->AddComponent<engine::Camera>();
        camera->transform()->SetPosition({0, 0, -10});
        camera->SetMsaaSamples(4);
        second = scene().CreateGameObject("Second")->AddComponent<engine::Camera>();
        second->transform()->SetPosition({0, 0, -10});
        // The lower size is half of the 96 by 64 screen in each direction, so this camera covers
        // 48 by 32 pixels and needs a destination of a different size from the main one.
        second->SetViewport({0.5f, 0.f}, {0.5f, 0.5f});
        auto* box = scene().CreateGameObject("Box")->AddComponent<engine::MeshRenderer>();
        box->shape = engine::MeshShape::Box;
        box->color = engine::Color(1.f, 0.5f, 0.f, 1.f);
        box->lit = false;
    }
    // Both backends are detached while they still exist. The screen size is shared by the whole
    // process, so it is put back for the tests that follow.
    void TearDown() override {
        engine.Module<engine::RenderPipeline>().SetBackend(nullptr);
        system().SetGlBackend(nullptr);
        backend.reset();
        engine::Screen::SetSize(engine::Screen::DefaultWidth, engine::Screen::DefaultHeight);
    }
    // Runs one full engine frame, which draws every camera, and returns that frame's pixels.
    std::vector<std::uint8_t> Picture() {
        Frames(1);
        int w = 0, h = 0;
        return frameBackend->ReadFrame(w, h);
    }
    std::unique_ptr<engine::gl::GlRenderBackend> frameBackend;
    engine::Camera* second = nullptr;
};

TEST_F(OutlinePipelineTest, EachCameraRecordsThePassOnceAFrameAndItsPictureStaysAsItWas) {
    OutlineRenderFeature* feature = MakeRenderer(MakeMaterial("Constant", kConstant, "Constant.glsl"));
    feature->SetActive(false);
    // The reference picture, taken with the feature off. The scene does not move, so later frames
    // can be compared with it byte for byte.
    const auto without = Picture();
    EXPECT_TRUE(backend->passes.empty());
    feature->SetActive(true);
    for (int frame = 0; frame < 2; ++frame) {
        backend->passes.clear();
        const auto with = Picture();
        EXPECT_EQ(system().passesThisFrame(), 2) << "frame " << frame;
        ASSERT_EQ(backend->passes.size(), 2u);
        // Passes are expected in the order the cameras were made, so entry i of the list belongs
        // to camera i.
        const engine::Camera* cams[] = {camera, second};
        for (int i = 0; i < 2; ++i) {
            engine::gl::RenderTarget* dest = backend->TargetOf(backend->passes[i].target);
            ASSERT_NE(dest, nullptr);
            EXPECT_EQ(backend->passes[i].name, "Outline Pass");
            EXPECT_EQ(dest->width(), cams[i]->pixelWidth());
            EXPECT_EQ(dest->height(), cams[i]->pixelHeight());
            EXPECT_EQ(dest->samples(), 1) << "camera " << i;
            EXPECT_EQ(Distinct(dest->ReadPixels()), (std::vector<Pixel>{{0, 255, 0, 255}}));
        }
        // Each destination is solid green, so copying even one of them back would change the
        // picture.
        EXPECT_EQ(with, without) << "nothing copies the destination back";
    }
    EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty());
}

TEST_F(OutlinePipelineTest, WithoutMaterialOneErrorAndNoPassThenALaterCreationDraws) {
    OutlineRenderFeature* feature = MakeRenderer(nullptr);
    // Two frames without a material, so an error repeated every frame would be counted twice.
    Picture();
    Picture();
    EXPECT_EQ(log.Count("Outline Material not found! Make sure it's located in a Resources folder."), 1u);
    EXPECT_TRUE(backend->passes.empty());
    feature->Settings().material = MakeMaterial("Constant", kConstant, "Constant.glsl");
    // Changing the setting alone is not relied on: marking the feature dirty makes it create its
    // pass again, this time with a material.
    feature->SetDirty();
    Picture();
    // One pass and one draw for each of the two cameras, in the first frame after the material is
    // set.
    EXPECT_EQ(backend->passes.size(), 2u);
    EXPECT_EQ(backend->draws(), 2);
}

}  // namespace
