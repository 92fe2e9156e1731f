#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/TypeSlot.h"

namespace engine {

class AssetRegistry;
class Component;
class Object;

// The running engine: one active scene, the clock, the routines, the deferred destruction and the
// layers plugged into the frame. One engine is current at a time (tests make their own).
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();
    static Engine& Get();

    // One frame of `unscaledDelta` seconds:
    //  1 input; 2 Start; 3 fixed steps (FixedUpdate, physics, triggers, contacts, fixed-step
    //  routines); 4 UI; 5 Update; 6 second/frame/condition/routine waits; 7 agents, animators;
    //  8 camera brain; 9 LateUpdate; 10 render; 11 end-of-frame routines; 12 destruction, then a
    //  requested scene load.
    void Step(float unscaledDelta);
    void StepFrames(int frames, float unscaledDelta = 1.f / 60.f);
    // Steps until `done` holds or `maxFrames` ran; returns whether it held.
    bool StepUntil(const std::function<bool()>& done, int maxFrames, float unscaledDelta = 1.f / 60.f);

    TimeState& time() { return time_; }

    // The active scene; an empty one exists from the start.
    Scene& scene() { return *scene_; }
    // Replaces the active scene with a new empty live scene (for scenes built in code).
    Scene& NewScene(std::string name);
    // Makes a fully built (not live) scene the active one: the old one unloads, then Awake and
    // OnEnable run for the new one's active objects.
    Scene& ActivateScene(std::unique_ptr<Scene> scene);
    // Loads a scene by name at the end of the frame, through the installed loader.
    void RequestSceneLoad(std::string name);
    using SceneLoader = std::function<std::unique_ptr<Scene>(Engine&, const std::string& name)>;
    void SetSceneLoader(SceneLoader loader) { sceneLoader_ = std::move(loader); }
    bool LoadSceneNow(const std::string& name);
    bool HasPendingSceneLoad() const { return !pendingScene_.empty(); }

    AssetRegistry& assets() { return *assets_; }

    // Layers are made on first use and run in the order they were made.
    template <class T>
    T& Module() {
        if (T* found = FindModule<T>()) return *found;
        const std::size_t slot = TypeSlot<T>();
        auto made = std::make_unique<T>(*this);
        T& module = *made;
        modules_.push_back(std::move(made));
        AddToPhases(module);
        if (slot >= moduleBySlot_.size()) moduleBySlot_.resize(slot + 1, nullptr);
        moduleBySlot_[slot] = &module;
        return module;
    }
    template <class T>
    T* FindModule() {
        const std::size_t slot = TypeSlot<T>();
        return slot < moduleBySlot_.size() ? static_cast<T*>(moduleBySlot_[slot]) : nullptr;
    }

    // Routines.
    RoutineHandle StartRoutine(Component* owner, Routine routine);
    void StopRoutine(RoutineHandle h);
    void StopRoutinesOf(const Component* owner);
    bool IsRoutineRunning(RoutineHandle h) const;
    std::size_t RunningRoutineCount() const { return routines_.size(); }

    // Destruction.
    void QueueDestroy(Object* obj);
    void DestroyNow(Object* obj);

private:
    struct RoutineEntry;
    friend void detail::BeginWait(RoutineWait& w);

    // The hook is a template argument so each walk calls it straight through the vtable.
    template <void (Component::*Hook)()>
    void RunHooks(FrameHook which);
    void RunStarts();
    void RunFixedSteps();
    void ResumeRoutines(WaitKind kind);
    bool WaitIsOver(const RoutineWait& w, WaitKind phaseKind) const;
    void Resume(RoutineEntry& e);
    void ProcessDestruction();
    void UnloadActiveScene();
    void Phase(FramePhase p);

    TimeState time_;
    std::unique_ptr<AssetRegistry> assets_;
    std::unique_ptr<Scene> scene_;
    std::vector<std::unique_ptr<Scene>> retiredScenes_;
    std::vector<std::unique_ptr<EngineModule>> modules_;
    // The layers of each phase, in the order they were made.
    std::vector<EngineModule*> byPhase_[kFramePhaseCount];
    void AddToPhases(EngineModule& module);
    std::vector<EngineModule*> moduleBySlot_;  // by TypeSlot
    SceneLoader sceneLoader_;
    std::string pendingScene_;

    std::map<std::uint64_t, std::unique_ptr<RoutineEntry>> routines_;
    std::uint64_t nextRoutineId_ = 1;

    std::vector<Object*> destroyQueue_;
    std::vector<std::unique_ptr<Object>> graveyard_;
    Engine* previous_ = nullptr;
};

}  // namespace engine
