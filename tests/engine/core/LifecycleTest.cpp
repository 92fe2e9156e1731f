/*
 * Checks when component hooks run and in what order: on scene load, activation, adding, disabling,
 * destroying and unloading, and within a frame. Probe components and engine layers append tagged
 * strings to one global trace; a test drives the engine with Step, drains the trace with Take and
 * compares it with the expected list. Draining means that a check covers only what happened since
 * the one before. Other tests cover references to destroyed objects, lookup by type and the phases
 * of layers. Step lengths matter, as they decide whether a fixed step falls in the frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineModule.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "tests/support/EngineFixture.h"

namespace {

// Global because the engine creates the components, by type name from JSON or through
// AddComponent, and neither way passes them a pointer to a trace.
std::vector<std::string> g_trace;

class Probe : public engine::Component {
public:
    // The default shows up in hooks that run before a caller can set the tag: AddComponent runs
    // Awake and OnEnable inside the call, so both read "p" even if the next statement renames the
    // probe. From JSON the tag is set before Awake.
    std::string tag = "p";
    void Awake() override { g_trace.push_back(tag + ".Awake"); }
    void OnEnable() override { g_trace.push_back(tag + ".OnEnable"); }
    void Start() override { g_trace.push_back(tag + ".Start"); }
    void FixedUpdate() override { g_trace.push_back(tag + ".FixedUpdate"); }
    void Update() override { g_trace.push_back(tag + ".Update"); }
    void LateUpdate() override { g_trace.push_back(tag + ".LateUpdate"); }
    void OnDisable() override { g_trace.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { g_trace.push_back(tag + ".OnDestroy"); }
    static void Reflect(engine::TypeBuilder<Probe>& t) { t.Field("tag", &Probe::tag); }
};
ENGINE_REGISTER_TYPE(Probe);

// Runs before default-order components.
class EarlyProbe : public Probe {
public:
    // Inherit brings in the tag field, so JSON can set it here too. The order of -100 puts this
    // type ahead of plain probes in Start and the frame hooks.
    static void Reflect(engine::TypeBuilder<EarlyProbe>& t) { t.Inherit<Probe>().ExecutionOrder(-100); }
};
ENGINE_REGISTER_TYPE(EarlyProbe);

// Types that override only some frame hooks: privately, or through a base between them and
// Component. The frame calls each exactly the hooks it has.
class PrivateUpdater : public engine::Component {
public:
    std::string tag = "u";
    static void Reflect(engine::TypeBuilder<PrivateUpdater>& t) { t.Field("tag", &PrivateUpdater::tag); }

private:
    // A private override is still reached by a virtual call through the base, so finding out which
    // hooks a type has must not depend on access.
    void Update() override { g_trace.push_back(tag + ".Update"); }
};
ENGINE_REGISTER_TYPE(PrivateUpdater);

// Not registered itself. It stands between Component and the type below, which gets its LateUpdate
// by inheritance.
class LateMover : public engine::Component {
public:
    std::string tag = "m";
    void LateUpdate() override { g_trace.push_back(tag + ".LateUpdate"); }
};
class InheritedLateMover : public LateMover {
public:
    // Spawns a Probe during its first frame: the new one waits for the next frame.
    void Start() override { gameObject()->AddComponent<Probe>()->tag = "spawned"; }
    // LateMover has no Reflect to inherit from, so its tag is registered here, through the derived
    // class.
    static void Reflect(engine::TypeBuilder<InheritedLateMover>& t) { t.Field("tag", &InheritedLateMover::tag); }
};
ENGINE_REGISTER_TYPE(InheritedLateMover);

class LifecycleTest : public testing_support::EngineTest {
protected:
    // The trace outlives a test, so whatever the previous one left in it is dropped first.
    void SetUp() override { g_trace.clear(); }
    std::vector<std::string> Take() {
        auto t = g_trace;
        g_trace.clear();
        return t;
    }
};

using V = std::vector<std::string>;

TEST_F(LifecycleTest, SceneLoadRunsAwakeAndOnEnableForAllBeforeAnyStart) {
    // The cases differ by tag: a is plain, b sits on an inactive object, c is disabled, and e has
    // an order of -100 but comes last in the text.
    const auto json = engine::Json::parse(R"({"objects": [
        {"name": "A", "components": [{"type": "Probe", "tag": "a"}]},
        {"name": "B", "active": false, "components": [{"type": "Probe", "tag": "b"}]},
        {"name": "C", "components": [{"type": "Probe", "tag": "c", "enabled": false}, {"type": "EarlyProbe", "tag": "e"}]}
    ]})");
    std::string error;
    auto s = engine::SceneLoader::LoadJson(engine, json, "T", "T.scene.json", &error);
    ASSERT_TRUE(s) << error;
    EXPECT_TRUE(Take().empty()) << "no hook runs while a scene is built";
    // Awake and OnEnable go in the order of the text, with each component's pair together, so e
    // comes last here despite its order of -100. That order shows in the Start and frame hooks of
    // the step below, where e leads a.
    engine.ActivateScene(std::move(s));
    // Inactive B gets nothing; disabled c is awoken but not enabled.
    EXPECT_EQ(Take(), (V{"a.Awake", "a.OnEnable", "c.Awake", "e.Awake", "e.OnEnable"}));

    engine.Step(0.02f);  // exactly one fixed step
    EXPECT_EQ(Take(), (V{"e.Start", "a.Start", "e.FixedUpdate", "a.FixedUpdate", "e.Update", "a.Update",
                         "e.LateUpdate", "a.LateUpdate"}));

    // The Awake that b missed at load runs inside this call, without waiting for a frame.
    scene().Find("B")->SetActive(true);
    EXPECT_EQ(Take(), (V{"b.Awake", "b.OnEnable"}));
}

TEST_F(LifecycleTest, EachTypeGetsTheFrameHooksItOverrides) {
    const auto json = engine::Json::parse(R"({"objects": [
        {"name": "A", "components": [{"type": "PrivateUpdater", "tag": "u1"}, {"type": "Probe", "tag": "a"}]},
        {"name": "B", "components": [{"type": "InheritedLateMover", "tag": "m1"}]}
    ]})");
    std::string error;
    auto s = engine::SceneLoader::LoadJson(engine, json, "T", "T.scene.json", &error);
    ASSERT_TRUE(s) << error;
    engine.ActivateScene(std::move(s));
    // Added in code rather than loaded.
    scene().CreateGameObject("C")->AddComponent<PrivateUpdater>()->tag = "u2";
    scene().CreateGameObject("D")->AddComponent<InheritedLateMover>()->tag = "m2";
    Take();

    engine.Step(0.02f);  // one fixed step; the Probes spawned in Start start next frame
    // Each InheritedLateMover adds a Probe in its Start, hence two pairs of Awake and OnEnable.
    // They carry the default tag because "spawned" is assigned only after AddComponent returns.
    EXPECT_EQ(Take(), (V{"a.Start", "p.Awake", "p.OnEnable", "p.Awake", "p.OnEnable", "a.FixedUpdate", "u1.Update",
                         "a.Update", "u2.Update", "a.LateUpdate", "m1.LateUpdate", "m2.LateUpdate"}));
    engine.Step(0.02f);
    // Hook order is the order components joined the scene.
    EXPECT_EQ(Take(), (V{"spawned.Start", "spawned.Start", "a.FixedUpdate", "spawned.FixedUpdate",
                         "spawned.FixedUpdate", "u1.Update", "a.Update", "u2.Update", "spawned.Update",
                         "spawned.Update", "a.LateUpdate", "m1.LateUpdate", "m2.LateUpdate", "spawned.LateUpdate",
                         "spawned.LateUpdate"}));
}

TEST_F(LifecycleTest, AddComponentAwakesInsideTheCallAndStartsNextFrame) {
    auto* go = scene().CreateGameObject("X");
    auto* p = go->AddComponent<Probe>();
    EXPECT_EQ(Take(), (V{"p.Awake", "p.OnEnable"}));
    EXPECT_FALSE(p->HasStarted());
    // Half of the 0.02 that makes one fixed step, so FixedUpdate is missing from the trace.
    engine.Step(0.01f);  // no fixed step yet
    EXPECT_EQ(Take(), (V{"p.Start", "p.Update", "p.LateUpdate"}));
}

TEST_F(LifecycleTest, StartWaitsForAComponentDisabledBeforeItsFirstFrame) {
    auto* p = scene().CreateGameObject("X")->AddComponent<Probe>();
    p->SetEnabled(false);
    engine.Step(0.01f);
    EXPECT_FALSE(p->HasStarted());
    Take();
    p->SetEnabled(true);
    p->gameObject()->SetActive(false);
    p->gameObject()->SetActive(true);  // enabled twice before the frame: still one Start
    // The two steps of 0.01 add up to one fixed step, so FixedUpdate appears in this frame.
    engine.Step(0.01f);
    EXPECT_EQ(Take(), (V{"p.OnEnable", "p.OnDisable", "p.OnEnable", "p.Start", "p.FixedUpdate", "p.Update", "p.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredAndRefsEmptyAfterwards) {
    auto* parent = scene().CreateGameObject("Parent");
    auto* child = scene().CreateGameObject("Child", parent->transform());
    auto* pp = parent->AddComponent<Probe>();
    pp->tag = "parent";
    auto* cp = child->AddComponent<Probe>();
    cp->tag = "child";
    engine::Ref<Probe> ref(cp);
    engine::Ref<engine::GameObject> goRef(parent);
    Take();

    // Takes the child along, though only the parent is named.
    engine::Object::Destroy(parent);
    EXPECT_TRUE(ref) << "still present until the end of the frame";
    EXPECT_TRUE(Take().empty());
    engine.Step(0.01f);
    const V t = Take();
    // Updates still ran this frame, then disable and destroy hooks, parent first.
    const V tail(t.end() - 4, t.end());
    // The whole tree is disabled before any part of it gets OnDestroy. Only the last four entries
    // are compared, since the Start and update hooks of the frame come before them.
    EXPECT_EQ(tail, (V{"parent.OnDisable", "child.OnDisable", "parent.OnDestroy", "child.OnDestroy"}));
    EXPECT_FALSE(ref);
    // An emptied ref equals both nullptr and a ref that never held anything.
    EXPECT_TRUE(ref == nullptr);
    EXPECT_TRUE(goRef == engine::Ref<engine::GameObject>());
    EXPECT_EQ(scene().Find("Parent"), nullptr);
    EXPECT_EQ(scene().FindObjectOfType<Probe>(), nullptr);
}

TEST_F(LifecycleTest, DestroyImmediateRunsHooksNowAndHidesTheObject) {
    auto* a = scene().CreateGameObject("A");
    auto* b = scene().CreateGameObject("B", a->transform());
    b->AddComponent<Probe>();
    Take();
    // Unlike Destroy, this takes b out of its parent's children before it returns, which the Find
    // and childCount checks rely on.
    engine::Object::DestroyImmediate(b);
    EXPECT_EQ(Take(), (V{"p.OnDisable", "p.OnDestroy"}));
    EXPECT_EQ(a->transform()->Find("B"), nullptr);
    EXPECT_EQ(a->transform()->childCount(), 0);
    engine.Step(0.01f);  // memory goes at the end of the frame; nothing else runs
    EXPECT_TRUE(Take().empty());
}

TEST_F(LifecycleTest, DeactivationDisablesChildrenAndUnloadDestroysEverything) {
    auto* root = scene().CreateGameObject("Root");
    auto* kid = scene().CreateGameObject("Kid", root->transform());
    root->AddComponent<Probe>()->tag = "r";
    kid->AddComponent<Probe>()->tag = "k";
    Take();
    // Only the root's own flag changes. The child keeps activeSelf and loses activeInHierarchy, so
    // switching the root on again brings the child back without a call on it.
    root->SetActive(false);
    EXPECT_EQ(Take(), (V{"r.OnDisable", "k.OnDisable"}));
    EXPECT_FALSE(kid->activeInHierarchy());
    EXPECT_TRUE(kid->activeSelf());
    root->SetActive(true);
    EXPECT_EQ(Take(), (V{"r.OnEnable", "k.OnEnable"}));
    // Replacing the scene tears the old one down inside the call, so no Step is needed before the
    // check.
    engine.NewScene("Next");
    EXPECT_EQ(Take(), (V{"r.OnDisable", "k.OnDisable", "r.OnDestroy", "k.OnDestroy"}));
}

// Life blocks are reused once nothing holds them: a ref to a destroyed object stays empty however
// many objects are made after it, and no two objects share a block.
TEST_F(LifecycleTest, ARefToADestroyedObjectStaysEmptyWhileNewObjectsAreMade) {
    std::vector<engine::Ref<engine::GameObject>> gone;
    std::set<const void*> held;
    for (int i = 0; i < 300; ++i) {
        gone.emplace_back(scene().CreateGameObject("Gone"));
        // The odd entries keep their refs to the end, so these 150 addresses must not be handed
        // out again. Plain addresses are enough for comparing, as the refs hold the blocks.
        if (i % 2) held.insert(gone.back()->LifeToken().get());
    }
    for (auto& r : gone) engine::Object::Destroy(r.get());
    engine.Step(0.01f);
    // Half of them are let go, and their blocks are free to be used again.
    for (std::size_t i = 0; i < gone.size(); i += 2) gone[i].Reset();
    std::vector<engine::Ref<engine::GameObject>> made;
    std::set<const void*> blocks;
    // Six hundred is more than the 150 blocks just let go, so reusing those alone cannot serve the
    // loop.
    for (int i = 0; i < 600; ++i) {
        made.emplace_back(scene().CreateGameObject("Made"));
        const void* block = made.back()->LifeToken().get();
        EXPECT_FALSE(held.count(block)) << "a new object got the block a ref still holds";
        // The refs in made keep their blocks held, so an address seen twice means two live objects
        // share it, not that it was properly reused.
        EXPECT_TRUE(blocks.insert(block).second) << "two objects share a life block";
    }
    for (std::size_t i = 1; i < gone.size(); i += 2) EXPECT_FALSE(gone[i]) << i;
    for (const auto& r : made) EXPECT_TRUE(r);
}

// Runs first each frame and does to the scene what the case asks, before the probes' hooks.
class EarlyActor : public engine::Component {
public:
    std::function<void()> act;
    void Update() override {
        // Emptying act before the call makes it run in one frame only, and the returned temporary
        // keeps the function alive while it runs.
        if (act) std::exchange(act, nullptr)();
    }
    static void Reflect(engine::TypeBuilder<EarlyActor>& t) { t.ExecutionOrder(-100); }
};
ENGINE_REGISTER_TYPE(EarlyActor);

// The frame's hook walk sees what earlier hooks of the same frame did to a component, its object
// and the object's parents, and sees it again when it is undone.
TEST_F(LifecycleTest, FrameHooksSeeActivityAndDeathChangedEarlierInTheFrame) {
    struct Case {
        const char* name;
        std::function<void(engine::GameObject& parent, engine::GameObject& kid, Probe& probe)> act;
        // Both flags speak of the probe's Update. The actor's Update comes first in the frame, so
        // a change made there can already stop the probe in the same frame.
        bool runsThisFrame;
        bool runsNextFrame;
    };
    const Case cases[] = {
        {"nothing", [](auto&, auto&, auto&) {}, true, true},
        {"own object off", [](auto&, auto& kid, auto&) { kid.SetActive(false); }, false, false},
        {"parent off", [](auto& parent, auto&, auto&) { parent.SetActive(false); }, false, false},
        {"parent off and on", [](auto& parent, auto&, auto&) { parent.SetActive(false); parent.SetActive(true); }, true, true},
        {"disabled", [](auto&, auto&, auto& probe) { probe.SetEnabled(false); }, false, false},
        {"destroyed at once", [](auto&, auto&, auto& probe) { engine::Object::DestroyImmediate(&probe); }, false, false},
        {"object destroyed at once", [](auto&, auto& kid, auto&) { engine::Object::DestroyImmediate(&kid); }, false, false},
        {"parent destroyed at once", [](auto& parent, auto&, auto&) { engine::Object::DestroyImmediate(&parent); }, false, false},
        {"destroyed at the frame's end", [](auto&, auto&, auto& probe) { engine::Object::Destroy(&probe); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Unloads the scene of the case before. The hooks this traces are dropped by the Take
        // after the first step.
        engine.NewScene(c.name);
        auto* actor = scene().CreateGameObject("Actor")->AddComponent<EarlyActor>();
        auto* parent = scene().CreateGameObject("Parent");
        auto* kid = scene().CreateGameObject("Kid", parent->transform());
        auto* probe = kid->AddComponent<Probe>();
        engine.Step(0.01f);  // started
        Take();
        // Runs inside the next Step, in the actor's Update. The locals taken by reference are
        // still alive then, but some cases destroy the objects they point to, so nothing below
        // uses those pointers again.
        actor->act = [&] { c.act(*parent, *kid, *probe); };
        engine.Step(0.01f);
        const V frame = Take();
        // Only Update is counted, since the trace of a case can also hold hooks such as OnDisable
        // and OnEnable.
        EXPECT_EQ(std::count(frame.begin(), frame.end(), "p.Update"), c.runsThisFrame ? 1 : 0);
        engine.Step(0.01f);
        const V next = Take();
        EXPECT_EQ(std::count(next.begin(), next.end(), "p.Update"), c.runsNextFrame ? 1 : 0);
    }
}

// A component added to an inactive object waits for the object, and runs once it is active.
TEST_F(LifecycleTest, AComponentAddedToAnInactiveObjectRunsOnceTheObjectIsActive) {
    auto* parent = scene().CreateGameObject("Parent");
    auto* kid = scene().CreateGameObject("Kid", parent->transform());
    parent->SetActive(false);
    kid->AddComponent<Probe>();
    engine.Step(0.01f);
    EXPECT_TRUE(Take().empty());
    parent->SetActive(true);
    // Time went on while the object was inactive: this second 0.01 completes a fixed step, hence
    // the FixedUpdate in the trace.
    engine.Step(0.01f);
    EXPECT_EQ(Take(), (V{"p.Awake", "p.OnEnable", "p.Start", "p.FixedUpdate", "p.Update", "p.LateUpdate"}));
}

// Layers run in the phases they name, in the order they were made; a layer made while a phase
// runs joins that phase at once.
const char* PhaseName(engine::FramePhase phase) {
    // Indexed by the enum's integer value, so the names must stay in the order of FramePhase.
    static const char* names[] = {"Input", "FixedStep", "UI", "Agents", "Animators", "CameraBrain", "Render"};
    return names[static_cast<int>(phase)];
}
class LateLayer : public engine::EngineModule {
public:
    explicit LateLayer(engine::Engine&) {}
    void RunPhase(engine::FramePhase phase, engine::Engine&) override {
        g_trace.push_back(std::string("late.") + PhaseName(phase));
    }
    std::uint32_t Phases() const override {
        // One bit for each phase wanted. RunPhase is called for these two alone, so this layer
        // leaves no trace in FixedStep or Render.
        return engine::PhaseBit(engine::FramePhase::UI) | engine::PhaseBit(engine::FramePhase::Agents);
    }
};
class FirstLayer : public engine::EngineModule {
public:
    explicit FirstLayer(engine::Engine&) {}
    void RunPhase(engine::FramePhase phase, engine::Engine& e) override {
        g_trace.push_back(std::string("first.") + PhaseName(phase));
        // Asks for the other layer in each UI phase, while that phase is running. The first call
        // makes it; later calls add no second one, as the next frame still traces a single
        // late.UI.
        if (phase == engine::FramePhase::UI) e.Module<LateLayer>();
    }
    std::uint32_t Phases() const override {
        return engine::PhaseBit(engine::FramePhase::UI) | engine::PhaseBit(engine::FramePhase::Render) |
               engine::PhaseBit(engine::FramePhase::FixedStep);
    }
};
// Overrides RunPhase but not Phases, so it joins no phase and "silent" must not reach the trace.
class SilentLayer : public engine::EngineModule {
public:
    explicit SilentLayer(engine::Engine&) {}
    void RunPhase(engine::FramePhase, engine::Engine&) override { g_trace.push_back("silent"); }
};

TEST_F(LifecycleTest, LayersRunOnlyInTheirPhasesInTheOrderTheyWereMade) {
    engine.Module<SilentLayer>();
    engine.Module<FirstLayer>();
    scene().CreateGameObject("A")->AddComponent<Probe>()->tag = "a";
    Take();
    const float frame = engine.time().fixedDeltaTime;  // one fixed step a frame
    engine.Step(frame);
    // Shows where the phases fall among the component hooks: FixedStep after FixedUpdate, UI
    // before Update, Agents between Update and LateUpdate, and Render last.
    EXPECT_EQ(Take(), (V{"a.Start", "a.FixedUpdate", "first.FixedStep", "first.UI", "late.UI", "a.Update",
                         "late.Agents", "a.LateUpdate", "first.Render"}));
    engine.Step(frame);
    EXPECT_EQ(Take(), (V{"a.FixedUpdate", "first.FixedStep", "first.UI", "late.UI", "a.Update", "late.Agents",
                         "a.LateUpdate", "first.Render"}));
}

TEST_F(LifecycleTest, FindObjectOfTypeSkipsInactiveUnlessAsked) {
    auto* a = scene().CreateGameObject("A");
    auto* p = a->AddComponent<Probe>();
    a->SetActive(false);
    // Asks for Probe before q exists, so an outdated cached answer would show in the checks below.
    EXPECT_EQ(scene().FindObjectOfType<Probe>(), nullptr);
    EXPECT_EQ(scene().FindObjectOfType<Probe>(true), p);
    // Lookups are cached per type: components that come later, or go, are seen at once.
    auto* b = scene().CreateGameObject("B");
    // Derived from Probe, so a lookup for Probe has to find it as well.
    auto* q = b->AddComponent<EarlyProbe>();
    EXPECT_EQ(scene().FindObjectOfType<Probe>(), q);
    // The list follows creation, not execution order: q comes second although it runs earlier in a
    // frame.
    EXPECT_EQ(scene().FindObjectsOfType<Probe>(true), (std::vector<Probe*>{p, q}));
    // The visitor sees what the list holds, in its order, and stops when asked.
    for (bool includeInactive : {false, true}) {
        std::vector<Probe*> seen;
        scene().ForEachObjectOfType<Probe>([&seen](Probe* x) { seen.push_back(x); }, includeInactive);
        EXPECT_EQ(seen, scene().FindObjectsOfType<Probe>(includeInactive));
    }
    std::vector<Probe*> first;
    // Returning false ends the walk, so only p is seen although q is in the list too. The visitor
    // above returns nothing and goes through to the end.
    scene().ForEachObjectOfType<Probe>([&first](Probe* x) { first.push_back(x); return false; }, true);
    EXPECT_EQ(first, (std::vector<Probe*>{p}));
    engine::Object::DestroyImmediate(q);
    // p still exists but is inactive, so the default lookup finds nothing until its object is
    // switched on.
    EXPECT_EQ(scene().FindObjectOfType<Probe>(), nullptr);
    a->SetActive(true);
    EXPECT_EQ(scene().FindObjectOfType<Probe>(), p);
}

}  // namespace
