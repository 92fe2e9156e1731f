// Without a window the pipeline still takes every camera through its features, and each feature
// is given that camera's view and projection as they are now, whatever changed since the last frame.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderInjection.h"
#include "engine/render/RenderPipeline.h"
#include "tests/support/EngineFixture.h"

namespace {

using namespace engine;

// The matrices are copied while the hook runs, because the test compares them after the frame has
// ended. The camera pointer is kept just to tell which camera a record belongs to.
struct MatrixProbe : RenderInjection {
    struct Seen {
        Camera* camera;
        Matrix4x4 view, projection;
    };
    std::vector<Seen> seen;
    void AfterOpaques(CameraRenderContext& ctx) override { seen.push_back({&ctx.camera, ctx.view, ctx.projection}); }
};

// Compares raw bytes with no tolerance, so a matrix that is off in its last bit counts as
// different, and so does 0 against -0.
bool SameBits(const Matrix4x4& a, const Matrix4x4& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class RenderPipelineHeadlessTest : public testing_support::EngineTest {
protected:
    // The screen size is static and outlives the test. One of the changes sets it to 800 by 300,
    // so the default is put back for the tests that follow.
    void TearDown() override { Screen::SetSize(Screen::DefaultWidth, Screen::DefaultHeight); }
    Camera* MakeCamera(const char* name, const Vector3& at) {
        GameObject* go = scene().CreateGameObject(name);
        go->transform()->SetPosition(at);
        return go->AddComponent<Camera>();
    }
};

TEST_F(RenderPipelineHeadlessTest, FeaturesSeeEachCamerasMatricesAsTheyAreNow) {
    Camera* a = MakeCamera("A", {0, 1, -10});
    Camera* b = MakeCamera("B", {5, 2, 3});
    // B differs from A in place and rotation, so a camera given the other one's matrices would be
    // noticed.
    b->transform()->SetRotation(Math::Euler({10, 30, 0}));
    auto probe = std::make_shared<MatrixProbe>();
    engine.Module<RenderPipeline>().AddInjection(probe);

    using Change = std::function<void()>;
    // With one camera the same one is asked for again frame after frame; with two they take turns.
    const std::pair<const char*, Change> changes[] = {
        {"nothing", [] {}},
        {"one camera off", [&] { b->SetEnabled(false); }},
        {"nothing, one camera", [] {}},
        {"it moves", [&] { a->transform()->SetPosition({1, 1, -9}); }},
        {"it turns", [&] { a->transform()->SetRotation(Math::Euler({0, -20, 0})); }},
        {"field of view", [&] { a->SetFieldOfView(35.f); }},
        {"near clip plane", [&] { a->SetNearClipPlane(1.f); }},
        {"far clip plane", [&] { a->SetFarClipPlane(50.f); }},
        {"screen size", [] { Screen::SetSize(800, 300); }},
        {"viewport", [&] { a->SetViewport({0.f, 0.f}, {0.5f, 1.f}); }},
        {"the other camera back on", [&] { b->SetEnabled(true); }},
        {"it turns too", [&] { b->transform()->SetRotation(Math::Euler({0, 60, 5})); }},
    };
    // The changes add up, so the order of the rows matters: B stays off from the second row
    // through the viewport row, and A is the one camera drawn in those nine frames.
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        // Emptied just before the frame, so that seen holds the records of this frame alone.
        probe->seen.clear();
        Frames(1);
        std::vector<Camera*> on;
        for (Camera* c : {a, b})
            if (c->isActiveAndEnabled()) on.push_back(c);
        // Must stop the test on a mismatch, since the loop below indexes seen by the size of on.
        // Two records are expected while B is on, otherwise one.
        ASSERT_EQ(probe->seen.size(), on.size());
        for (std::size_t i = 0; i < on.size(); ++i) {
            // Cameras are expected in the order they were created, A before B.
            EXPECT_EQ(probe->seen[i].camera, on[i]);
            EXPECT_TRUE(SameBits(probe->seen[i].view, RenderPipeline::ViewMatrix(*on[i]))) << "view " << i;
            EXPECT_TRUE(SameBits(probe->seen[i].projection, RenderPipeline::ProjectionMatrix(*on[i]))) << "projection " << i;
        }
    }
    engine.Module<RenderPipeline>().RemoveInjection(probe.get());
}

}  // namespace
