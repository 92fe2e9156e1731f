/*
 * Checks trail, particle and sprite components by the state they keep, with nothing drawn. The
 * trail tests move an object and run frames, then read the points laid, which depend on movement,
 * emitting and age. The particle test reads the recorded plays, and the sprite test loads its
 * component from scene JSON.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Vector3;

class HeadlessRenderersTest : public testing_support::EngineTest {};

TEST_F(HeadlessRenderersTest, TrailLaysPointsOnlyWhileEmittingAndTheyFade) {
    auto* go = scene().CreateGameObject("Ball");
    auto* trail = go->AddComponent<engine::TrailRenderer>();
    trail->SetTime(0.5f);
    // Ten frames at ten different places, the starting one included, give ten points, the last at
    // 9 * 0.5 = 4.5.
    for (int i = 0; i < 10; ++i) {
        go->transform()->SetPosition({i * 0.5f, 0, 0});
        Frames(1);
    }
    EXPECT_EQ(trail->points().size(), 10u);
    EXPECT_EQ(trail->points().back().position, Vector3(4.5f, 0, 0));

    trail->SetEmitting(false);
    for (int i = 10; i < 20; ++i) {
        go->transform()->SetPosition({i * 0.5f, 0, 0});
        Frames(1);
    }
    for (const auto& p : trail->points()) EXPECT_LE(p.position.x, 4.5f) << "nothing laid while off";
    Frames(40);
    EXPECT_TRUE(trail->points().empty()) << "older than its time";

    // Standing still lays no new point.
    trail->SetEmitting(true);
    // The old points are all gone, so the first of these frames lays one, and the other four add
    // nothing because the object has not moved.
    Frames(5);
    EXPECT_EQ(trail->points().size(), 1u);
}

// Frame by frame, exactly the points older than the trail's time are gone, the oldest first; a
// shorter time takes several at once. Standing still, a point is laid only once none is left.
TEST_F(HeadlessRenderersTest, TrailPointsFadeOneByOneInTheOrderTheyWereLaid) {
    auto* go = scene().CreateGameObject("Ball");
    auto* trail = go->AddComponent<engine::TrailRenderer>();
    float window = 0.2f;
    trail->SetTime(window);
    // A model of the trail: the times of the points it should hold, oldest first, updated after
    // each frame and compared exactly.
    std::vector<double> want;
    for (int i = 0; i < 60; ++i) {
        // Cutting the time from 0.2 to 0.05 while the object moves makes several points too old in
        // the same frame.
        if (i == 20) trail->SetTime(window = 0.05f);
        const bool moves = i < 30;
        if (moves) go->transform()->SetPosition({i * 0.5f, 0, 0});
        Frames(1);
        const double now = engine::Time::timeAsDouble();
        std::vector<double> kept;
        for (double t : want)
            if (!(now - t > window)) kept.push_back(t);
        want = kept;
        // Comes after the fading step, so an object at rest gets a new point in the very frame in
        // which its last one expires.
        if (moves || want.empty()) want.push_back(now);
        std::vector<double> got;
        for (const auto& p : trail->points()) got.push_back(p.time);
        ASSERT_EQ(got, want) << "frame " << i;
    }
}

TEST_F(HeadlessRenderersTest, ParticleEffectCountsPlaysWhereItStands) {
    auto* go = scene().CreateGameObject("Dust");
    auto* fx = go->AddComponent<engine::ParticleEffect>();
    EXPECT_FALSE(fx->isPlaying());
    go->transform()->SetPosition({1, 0, 2});
    fx->Play();
    // Moving between the plays shows that a position is recorded at the moment of Play and does
    // not follow the object afterwards.
    go->transform()->SetPosition({3, 0, 4});
    fx->Play();
    EXPECT_EQ(fx->playCount(), 2);
    ASSERT_EQ(fx->playPositions().size(), 2u);
    EXPECT_EQ(fx->playPositions()[0], Vector3(1, 0, 2));
    EXPECT_EQ(fx->playPositions()[1], Vector3(3, 0, 4));
    EXPECT_TRUE(fx->isPlaying());
    Frames(70);  // past its one-second burst
    EXPECT_FALSE(fx->isPlaying());
}

TEST_F(HeadlessRenderersTest, SpriteRendererFieldsLoadAndDisablingHidesIt) {
    const auto json = engine::Json::parse(R"({"objects": [
        {"name": "Shadow", "components": [{"type": "SpriteRenderer", "color": [0, 0, 0, 0.5], "flipX": true,
                                            "enabled": false}]}
    ]})");
    std::string error;
    auto loaded = engine::SceneLoader::LoadJson(engine, json, "S", "S.scene.json", &error);
    ASSERT_TRUE(loaded) << error;
    auto& s = engine.ActivateScene(std::move(loaded));
    // The component is found although the scene file disables it; disabling does not remove it
    // from its object.
    auto* sr = s.Find("Shadow")->GetComponent<engine::SpriteRenderer>();
    EXPECT_EQ(sr->color(), engine::Color(0, 0, 0, 0.5f));
    EXPECT_TRUE(sr->flipX());
    EXPECT_FALSE(sr->enabled());
    // The scene names no sprite, and the component loads without one.
    EXPECT_EQ(sr->sprite(), nullptr);
}

}  // namespace
