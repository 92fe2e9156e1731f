/*
 * Runs frames, or one direct RenderCamera call, on the headless graph backend and reads back the
 * commands it recorded for the outline pass. The helpers register a renderer asset with one
 * outline feature; the renderer system then creates the feature's pass, which records for the
 * cameras being rendered. The tests follow that pass through creation with a material, creation
 * without one, a second creation after SetDirty, and the loss of its material while it lives on.
 * The last test loads the game's own data instead and checks how its renderer is wired.
 */
#include <gtest/gtest.h>

#include "Scripts/Rendering/OutlineRenderFeature.h"
#include "Scripts/Rendering/OutlineRenderFeaturePass.h"
#include "engine/app/HeadlessRunner.h"
#include "engine/core/AssetRegistry.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/graph/RendererData.h"
#include "engine/render/graph/RendererSystem.h"
#include "tests/support/EngineFixture.h"

namespace {

using Tarrowind::Rendering::OutlineRenderFeature;
using Op = engine::HeadlessGraphBackend::Op;
using Command = engine::HeadlessGraphBackend::Command;
// Compared with the logged text as a whole, so a change of wording in the feature must be repeated
// here.
constexpr const char* kMissing = "Outline Material not found! Make sure it's located in a Resources folder.";

const char* kFlatShader = "#version 330 core\n#ifdef VERTEX\nvoid main() {}\n#endif\n#ifdef FRAGMENT\nvoid main() {}\n#endif\n";

class OutlineFeatureTest : public testing_support::EngineTest {
protected:
    engine::RendererSystem& system() { return engine.Module<engine::RendererSystem>(); }
    const engine::HeadlessGraphBackend& backend() { return system().headless(); }

    engine::Camera* AddCamera(const char* name, engine::Vector2 viewportSize = {1.f, 1.f}) {
        auto* cam = scene().CreateGameObject(name)->AddComponent<engine::Camera>();
        cam->SetViewport({0.f, 0.f}, viewportSize);
        return cam;
    }
    // A second call with the same id destroys the first material; the kept-pass test does this on
    // purpose.
    engine::Material* MakeMaterial(const std::string& id) {
        auto* m = engine.assets().Create<engine::Material>(id);
        std::string error;
        m->SetShader(engine::Shader::Parse(kFlatShader, "Flat.glsl", &error));
        return m;
    }
    // A renderer asset listing one outline feature, made in code.
    OutlineRenderFeature* MakeRenderer(engine::Material* material) {
        auto* feature = engine.assets().Create<OutlineRenderFeature>("Outline");
        feature->Settings().material = material;
        auto* data = engine.assets().Create<engine::RendererData>("Renderer");
        data->SetRendererFeatures({feature});
        // The returned reference is dropped: the call is made only to bring up the module, once
        // the renderer data is already registered.
        system();
        return feature;
    }
    // Returns copies, in recorded order, so a result stays valid after later frames. While the
    // pipeline drives the frames, the list covers the latest one only: two cameras give 2 begins
    // in the third frame, not 6.
    std::vector<Command> Of(Op op, const std::string& pass = "Outline Pass") {
        std::vector<Command> out;
        for (const Command& c : backend().commands())
            if (c.op == op && c.pass == pass) out.push_back(c);
        return out;
    }
};

TEST_F(OutlineFeatureTest, EveryCameraGetsOneOutlinePassAFrameIntoItsOwnDestination) {
    MakeRenderer(MakeMaterial("OutlineMaterial"));
    engine::Camera* wide = AddCamera("Wide");
    engine::Camera* half = AddCamera("Half", {0.5f, 0.25f});
    for (int frame = 0; frame < 3; ++frame) {
        Frames(1);
        const auto begins = Of(Op::BeginPass);
        // ASSERT rather than EXPECT, because the loop below indexes the lists with 0 and 1.
        ASSERT_EQ(begins.size(), 2u) << "frame " << frame;
        const auto viewports = Of(Op::Viewport);
        const auto draws = Of(Op::Draw);
        ASSERT_EQ(viewports.size(), 2u);
        ASSERT_EQ(draws.size(), 2u);
        // Cameras are recorded in the order they were created, so begins[0] belongs to the wide
        // one and begins[1] to the half one.
        const engine::Camera* cams[] = {wide, half};
        for (int i = 0; i < 2; ++i) {
            const engine::TextureDesc& d = begins[i].targetDesc;
            EXPECT_EQ(d.name, "OutlineDestination");
            EXPECT_EQ(d.width, cams[i]->pixelWidth());
            EXPECT_EQ(d.height, cams[i]->pixelHeight());
            EXPECT_EQ(d.msaaSamples, 1);
            EXPECT_EQ(d.depthBufferBits, 0);
            EXPECT_EQ(d.filterMode, engine::FilterMode::Point);
            EXPECT_EQ(d.wrapMode, engine::TextureWrapMode::Clamp);
            EXPECT_FALSE(d.clearBuffer);
            EXPECT_EQ(viewports[i].viewport[0], 0);
            EXPECT_EQ(viewports[i].viewport[1], 0);
            EXPECT_EQ(viewports[i].viewport[2], cams[i]->pixelWidth());
            EXPECT_EQ(viewports[i].viewport[3], cams[i]->pixelHeight());
            EXPECT_EQ(draws[i].material, "OutlineMaterial");
            EXPECT_EQ(draws[i].shaderPass, 0);
            // Equal target ids tie the draw to the destination its own pass opened, not to the
            // other camera's.
            EXPECT_EQ(draws[i].target, begins[i].target);
        }
        // Goes through the whole command list, not just the outline pass.
        for (const Command& c : backend().commands()) EXPECT_NE(c.op, Op::Clear) << "not cleared";
    }
    EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty());

    // A disabled camera is not rendered.
    half->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(Of(Op::BeginPass).size(), 1u);
}

TEST_F(OutlineFeatureTest, WithoutMaterialOneErrorAndNoPassUntilACreationFindsOne) {
    OutlineRenderFeature* feature = MakeRenderer(nullptr);
    AddCamera("Main");
    AddCamera("Other");
    // Two cameras over five frames give ten chances to log, yet one error is expected: it comes
    // from creation, not from rendering.
    Frames(5);
    EXPECT_EQ(log.Count(kMissing), 1u) << "created once, not every frame";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, kMissing));
    EXPECT_EQ(feature->ScriptablePass(), nullptr);
    EXPECT_TRUE(Of(Op::BeginPass).empty());

    feature->Settings().material = MakeMaterial("Late");
    // SetDirty makes the next frame run creation again, which picks up the new material. The error
    // count stays at 1 because this creation succeeds.
    feature->SetDirty();
    Frames(1);
    EXPECT_NE(feature->ScriptablePass(), nullptr);
    EXPECT_EQ(feature->ScriptablePass()->renderPassEvent, engine::RenderPassEvent::AfterRenderingOpaques);
    EXPECT_EQ(Of(Op::Draw).size(), 2u);
    EXPECT_EQ(log.Count(kMissing), 1u);
}

TEST_F(OutlineFeatureTest, AKeptPassStaysAndSkipsItsDrawOnceItsMaterialIsGone) {
    OutlineRenderFeature* feature = MakeRenderer(MakeMaterial("First"));
    AddCamera("Main");
    Frames(1);
    const auto* pass = feature->ScriptablePass();
    ASSERT_NE(pass, nullptr);

    // A creation without material logs again and keeps the pass of the earlier one.
    feature->Settings().material = nullptr;
    feature->SetDirty();
    Frames(1);
    EXPECT_EQ(log.Count(kMissing), 1u);
    EXPECT_EQ(feature->ScriptablePass(), pass);
    // The settings are empty by now, yet the draw still uses "First": the pass holds on to the
    // material it was created with.
    ASSERT_EQ(Of(Op::Draw).size(), 1u);
    EXPECT_EQ(Of(Op::Draw)[0].material, "First");

    // The material is replaced in the registry: the old one is destroyed, the kept pass still
    // records (viewport and all) but draws nothing.
    MakeMaterial("First");
    // The pass's reference turns false when its material is destroyed, even though a new one now
    // has the same id.
    EXPECT_FALSE(pass->OutlineMaterial());
    Frames(1);
    EXPECT_EQ(Of(Op::BeginPass).size(), 1u);
    EXPECT_EQ(Of(Op::Viewport).size(), 1u);
    EXPECT_TRUE(Of(Op::Draw).empty());
    // The one error is from the creation without material; the skipped draw adds none.
    EXPECT_TRUE(log.Texts(engine::LogLevel::Error).size() == 1u);
}

TEST_F(OutlineFeatureTest, TheDestinationCopiesTheTargetButHasOneSampleAndNoDepth) {
    MakeRenderer(MakeMaterial("OutlineMaterial"));
    engine::Camera* cam = AddCamera("Main");
    // Setting the backend by hand takes rendering away from the pipeline, so the single
    // RenderCamera call below is the only source of commands.
    system().SetBackend(&system().headless());
    engine::TextureDesc target;
    target.name = "CameraColor";
    target.width = 320;
    target.height = 200;
    target.colorFormat = engine::GraphicsFormat::RGBA16F;
    target.msaaSamples = 4;
    target.depthBufferBits = 24;
    // 77 is an arbitrary id for the camera's colour target, used again below to show that the pass
    // writes elsewhere. The event must be the one the pass is set to.
    EXPECT_EQ(system().RenderCamera(*cam, target, 77, engine::RenderPassEvent::AfterRenderingOpaques), 1);
    const auto begins = Of(Op::BeginPass);
    ASSERT_EQ(begins.size(), 1u);
    const engine::TextureDesc& d = begins[0].targetDesc;
    EXPECT_EQ(d.width, 320);
    EXPECT_EQ(d.height, 200);
    EXPECT_EQ(d.colorFormat, engine::GraphicsFormat::RGBA16F);
    EXPECT_EQ(d.msaaSamples, 1);
    EXPECT_EQ(d.depthBufferBits, 0);
    EXPECT_NE(begins[0].target, 77u) << "the camera's colour is only read";
    // Driven by hand: the pipeline's frames add nothing.
    Frames(1);
    EXPECT_EQ(Of(Op::BeginPass).size(), 1u);
}

TEST(OutlineFeatureAssets, TheMatchRendererListsTheFeatureWithTheOutlineMaterial) {
    engine::Engine engine;
    engine::LogCapture log;
    std::string error;
    ASSERT_TRUE(engine.assets().LoadDirectory(engine::DefaultAssetsRoot() / "Data", &error)) << error;
    auto* renderer = engine.assets().Get<engine::RendererData>("MatchRenderer");
    ASSERT_TRUE(renderer);
    ASSERT_EQ(renderer->rendererFeatures().size(), 1u);
    auto* feature = dynamic_cast<OutlineRenderFeature*>(renderer->rendererFeatures()[0]);
    ASSERT_TRUE(feature);
    auto* material = feature->Settings().material;
    ASSERT_TRUE(material);
    EXPECT_EQ(material->name(), "OutlineMaterial");
    EXPECT_EQ(material->shader()->file(), "Outline.glsl");
    EXPECT_GE(material->passCount(), 1);
    // No frame has been stepped: the pass already exists after loading the data and fetching the
    // module.
    EXPECT_EQ(engine.Module<engine::RendererSystem>().renderer()->creations(), 1);
    EXPECT_NE(feature->ScriptablePass(), nullptr);
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
