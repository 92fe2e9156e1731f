/*
 * Checks the two ways a figure gets what it depends on: a call that hands team-wide objects to a
 * list of figures, and references resolved while a scene is loaded from JSON. The first test
 * builds the shared objects, empties four figures, passes some of them to PrepareCharacters and
 * compares what each then holds. The second feeds the JSON from FigureObject to the scene loader,
 * once complete and once without its animator reference. Both rely on the fixture's signals, stats
 * and log, and the JSON finds its assets by name.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Scripts/CharacterSystem/Entities/CharactersInjector.h"
#include "Scripts/CharacterSystem/Roles/OnBaseRole.h"
#include "Scripts/GameSystem/Controllers/BallController.h"
#include "Scripts/GameSystem/Scriptables/TeamSettingScriptable.h"
#include "Scripts/InputSystem/TouchHandler.h"
#include "engine/core/SceneLoader.h"
#include "tests/game/CharacterSystem/FigureScene.h"

namespace figures_test {
namespace {

using Tarrowind::CharacterSystem::Entities::CharactersInjector;
using Tarrowind::GameSystem::Controllers::BallController;
using Tarrowind::InputSystem::TouchHandler;

class InjectorTest : public FigureScene {};

// A figure as the match scene declares it.
engine::Json FigureObject(const std::string& name, bool withAnimator = true) {
    engine::Json components = engine::Json::array();
    components.push_back({{"type", "SpriteRenderer"}});
    components.push_back({{"type", "Animator"}});
    components.push_back({{"type", "PathAgent"}});
    // References are written as text: "object" gives a path from the root object, with "component"
    // choosing one on it, while "asset" gives an asset's name. For "Pitcher" the hand reference
    // becomes "Pitcher/Hand", so the child names in the returned object must match these paths.
    engine::Json figure = {{"type", "CharacterEntity"},
                           {"controllerType", "CPU"},
                           {"spriteRenderer", {{"object", name}, {"component", "SpriteRenderer"}}},
                           {"pathAgent", {{"object", name}, {"component", "PathAgent"}}},
                           {"tossView", {{"object", name + "/Toss"}}},
                           {"handAttach", {{"object", name + "/Hand"}}},
                           {"characterSignal", {{"asset", "CharacterSignal"}}},
                           {"ballStateSignal", {{"asset", "BallStateSignal"}}},
                           {"touchSignal", {{"asset", "TouchSignal"}}},
                           {"runnerArrivalSignal", {{"asset", "RunnerArrivalSignal"}}},
                           {"playResultSignal", {{"asset", "PlayResultSignal"}}},
                           {"basementSignal", {{"asset", "BasementSignal"}}},
                           {"throwUIStateSignal", {{"asset", "ThrowUI"}}},
                           {"liveGameStatus", {{"asset", "LiveGameStatus"}}},
                           {"fieldLayout", {{"asset", "FieldLayout"}}}};
    // Only the reference is optional. The Animator component is added either way, so with false
    // the load has just the figure's unset field to complain about.
    if (withAnimator) figure["animator"] = {{"object", name}, {"component", "Animator"}};
    components.push_back(figure);
    const engine::Json toss = {{"type", "TossView"}, {"ballStateSignal", {{"asset", "BallStateSignal"}}}};
    return {{"name", name},
            {"components", components},
            {"children", engine::Json::array({{{"name", "Hand"}, {"position", {0, 1, 0}}},
                                              {{"name", "Toss"}, {"components", engine::Json::array({toss})}}})}};
}

TEST_F(InjectorTest, EveryFigureOfTheTeamSharesItsStatsAndTheScenesBallAimAndTouch) {
    auto* team = engine.assets().Create<GS::TeamSettingScriptable>("TeamA");
    team->TeamCharacterStat = stats;
    engine::GameObject* root = scene().CreateGameObject("Shared");
    // The root stays inactive until the references below are set, so its components become active
    // with their fields already filled.
    root->SetActive(false);
    auto* ballController = root->AddComponent<BallController>();
    Set(*ballController, "ballStateSignal", ballStateSignal);
    auto* touch = root->AddComponent<TouchHandler>();
    auto* injector = root->AddComponent<CharactersInjector>();
    Set(*injector, "ballController", engine::Ref<BallController>(ballController));
    Set(*injector, "aimingController", engine::Ref<Tarrowind::GameSystem::Controllers::AimingController>(aim));
    Set(*injector, "touchHandler", engine::Ref<TouchHandler>(touch));
    root->SetActive(true);

    Figure a = MakeFigure("A", {0.f, 0.f, 0.f});
    Figure b = MakeFigure("B", {1.f, 0.f, 0.f});
    Figure gone = MakeFigure("Gone", {2.f, 0.f, 0.f});
    Figure other = MakeFigure("Other", {3.f, 0.f, 0.f});
    // All four figures start from nulls, so any value found later was put there by
    // PrepareCharacters.
    for (const Figure& f : {a, b, gone, other}) f->Init(nullptr, nullptr, nullptr, nullptr);
    engine::Object::DestroyImmediate(gone.object);

    // An empty list must touch no figure, even though the team is valid.
    injector->PrepareCharacters({}, team);
    EXPECT_EQ(a->Stats(), nullptr);

    // The destroyed figure sits between the two live ones, so B is filled only if the injector
    // carries on past it.
    injector->PrepareCharacters({engine::Ref<CharacterEntity>(a.entity), engine::Ref<CharacterEntity>(gone.entity),
                                 engine::Ref<CharacterEntity>(b.entity)},
                                team);
    for (const Figure& f : {a, b}) {
        EXPECT_EQ(f->Stats(), stats);
        // The cast compares addresses as IBall, the type in which the figure holds its ball.
        EXPECT_EQ(f->Ball(), static_cast<IBall*>(ballController));
        EXPECT_EQ(f->AimingController(), aim);
        EXPECT_EQ(f->TouchHandler(), touch);
        EXPECT_EQ(f.animator->controller(), controller);  // the character's animation set
    }
    // This figure is in the scene but was not in the list, so it must stay empty.
    EXPECT_EQ(other->Stats(), nullptr);
    EXPECT_EQ(other->Ball(), nullptr);
}

TEST_F(InjectorTest, AFigureLoadsFromTheSceneFileAndAMissingAnimatorNamesTheField) {
    std::string error;
    auto loaded = engine::SceneLoader::LoadJson(engine, {{"objects", {FigureObject("Pitcher")}}}, "Match",
                                                "Match.scene.json", &error);
    ASSERT_NE(loaded, nullptr) << error;
    // Activation takes over the scene, leaving the local pointer empty, so later lookups go
    // through the returned reference.
    engine::Scene& s = engine.ActivateScene(std::move(loaded));
    auto* figure = s.FindObjectOfType<CharacterEntity>();
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->CharacterSignal(), characterSignal);
    EXPECT_EQ(figure->FieldLayout(), fieldLayout);
    EXPECT_EQ(figure->HandAttach(), s.Find("Pitcher/Hand")->transform());
    figure->SetRole(std::make_unique<Tarrowind::CharacterSystem::Roles::OnBaseRole>(BasementPosition::Second));
    // No controller was set, so "CPU" here comes from the "controllerType" field in the JSON.
    EXPECT_TRUE(log.Contains("Pitcher (CPU) ha cambiado al rol: OnBaseRole"));

    // Cleared so that the text checked below can come only from the second load.
    error.clear();
    EXPECT_EQ(engine::SceneLoader::LoadJson(engine, {{"objects", {FigureObject("Pitcher", false)}}}, "Match",
                                            "Match.scene.json", &error),
              nullptr);
    // The message must lead an editor to the spot: the file, then the object, then the field.
    EXPECT_NE(error.find("Match.scene.json"), std::string::npos) << error;
    EXPECT_NE(error.find("Pitcher"), std::string::npos) << error;
    EXPECT_NE(error.find("animator"), std::string::npos) << error;
}

}  // namespace
}  // namespace figures_test
