/*
 * Drives the frame loop, the one active scene, destruction and routines. Step advances the clock,
 * then runs module phases, component hooks and waiting routines in a fixed order; it ends by
 * carrying out the queued destruction and a requested scene load. Destroyed scene objects get
 * their last hooks, are marked dead and wait in graveyard_, so that pointers to them stay readable
 * until ProcessDestruction clears it. Hooks and routines can change nearly everything while they
 * run, so the loops walk copies, use indices or look entries up again by id.
 */
#include "engine/core/Engine.h"

#include <algorithm>

#include "engine/core/AssetRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {
Engine* g_current = nullptr;
}

// Bookkeeping for one coroutine. running is set while its body is on the call stack, when its
// frame must not be destroyed; stopped then asks Resume to destroy it once it suspends. owner
// serves for address comparison, and ownerRef is tested before owner is read.
struct Engine::RoutineEntry {
    std::uint64_t id = 0;
    Routine::Handle handle;
    Component* owner = nullptr;
    Ref<Component> ownerRef;
    bool running = false;
    bool stopped = false;
};

Engine::Engine() : assets_(std::make_unique<AssetRegistry>()) {
    // The engine made last is the current one, and its destructor puts the earlier one back, so
    // nested engines have to be destroyed in reverse order.
    previous_ = g_current;
    g_current = this;
    scene_ = std::make_unique<Scene>(this, "Empty");
    scene_->live_ = true;
}

Engine::~Engine() {
    // Unloading comes first, while the modules that are told of it still exist. g_current is
    // restored last, because the hooks run here may call Engine::Get.
    UnloadActiveScene();
    ProcessDestruction();
    for (auto& [id, e] : routines_) e->handle.destroy();
    routines_.clear();
    for (auto& layers : byPhase_) layers.clear();
    modules_.clear();
    g_current = previous_;
}

Engine* Engine::Current() { return g_current; }
Engine& Engine::Get() { return *g_current; }

// ---- frame ---------------------------------------------------------------------------------

void Engine::AddToPhases(EngineModule& module) {
    // The mask is read once, when the module is added; within a phase, modules run in the order
    // they were added.
    const std::uint32_t phases = module.Phases();
    for (int p = 0; p < kFramePhaseCount; ++p)
        if (phases & PhaseBit(static_cast<FramePhase>(p))) byPhase_[p].push_back(&module);
}

void Engine::Phase(FramePhase p) {
    // By index: a layer may make another while it runs.
    const std::vector<EngineModule*>& layers = byPhase_[static_cast<int>(p)];
    for (std::size_t i = 0; i < layers.size(); ++i) layers[i]->RunPhase(p, *this);
}

void Engine::Step(float unscaledDelta) {
    time_.unscaledDeltaTime = unscaledDelta;
    time_.unscaledTime += unscaledDelta;
    // The cap applies before the scale: a one-second hitch with a maximum of 0.1 and a scale of
    // 0.5 gives 0.05, while unscaledTime still grows by the full second.
    time_.deltaTime = static_cast<float>(std::min<double>(unscaledDelta, time_.maximumDeltaTime)) * time_.timeScale;
    time_.time += time_.deltaTime;
    ++time_.frameCount;

    Phase(FramePhase::Input);
    // Before the other hooks, since RunHooks skips a component whose Start has not run.
    RunStarts();
    RunFixedSteps();
    Phase(FramePhase::UI);
    RunHooks<&Component::Update>(kUpdateHook);
    // Besides next-frame waits, this call also serves waits for seconds, conditions and other
    // routines.
    ResumeRoutines(WaitKind::NextFrame);
    Phase(FramePhase::Agents);
    Phase(FramePhase::Animators);
    Phase(FramePhase::CameraBrain);
    RunHooks<&Component::LateUpdate>(kLateUpdateHook);
    Phase(FramePhase::Render);
    ResumeRoutines(WaitKind::EndOfFrame);
    ProcessDestruction();
    if (!pendingScene_.empty()) {
        // Taken out before loading, so a request made by the new scene's own hooks is kept for the
        // end of the next frame.
        std::string name = std::move(pendingScene_);
        pendingScene_.clear();
        LoadSceneNow(name);
    }
}

void Engine::StepFrames(int frames, float unscaledDelta) {
    for (int i = 0; i < frames; ++i) Step(unscaledDelta);
}

// The condition is tested before each frame and once after the last: three frames mean at most
// four tests, and none is run if it holds already.
bool Engine::StepUntil(const std::function<bool()>& done, int maxFrames, float unscaledDelta) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        Step(unscaledDelta);
    }
    return done();
}

static bool Runnable(const Component* c) { return c->IsAlive() && c->isActiveAndEnabled(); }

void Engine::RunStarts() {
    Scene* s = scene_.get();
    if (s->startQueue_.empty()) return;  // most frames
    // The walk has its own list, so components queued by these Starts wait for the next call.
    const std::vector<Component*> queued = s->TakeStartQueue();
    for (Component* c : queued) {
        // A Start may have switched scenes, which frees the old scene and its components. s is
        // only compared here, not read.
        if (scene_.get() != s) return;
        // Disabled again before its Start: it is queued anew when it is enabled.
        if (Runnable(c) && !c->HasStarted()) c->DeliverStart();
    }
}

template <void (Component::*Hook)()>
void Engine::RunHooks(FrameHook which) {
    Scene* s = scene_.get();
    // Held, so components added or removed by the hooks leave this walk as it began.
    const Scene::HookList order = s->HookOrder(which);
    // The flags are read right before each call, so a component disabled or destroyed by an
    // earlier hook in this walk is skipped at once.
    for (Component* c : *order) {
        if (scene_.get() != s) return;
        // A dead component is destroyed too, and objectActive_ is its object's activeInHierarchy:
        // the walk reads the component alone.
        if (c->started_ && c->enabled_ && !c->destroyed_ && c->gameObject_ && c->objectActive_) (c->*Hook)();
    }
}

// Spends scaled frame time in equal steps and carries the rest over. With a step of 0.02 and
// frames of 0.05, the first frame runs two steps and keeps 0.01, and the next has 0.06 and runs
// three. The small tolerance lets a step run when rounding leaves the sum a hair short. A step of
// zero or less runs nothing, where it would otherwise loop forever.
void Engine::RunFixedSteps() {
    time_.accumulator += time_.deltaTime;
    const double step = time_.fixedDeltaTime;
    while (step > 0.0 && time_.accumulator + 1e-9 >= step) {
        time_.accumulator -= step;
        time_.fixedTime += step;
        time_.inFixedStep = true;
        RunHooks<&Component::FixedUpdate>(kFixedUpdateHook);
        Phase(FramePhase::FixedStep);
        // Counted before the resume, so a routine that began its wait during this step's
        // FixedUpdate goes on at the end of the same step; if it waits again, it gets the new
        // count and stays until the next one.
        ++time_.fixedStepCount;
        ResumeRoutines(WaitKind::NextFixedStep);
        time_.inFixedStep = false;
    }
    // The tolerance above can leave a tiny negative rest.
    if (time_.accumulator < 0.0) time_.accumulator = 0.0;
}

// ---- scenes --------------------------------------------------------------------------------

Scene& Engine::NewScene(std::string name) {
    auto s = std::make_unique<Scene>(this, std::move(name));
    return ActivateScene(std::move(s));
}

Scene& Engine::ActivateScene(std::unique_ptr<Scene> scene) {
    UnloadActiveScene();
    scene_ = std::move(scene);
    scene_->engine_ = this;
    // Modules see the new scene before any of its components wakes.
    for (std::size_t i = 0; i < modules_.size(); ++i) modules_[i]->OnSceneActivating(*scene_);
    // From here on, SetEnabled delivers hooks at once.
    scene_->live_ = true;
    // Awake then OnEnable, component by component in scene order, for every active object.
    const std::vector<Component*> comps = scene_->ComponentsInSceneOrder();
    for (Component* c : comps) {
        if (!c->IsAlive() || c->destroyed_ || !c->gameObject()->activeInHierarchy()) continue;
        // Both calls ignore a repeat, so a component already woken by an earlier component's hook
        // does not get its hooks twice.
        c->DeliverAwake();
        c->DeliverEnable();
    }
    return *scene_;
}

// Works in rounds over the whole scene: every OnDisable comes before the first OnDestroy, with the
// routines stopped in between. A component that was never awoken gets no OnDestroy.
void Engine::UnloadActiveScene() {
    if (!scene_) return;
    for (std::size_t i = 0; i < modules_.size(); ++i) modules_[i]->OnSceneUnloading(*scene_);
    const std::vector<Component*> comps = scene_->ComponentsInSceneOrder();
    for (Component* c : comps)
        if (c->IsAlive()) c->DeliverDisable();
    for (Component* c : comps) StopRoutinesOf(c);
    for (Component* c : comps) {
        if (c->IsAlive() && c->awoken_ && !c->destroyed_) {
            c->destroyed_ = true;
            c->OnDestroy();
        }
    }
    // Anything queued for destruction belongs to this scene.
    destroyQueue_.erase(std::remove_if(destroyQueue_.begin(), destroyQueue_.end(),
                                       [&](Object* o) {
                                           if (auto* go = dynamic_cast<GameObject*>(o)) return go->scene() == scene_.get();
                                           if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject()->scene() == scene_.get();
                                           return false;
                                       }),
                        destroyQueue_.end());
    // The queue was filtered first because its test reads the objects, which the reset below
    // frees.
    scene_->live_ = false;
    scene_.reset();
}

// Only noted here, because the caller may be a hook of the scene to be replaced; Step loads it at
// the end of the frame. Of several requests in one frame, the last wins.
void Engine::RequestSceneLoad(std::string name) { pendingScene_ = std::move(name); }

bool Engine::LoadSceneNow(const std::string& name) {
    if (!sceneLoader_) {
        Debug::LogError("No scene loader installed; cannot load scene '" + name + "'");
        return false;
    }
    // The new scene is built while the old one is still active, so a loader that returns null
    // leaves the current scene running.
    std::unique_ptr<Scene> s = sceneLoader_(*this, name);
    if (!s) return false;
    ActivateScene(std::move(s));
    return true;
}

// ---- destruction ---------------------------------------------------------------------------

void Engine::QueueDestroy(Object* obj) {
    // Queuing twice has no effect: objects carry a flag, components are searched for in the queue,
    // and for anything else DestroyNow skips the second, already dead entry.
    if (!obj || !obj->IsAlive()) return;
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        if (go->destroyPending_) return;
        go->destroyPending_ = true;
    } else if (auto* c = dynamic_cast<Component*>(obj)) {
        if (dynamic_cast<Transform*>(c)) return;  // a transform goes with its object
        if (std::find(destroyQueue_.begin(), destroyQueue_.end(), obj) != destroyQueue_.end()) return;
    }
    destroyQueue_.push_back(obj);
}

static void CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* child : go->transform()->children()) CollectSubtree(child->gameObject(), out);
}

// Takes down an object with its whole subtree, a single component, or a plain object. For a
// subtree each stage covers all the objects before the next begins, so OnDisable and OnDestroy
// hooks can still reach their relatives before any is marked dead.
void Engine::DestroyNow(Object* obj) {
    if (!obj || !obj->IsAlive()) return;
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        std::vector<GameObject*> tree;
        CollectSubtree(go, tree);
        for (GameObject* g : tree)
            for (std::size_t i = 0; i < g->components_.size(); ++i) g->components_[i]->DeliverDisable();
        for (GameObject* g : tree)
            for (std::size_t i = 0; i < g->components_.size(); ++i) StopRoutinesOf(g->components_[i].get());
        for (GameObject* g : tree) {
            for (std::size_t i = 0; i < g->components_.size(); ++i) {
                Component* c = g->components_[i].get();
                // The transform gets no OnDestroy but is still flagged as destroyed below.
                if (c->awoken_ && !c->destroyed_ && c != g->transform()) {
                    c->destroyed_ = true;
                    c->OnDestroy();
                }
                c->destroyed_ = true;
            }
        }
        // Only the root is unlinked, from a parent that lives on; links inside the subtree go away
        // with it.
        if (Transform* p = go->transform()->parent()) {
            auto& sib = p->children_;
            sib.erase(std::remove(sib.begin(), sib.end(), go->transform()), sib.end());
            go->transform()->parent_ = nullptr;
            go->transform()->DropWorldPose();
        }
        Scene* s = go->scene();
        for (GameObject* g : tree) {
            g->MarkDead();
            for (auto& c : g->components_) {
                c->MarkDead();
                if (s) s->Unregister(c.get());
            }
            if (s) {
                if (auto owned = s->ReleaseObject(g)) graveyard_.push_back(std::move(owned));
            }
        }
        return;
    }
    if (auto* c = dynamic_cast<Component*>(obj)) {
        if (dynamic_cast<Transform*>(c)) return;
        GameObject* go = c->gameObject();
        c->DeliverDisable();
        StopRoutinesOf(c);
        if (c->awoken_ && !c->destroyed_) {
            c->destroyed_ = true;
            c->OnDestroy();
        }
        c->destroyed_ = true;
        c->MarkDead();
        if (go->scene()) go->scene()->Unregister(c);
        for (auto it = go->components_.begin(); it != go->components_.end(); ++it) {
            if (it->get() == c) {
                // The object gives up ownership but the memory stays, so a caller inside one of
                // the component's own methods can still return.
                graveyard_.push_back(std::move(*it));
                go->components_.erase(it);
                break;
            }
        }
        return;
    }
    // A data asset or another plain object: only its liveness changes.
    obj->MarkDead();
}

void Engine::ProcessDestruction() {
    // Hooks may queue more objects; those land in the emptied queue and are handled in another
    // round, before the function returns.
    while (!destroyQueue_.empty()) {
        std::vector<Object*> batch;
        batch.swap(destroyQueue_);
        for (Object* o : batch) DestroyNow(o);
    }
    // Cleared only once the queue is empty: if an object and its own component were both queued,
    // the second entry still reads the dead component's memory.
    graveyard_.clear();
}

// ---- routines ------------------------------------------------------------------------------

namespace detail {
// Turns a fresh wait into an absolute one, so it must run once per wait: 1.5 seconds begun at time
// 10 becomes until = 11.5. The stamp records the frame or fixed step in which the wait began.
void BeginWait(RoutineWait& w) {
    Engine* e = Engine::Current();
    if (!e) return;
    const TimeState& t = e->time();
    switch (w.kind) {
        case WaitKind::Seconds: w.until = t.time + w.until; w.stamp = t.frameCount; break;
        case WaitKind::NextFixedStep: w.stamp = t.fixedStepCount; break;
        default: w.stamp = t.frameCount; break;
    }
}
}  // namespace detail

RoutineHandle Engine::StartRoutine(Component* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextRoutineId_++;
    entry->handle = h;
    entry->owner = owner;
    entry->ownerRef = Ref<Component>(owner);
    RoutineEntry& e = *entry;
    // Copied before Resume, which erases the entry if the routine ends in its first run. The entry
    // is in the map by then, so the routine can be stopped from within.
    const RoutineHandle handle{e.id};
    routines_[e.id] = std::move(entry);
    Resume(e);
    return handle;
}

void Engine::Resume(RoutineEntry& e) {
    const std::uint64_t id = e.id;
    e.running = true;
    e.handle.resume();
    // Looked up again by id, since the body may have started, stopped or ended other routines.
    auto it = routines_.find(id);
    if (it == routines_.end()) return;
    RoutineEntry& self = *it->second;
    self.running = false;
    // An exception is logged instead of passed on, so one failing routine does not break the
    // frame; the routine itself is removed below.
    if (self.handle.promise().error) {
        try {
            std::rethrow_exception(self.handle.promise().error);
        } catch (const std::exception& ex) {
            Debug::LogError(std::string("Routine failed: ") + ex.what());
        } catch (...) {
            Debug::LogError("Routine failed");
        }
    }
    if (self.handle.done() || self.stopped || self.handle.promise().error) {
        self.handle.destroy();
        routines_.erase(it);
    }
}

// An id that has ended or never existed is ignored. A routine that stops itself runs on to its
// next wait, where Resume removes it.
void Engine::StopRoutine(RoutineHandle h) {
    auto it = routines_.find(h.id);
    if (it == routines_.end()) return;
    if (it->second->running) {
        it->second->stopped = true;
        return;
    }
    it->second->handle.destroy();
    routines_.erase(it);
}

// Compares addresses only and does not read the owner.
void Engine::StopRoutinesOf(const Component* owner) {
    if (!owner) return;
    for (auto it = routines_.begin(); it != routines_.end();) {
        if (it->second->owner != owner) {
            ++it;
            continue;
        }
        if (it->second->running) {
            it->second->stopped = true;
            ++it;
        } else {
            it->second->handle.destroy();
            it = routines_.erase(it);
        }
    }
}

bool Engine::IsRoutineRunning(RoutineHandle h) const {
    auto it = routines_.find(h.id);
    // A routine that was stopped but is still on the call stack counts as ended, so those waiting
    // for it can go on.
    return it != routines_.end() && !it->second->stopped;
}

// The fixed-step and end-of-frame calls serve only their own kind of wait, and the call after
// Update serves the rest. A frame wait begun in frame 5 has stamp 5, so it is not over until frame
// 6, even if the routine was started just before this check.
bool Engine::WaitIsOver(const RoutineWait& w, WaitKind phase) const {
    switch (phase) {
        case WaitKind::NextFixedStep:
            return w.kind == WaitKind::NextFixedStep && time_.fixedStepCount > w.stamp;
        case WaitKind::EndOfFrame:
            return w.kind == WaitKind::EndOfFrame;
        default: break;
    }
    switch (w.kind) {
        case WaitKind::NextFrame: return time_.frameCount > w.stamp;
        // Measured in scaled time, so a time scale of zero holds these waits.
        case WaitKind::Seconds: return time_.frameCount > w.stamp && time_.time >= w.until;
        case WaitKind::Condition: return time_.frameCount > w.stamp && (!w.condition || w.condition());
        case WaitKind::Routine: return !IsRoutineRunning(RoutineHandle{w.routine});
        default: return false;
    }
}

void Engine::ResumeRoutines(WaitKind phase) {
    if (routines_.empty()) return;
    // Routines started while this runs have larger ids than any here now, so they wait for the
    // next call. A resumed routine may start and end others: the walk goes on from its id.
    const std::uint64_t last = routines_.rbegin()->first;
    for (auto it = routines_.begin(); it != routines_.end() && it->first <= last;) {
        RoutineEntry& e = *it->second;
        if (e.running || e.stopped) {
            ++it;
            continue;
        }
        // The owner is gone, so the routine is destroyed without running again. ownerRef is tested
        // first because owner may no longer be readable.
        if (e.owner && (!e.ownerRef || e.owner->destroyed_)) {
            e.handle.destroy();
            it = routines_.erase(it);
            continue;
        }
        const std::uint64_t id = it->first;
        const bool condition = e.handle.promise().wait.kind == WaitKind::Condition;
        const bool over = WaitIsOver(e.handle.promise().wait, phase);
        // A condition is outside code: it may have ended this very routine.
        if (condition && (it = routines_.find(id)) == routines_.end()) {
            it = routines_.upper_bound(id);
            continue;
        }
        if (!over) {
            ++it;
            continue;
        }
        e.handle.promise().wait = RoutineWait{};
        Resume(e);
        // Resume may have erased this entry or others, so the iterator is not reused; the walk
        // goes on at the next larger id.
        it = routines_.upper_bound(id);
    }
}

}  // namespace engine
