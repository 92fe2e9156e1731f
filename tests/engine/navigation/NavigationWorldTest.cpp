/*
 * Checks how scenes get their navigation mesh: objects marked walkable, in scene JSON or from
 * code, are gathered into one mesh that path agents then use. Most tests write objects as JSON,
 * load and activate them through the fixture, and look at the result by path lengths, agent state
 * and the log. Activating a scene builds its mesh, while a scene put together in code needs an
 * explicit Rebuild.
 */
#include "engine/navigation/NavigationWorld.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "engine/navigation/PathAgent.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Json;
using engine::NavigationWorld;
using engine::PathAgent;
using engine::Vector3;

class NavigationWorldTest : public testing_support::EngineTest {
protected:
    // Wraps the object list in a scene document. The names given here, Nav and Nav.scene.json,
    // come back in the messages the tests expect.
    std::unique_ptr<engine::Scene> Build(const std::string& objects, std::string* error) {
        return engine::SceneLoader::LoadJson(engine, Json::parse("{\"objects\": [" + objects + "]}"), "Nav",
                                             "Nav.scene.json", error);
    }
    // If loading fails, the failure is recorded and the current scene is returned, so the caller
    // still has a valid reference.
    engine::Scene& Activate(const std::string& objects) {
        std::string error;
        auto s = Build(objects, &error);
        EXPECT_TRUE(s) << error;
        if (!s) return scene();
        return engine.ActivateScene(std::move(s));
    }
    // Returns -1 when there is no mesh or no path. A real length cannot be negative, so callers
    // test for below zero.
    float PathLength(Vector3 from, Vector3 to) {
        std::vector<Vector3> corners;
        const engine::NavMesh* mesh = engine.Module<NavigationWorld>().navMesh();
        if (!mesh || !mesh->FindPath(from, to, &corners)) return -1;
        return engine::NavMesh::PathLength(corners);
    }
};

// A 40 x 40 m ground (a 20 x 20 quad scaled by 2) and a wall turned to run along x at z = 10.
constexpr const char* kField = R"(
    {"name": "Ground", "scale": [2, 1, 2], "walkable": {"quad": [20, 20]}},
    {"name": "Wall", "position": [0, 0.5, 10], "rotation": [0, 90, 0], "walkable": {"box": [2, 1, 30]}},
    {"name": "Runner", "position": [0, 0, 0], "components": [{"type": "PathAgent", "speed": 5}]})";

TEST_F(NavigationWorldTest, BuildsTheMeshFromWalkableObjectsInTheirWorldFrame) {
    Activate(kField);
    auto& nav = engine.Module<NavigationWorld>();
    ASSERT_NE(nav.navMesh(), nullptr);
    EXPECT_TRUE(nav.IsWalkable(*scene().Find("Ground")));
    EXPECT_FALSE(nav.IsWalkable(*scene().Find("Runner")));
    // Scaled ground: the far corner exists. Turned wall: the x walk at z = 0 is straight, the walk
    // across z = 10 goes round the wall's end at |x| = 15.
    EXPECT_NEAR(PathLength({-18, 0, 0}, {18, 0, 0}), 36, 0.05f);
    // The turned wall spans x from -15 to 15 and z from 9 to 11. A way round it passes z = 9 at
    // |x| of 15 or more, and that point is at least hypot(15, 9), about 17.5 m, from either end.
    // The path is thus longer than about 35 m, against 18 m straight through.
    EXPECT_GT(PathLength({0, 0, 0}, {0, 0, 18}), 2 * std::hypot(15.0f, 9.0f));
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, ""));
}

TEST_F(NavigationWorldTest, EachActivatedSceneGetsItsOwnMeshOrNone) {
    Activate(kField);
    auto& nav = engine.Module<NavigationWorld>();
    ASSERT_NE(nav.navMesh(), nullptr);

    // Moved far away and partly inactive: only the active quad counts.
    Activate(R"({"name": "Far", "position": [100, 0, 0], "walkable": {"quad": [10, 10]}},
                {"name": "Off", "active": false, "position": [0, 0, 0], "walkable": {"quad": [10, 10]}},
                {"name": "Runner", "position": [100, 0, 0], "components": [{"type": "PathAgent"}]})");
    ASSERT_NE(nav.navMesh(), nullptr);
    EXPECT_GT(PathLength({98, 0, 0}, {102, 0, 0}), 3.9f);
    // Both points would lie on the inactive quad, which covers -5 to 5, and on the first scene's
    // ground.
    EXPECT_LT(PathLength({-2, 0, 0}, {2, 0, 0}), 0) << "the inactive quad and the old scene are gone";
    auto* runner = scene().Find("Runner")->GetComponent<PathAgent>();
    EXPECT_TRUE(runner->isOnNavMesh());
    EXPECT_TRUE(runner->SetDestination({103, 0, 3}));

    // No walkable geometry: no mesh, agents quietly do nothing.
    Activate(R"({"name": "Runner", "components": [{"type": "PathAgent"}]})");
    EXPECT_EQ(nav.navMesh(), nullptr);
    // Looked up again because the earlier pointer belongs to the scene just replaced.
    runner = scene().Find("Runner")->GetComponent<PathAgent>();
    EXPECT_FALSE(runner->SetDestination({1, 0, 1}));
    Frames(5);
    EXPECT_FALSE(runner->hasPath());
    EXPECT_EQ(runner->transform()->position(), Vector3(0));
    // Having nothing walkable is a normal state, so the log must be empty, not just free of
    // errors.
    EXPECT_TRUE(log.Lines().empty());
}

// A malformed entry stops the whole scene from loading. The bad object is a child, so that the
// message has to give its path, Field/Ground, and not just its name.
TEST_F(NavigationWorldTest, BadWalkableEntriesFailTheSceneNamingObjectAndField) {
    const struct {
        const char* walkable;
        const char* reason;
    } cases[] = {
        {R"("yes")", "expected {\"quad\": [sizeX, sizeZ]} or {\"box\": [sizeX, sizeY, sizeZ]}"},
        {R"({"cube": [1, 1, 1]})", "unknown shape \"cube\""},
        {R"({"quad": [1]})", "quad: "},
        {R"({"quad": [1, 1], "box": [1, 1, 1]})", "expected {\"quad\""},
        {R"({"box": [1, 0, 1]})", "box: sizes must be above zero"},
        {R"({"quad": [-2, 3]})", "quad: sizes must be above zero"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.walkable);
        std::string error;
        auto s = Build(std::string(R"({"name": "Field", "children": [{"name": "Ground", "walkable": )") + c.walkable + "}]}",
                       &error);
        EXPECT_EQ(s, nullptr);
        EXPECT_NE(error.find("Nav.scene.json: object 'Field/Ground': field 'walkable': "), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// Unlike a malformed entry, well-formed geometry that yields no walkable area does not stop the
// scene: it still loads and activates, just without a mesh.
TEST_F(NavigationWorldTest, AFailedBuildLogsOneErrorAndLeavesNoMesh) {
    // Too small for a figure's radius to fit once the edges are eroded.
    Activate(R"({"name": "Ledge", "walkable": {"quad": [0.4, 0.4]}})");
    EXPECT_EQ(engine.Module<NavigationWorld>().navMesh(), nullptr);
    EXPECT_EQ(log.Texts(engine::LogLevel::Error).size(), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Scene 'Nav': navigation mesh: no walkable area"));
}

TEST_F(NavigationWorldTest, CodeBuiltScenesRebuildOnRequest) {
    auto* ground = scene().CreateGameObject("Ground");
    auto& nav = engine.Module<NavigationWorld>();
    nav.SetWalkable(*ground, {NavigationWorld::Walkable::Shape::Quad, {20, 0, 20}});
    // The agent is added before the rebuild, so the test shows that agents already present are
    // handed the new mesh. Marking the ground is not enough by itself: the agent is still off the
    // mesh here.
    auto* agent = scene().CreateGameObject("Runner")->AddComponent<PathAgent>();
    EXPECT_FALSE(agent->isOnNavMesh());
    ASSERT_TRUE(nav.Rebuild(scene()));
    EXPECT_TRUE(agent->isOnNavMesh()) << "registered agents get the new mesh";
    ASSERT_TRUE(agent->SetDestination({5, 0, 0}));

    nav.ClearWalkable(*ground);
    // With the only walkable object cleared, Rebuild reports false and also takes the previous
    // mesh away from the agent, together with the path it was following.
    EXPECT_FALSE(nav.Rebuild(scene()));
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->hasPath()) << "the old mesh's path went with it";
}

}  // namespace
