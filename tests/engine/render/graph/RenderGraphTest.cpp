/*
 * Runs a render graph against a headless backend that records its commands, so the tests can ask
 * which texture a draw went to, what was cleared and how many textures were created. The fixture
 * chains backend, pool and graph; a frame records passes between BeginRecording and Execute, and
 * render functions run only inside Execute. Mistakes surface in two ways: as exceptions while
 * recording, and as logged errors with the draw or pass skipped while executing.
 */
#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/graph/HeadlessGraphBackend.h"
#include "engine/render/graph/RasterGraphContext.h"
#include "engine/render/graph/RenderGraph.h"
#include "engine/render/graph/RenderGraphError.h"
#include "engine/render/graph/TexturePool.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::AccessFlags;
using engine::HeadlessGraphBackend;
using engine::TextureDesc;
using engine::TextureHandle;
using Op = HeadlessGraphBackend::Op;

// Has a single shader pass, so index 0 can be drawn and index 1 is the missing one in the last
// test.
const char* kFlatShader = "#version 330 core\n#ifdef VERTEX\nvoid main() {}\n#endif\n#ifdef FRAGMENT\nvoid main() {}\n#endif\n";

// Sets only name and size; the other fields keep their defaults, and the clear test relies on
// clearBuffer starting out true.
TextureDesc Desc(const char* name, int w, int h) {
    TextureDesc d;
    d.name = name;
    d.width = w;
    d.height = h;
    return d;
}

class RenderGraphTest : public testing_support::EngineTest {
protected:
    // Order matters: the pool is built on the backend and the graph on the pool, and destruction
    // runs the other way round.
    HeadlessGraphBackend backend;
    engine::TexturePool pool{backend};
    engine::RenderGraph graph{pool};
    std::unique_ptr<engine::Material> material = [] {
        auto m = std::make_unique<engine::Material>();
        m->SetName("Flat");
        std::string error;
        m->SetShader(engine::Shader::Parse(kFlatShader, "Flat.glsl", &error));
        return m;
    }();

    // Filled in while a pass is recorded and handed back to its render function during Execute, as
    // the "Sneaky" pass does with in.
    struct Data {
        TextureHandle in, out;
    };

    // One frame: a camera colour imported, a pass reading it and drawing into a new texture.
    engine::BackendTexture Frame(const TextureDesc& outDesc, engine::BackendTexture cameraColour = 100) {
        backend.BeginFrame();
        graph.BeginRecording();
        const TextureHandle colour = graph.ImportTexture(Desc("Camera", 64, 32), cameraColour);
        Data* data = nullptr;
        {
            auto builder = graph.AddRasterRenderPass<Data>("Blit", data);
            data->in = colour;
            data->out = graph.CreateTexture(outDesc);
            builder.UseTexture(data->in, AccessFlags::Read);
            builder.UseTexture(data->out, AccessFlags::Write);
            // No target is set here: the draw lands in the texture declared for writing, and that
            // is the id this helper returns.
            builder.SetRenderFunc([this](Data&, engine::RasterGraphContext& ctx) { ctx.DrawFullScreen(*material, 0); });
        }
        graph.Execute();
        pool.EndFrame();
        for (const auto& c : backend.commands())
            if (c.op == Op::Draw) return c.target;
        return 0;
    }
};

TEST_F(RenderGraphTest, PooledTexturesAreReusedAcrossFramesAndFreedWhenUnused) {
    const engine::BackendTexture first = Frame(Desc("Out", 64, 32));
    ASSERT_NE(first, 0u);
    EXPECT_NE(first, 100u) << "drawn into the written texture, not the camera colour read";
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Frame(Desc("Out", 64, 32)), first) << "frame " << i;
    EXPECT_EQ(backend.texturesCreated(), 1u);
    EXPECT_EQ(pool.size(), 1u);
    EXPECT_EQ(pool.inUse(), 0u) << "given back at the end of the execution";

    // Another size needs another texture; the old one goes once it has been idle long enough.
    const engine::BackendTexture other = Frame(Desc("Out", 32, 32));
    EXPECT_NE(other, first);
    EXPECT_EQ(backend.texturesCreated(), 2u);
    // Runs kKeptFrames + 1 times, so with the frame above the 64 x 32 texture has been idle for
    // kKeptFrames + 2 frames, while the 32 x 32 one is used in each and survives.
    for (std::uint64_t i = 0; i <= engine::TexturePool::kKeptFrames; ++i) Frame(Desc("Out", 32, 32));
    EXPECT_EQ(pool.size(), 1u);
    EXPECT_EQ(backend.Find(first), nullptr) << "destroyed in the backend";
    EXPECT_NE(backend.Find(other), nullptr);
}

TEST_F(RenderGraphTest, ClearsACreatedTextureOnlyWhenItsDescriptionAsks) {
    TextureDesc keep = Desc("Out", 8, 8);
    keep.clearBuffer = false;
    Frame(keep);
    for (const auto& c : backend.commands()) EXPECT_NE(c.op, Op::Clear);
    Frame(Desc("Out", 8, 8));
    int clears = 0;
    for (const auto& c : backend.commands()) clears += c.op == Op::Clear;
    // The camera colour is imported and must not be cleared; the single clear belongs to the
    // texture the graph created.
    EXPECT_EQ(clears, 1);
}

TEST_F(RenderGraphTest, WritingATextureDeclaredOnlyForReadingIsAnError) {
    // As a colour attachment at recording time: the builder throws, the pass is dropped.
    graph.BeginRecording();
    const TextureHandle colour = graph.ImportTexture(Desc("Camera", 8, 8), 100);
    Data* data = nullptr;
    // A render function is already set when the attachment call throws, so the pass is dropped for
    // the bad write and not for lacking a function.
    EXPECT_THROW(
        {
            auto builder = graph.AddRasterRenderPass<Data>("Bad", data);
            builder.UseTexture(colour, AccessFlags::Read);
            builder.SetRenderFunc([](Data&, engine::RasterGraphContext&) {});
            builder.SetRenderAttachment(colour);
        },
        engine::RenderGraphError);
    graph.Execute();
    EXPECT_TRUE(backend.commands().empty()) << "the failed pass does not run";

    // As a render target while executing: one error (not one a frame) and the draw is skipped.
    for (int frame = 0; frame < 3; ++frame) {
        backend.BeginFrame();
        graph.BeginRecording();
        const TextureHandle cam = graph.ImportTexture(Desc("Camera", 8, 8), 100);
        const TextureHandle out = graph.CreateTexture(Desc("Out", 8, 8));
        {
            auto builder = graph.AddRasterRenderPass<Data>("Sneaky", data);
            data->in = cam;
            builder.UseTexture(cam, AccessFlags::Read);
            // With a writable texture declared, the pass would be valid without the switch to the
            // camera, so only that switch can cause the error.
            builder.UseTexture(out, AccessFlags::Write);
            builder.SetRenderFunc([this](Data& d, engine::RasterGraphContext& ctx) {
                ctx.SetRenderTarget(d.in);
                ctx.DrawFullScreen(*material, 0);
            });
        }
        graph.Execute();
        for (const auto& c : backend.commands()) EXPECT_NE(c.op, Op::Draw) << "frame " << frame;
    }
    // Counts the whole test, so the exception thrown while recording must not leave a logged error
    // as well.
    EXPECT_EQ(log.Texts(engine::LogLevel::Error).size(), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Render pass \"Sneaky\": writes texture \"Camera\""));
}

TEST_F(RenderGraphTest, RunsPassesInRecordedOrderAndKeepsPassesNobodyReads) {
    graph.BeginRecording();
    std::vector<std::string> ran;
    for (const char* name : {"A", "B", "C"}) {
        Data* data = nullptr;
        auto builder = graph.AddRasterRenderPass<Data>(name, data);
        // No later pass reads these textures; a graph that dropped passes with unused results
        // would run none of the three.
        data->out = graph.CreateTexture(Desc(name, 4, 4));
        builder.UseTexture(data->out, AccessFlags::Write);
        builder.SetRenderFunc([&ran, name](Data&, engine::RasterGraphContext&) { ran.push_back(name); });
    }
    graph.Execute();
    EXPECT_EQ(ran, (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(RenderGraphTest, RefusesStaleHandlesMissingRenderFunctionsAndUnknownShaderPasses) {
    graph.BeginRecording();
    const TextureHandle old = graph.CreateTexture(Desc("Old", 4, 4));
    // Starting a new recording ends the life of handles from the one before.
    graph.BeginRecording();
    EXPECT_THROW(graph.GetTextureDesc(old), engine::RenderGraphError);
    EXPECT_THROW(graph.CreateTexture(Desc("Empty", 0, 4)), engine::RenderGraphError);

    Data* data = nullptr;
    {
        // Three faulty passes share one execution, and the checks want an error from each, so a
        // failing pass must not stop the ones after it.
        auto builder = graph.AddRasterRenderPass<Data>("NoFunction", data);
    }
    {
        auto builder = graph.AddRasterRenderPass<Data>("NoSuchPass", data);
        data->out = graph.CreateTexture(Desc("Out", 4, 4));
        builder.UseTexture(data->out, AccessFlags::Write);
        builder.SetRenderFunc([this](Data&, engine::RasterGraphContext& ctx) { ctx.DrawFullScreen(*material, 1); });
    }
    {
        auto builder = graph.AddRasterRenderPass<Data>("NoTarget", data);
        builder.SetRenderFunc([this](Data&, engine::RasterGraphContext& ctx) { ctx.DrawFullScreen(*material, 0); });
    }
    graph.Execute();
    for (const auto& c : backend.commands()) EXPECT_NE(c.op, Op::Draw);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"NoFunction\" has no render function"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "material \"Flat\" has no shader pass 1"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"NoTarget\": draws without a texture declared for writing"));
}

}  // namespace
