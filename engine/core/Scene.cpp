/*
 * Keeps a scene's objects and components in creation order and answers lookups by path and by hook
 * from those lists. objects_ owns the objects, while objectOrder_ and components_ hold plain
 * pointers that must be taken out when their target leaves. Each such change raises
 * structureVersion_, which outdates the typed caches; component changes also mark the hook lists
 * for rebuilding.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

Scene::Scene(Engine* engine, std::string name) : engine_(engine), name_(std::move(name)) {}

Scene::~Scene() {
    // Hooks have run (or never will, for a scene that failed to load); only memory is left.
    for (GameObject* go : objectOrder_) {
        // A separate first pass, so that no memory is freed while a neighbour is still unmarked.
        go->MarkDead();
        for (auto& c : go->components_) c->MarkDead();
    }
    // The plain pointers go before the objects they point to, which are then freed newest first.
    objectOrder_.clear();
    components_.clear();
    for (HookList& list : hookOrder_) list.reset();
    while (!objects_.empty()) objects_.pop_back();
}

GameObject* Scene::CreateGameObject(std::string name, Transform* parent) {
    std::unique_ptr<GameObject> go(new GameObject(this, std::move(name)));
    GameObject* raw = go.get();
    objects_.push_back(std::move(go));
    objectOrder_.push_back(raw);
    ++structureVersion_;
    if (parent) raw->transform()->SetParent(parent, false);
    return raw;
}

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> roots;
    for (GameObject* go : objectOrder_)
        if (go->IsAlive() && go->transform()->parent() == nullptr) roots.push_back(go);
    return roots;
}

GameObject* Scene::Find(std::string_view path) const {
    const std::size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (GameObject* go : objectOrder_) {
        if (!go->IsAlive() || go->transform()->parent() != nullptr || go->name() != head) continue;
        if (slash == std::string_view::npos) return go;
        // A miss below one root does not end the search, as roots may share a name: with two
        // called "Field", "Field/Bases" tries both.
        if (Transform* t = go->transform()->Find(path.substr(slash + 1))) return t->gameObject();
    }
    return nullptr;
}

const Scene::HookList& Scene::HookOrder(FrameHook hook) {
    static constexpr FrameHook kHooks[3] = {kFixedUpdateHook, kUpdateHook, kLateUpdateHook};
    if (hookOrderDirty_) {
        // Sorted as a copy, so components_ keeps scene order; the stable sort keeps that order
        // among equals.
        std::vector<Component*> all = components_;
        std::stable_sort(all.begin(), all.end(),
                         [](const Component* a, const Component* b) { return a->executionOrder_ < b->executionOrder_; });
        for (int i = 0; i < 3; ++i) {
            // A new vector each time, since a phase may still be walking the old one.
            auto list = std::make_shared<std::vector<Component*>>();
            for (Component* c : all)
                if (c->frameHooks_ & kHooks[i]) list->push_back(c);
            hookOrder_[i] = std::move(list);
        }
        hookOrderDirty_ = false;
    }
    const int i = hook == kFixedUpdateHook ? 0 : hook == kUpdateHook ? 1 : 2;
    return hookOrder_[i];
}

void Scene::Register(Component* c) {
    ++structureVersion_;
    c->sceneOrder_ = nextOrder_++;
    components_.push_back(c);
    hookOrderDirty_ = true;
}

void Scene::Unregister(Component* c) {
    ++structureVersion_;
    // Also taken out of the start queue, or TakeStartQueue would hand out a component that has
    // left.
    startQueue_.erase(std::remove(startQueue_.begin(), startQueue_.end(), c), startQueue_.end());
    components_.erase(std::remove(components_.begin(), components_.end(), c), components_.end());
    hookOrderDirty_ = true;
}

std::vector<Component*> Scene::TakeStartQueue() {
    std::vector<Component*> q;
    // Emptied by the swap, so components queued from now on wait for the next call.
    q.swap(startQueue_);
    // Hook order: execution order, then scene order; each component once.
    std::stable_sort(q.begin(), q.end(), [](const Component* a, const Component* b) {
        return a->executionOrder_ != b->executionOrder_ ? a->executionOrder_ < b->executionOrder_
                                                        : a->sceneOrder_ < b->sceneOrder_;
    });
    // sceneOrder_ differs for each registered component, so the sort has put duplicates side by
    // side, as unique needs.
    q.erase(std::unique(q.begin(), q.end()), q.end());
    return q;
}

void Scene::Adopt(GameObject* go) { go->scene_ = this; }

// The caller becomes the owner, and dropping the result frees the object. Null when `go` is not in
// this scene.
std::unique_ptr<GameObject> Scene::ReleaseObject(GameObject* go) {
    ++structureVersion_;
    objectOrder_.erase(std::remove(objectOrder_.begin(), objectOrder_.end(), go), objectOrder_.end());
    for (auto it = objects_.begin(); it != objects_.end(); ++it) {
        if (it->get() == go) {
            std::unique_ptr<GameObject> out = std::move(*it);
            objects_.erase(it);
            return out;
        }
    }
    return nullptr;
}

}  // namespace engine
