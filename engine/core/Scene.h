#pragma once
#include <type_traits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/FrameHooks.h"
#include "engine/core/TypeSlot.h"

namespace engine {

class Engine;
class GameObject;
class Component;
class Transform;

// The objects of one loaded scene, in scene order (the order of creation).
class Scene {
public:
    Scene(Engine* engine, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    Engine* engine() const { return engine_; }
    // Live: hooks run as objects and components are created. A scene being loaded is not live
    // until it is activated.
    bool IsLive() const { return live_; }

    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    std::vector<GameObject*> RootObjects() const;
    const std::vector<GameObject*>& AllObjects() const { return objectOrder_; }
    // Object by path of names from the root ("Field/Bases/Home").
    GameObject* Find(std::string_view path) const;

    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    // The same objects in the same order, handed to `visit` without making a list; `visit` may
    // return false to stop. For per-frame readers only: `visit` must not add or remove components.
    template <class T, class Visit>
    void ForEachObjectOfType(Visit&& visit, bool includeInactive = false) const;

    // Components whose type overrides `hook`, in hook order (execution order, then scene order);
    // rebuilt when components come or go. A list handed out stays as it was while it is held, so
    // a frame phase walks the components present when it began.
    using HookList = std::shared_ptr<const std::vector<Component*>>;
    const HookList& HookOrder(FrameHook hook);
    const std::vector<Component*>& ComponentsInSceneOrder() const { return components_; }

private:
    friend class GameObject;
    friend class Engine;
    friend class Component;
    friend class Object;

    void Register(Component* c);
    void Unregister(Component* c);
    // Components enabled and not started yet; Start runs for them at the next frame's start phase.
    void QueueStart(Component* c) { startQueue_.push_back(c); }
    std::vector<Component*> TakeStartQueue();
    std::vector<Component*> startQueue_;

    // Components of a type in scene order (objects in creation order, then their components),
    // active or not; rebuilt only when components come or go, so per-frame lookups stay cheap.
    struct TypedEntry {
        GameObject* object;
        Component* component;
        void* typed;  // the component as the looked-up type
    };
    struct TypeCache {
        std::uint64_t version = ~std::uint64_t{0};
        std::vector<TypedEntry> entries;
    };
    template <class T>
    const std::vector<TypedEntry>& EntriesOf() const;
    template <class T>
    [[gnu::noinline]] const std::vector<TypedEntry>& RebuildEntriesOf(std::size_t slot) const;
    mutable std::vector<TypeCache> typeCache_;  // by TypeSlot
    std::uint64_t structureVersion_ = 0;
    void Adopt(GameObject* go);
    std::unique_ptr<GameObject> ReleaseObject(GameObject* go);

    Engine* engine_;
    std::string name_;
    bool live_ = false;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> objectOrder_;
    std::vector<Component*> components_;
    HookList hookOrder_[3];  // FixedUpdate, Update, LateUpdate
    bool hookOrderDirty_ = true;
    std::uint64_t nextOrder_ = 1;
};

}  // namespace engine

#include "engine/core/GameObject.h"

#include "engine/core/Component.h"

// Inline up to the kept list: per-frame lookups find it; the list is made out of line.
template <class T>
inline const std::vector<engine::Scene::TypedEntry>& engine::Scene::EntriesOf() const {
    const std::size_t slot = TypeSlot<T>();
    if (slot < typeCache_.size()) {
        const TypeCache& cache = typeCache_[slot];
        if (cache.version == structureVersion_) return cache.entries;
    }
    return RebuildEntriesOf<T>(slot);
}

template <class T>
const std::vector<engine::Scene::TypedEntry>& engine::Scene::RebuildEntriesOf(std::size_t slot) const {
    if (slot >= typeCache_.size()) typeCache_.resize(slot + 1);
    TypeCache& cache = typeCache_[slot];
    cache.entries.clear();
    for (GameObject* go : objectOrder_)
        for (const auto& c : go->Components())
            if (T* t = dynamic_cast<T*>(c.get())) cache.entries.push_back({go, c.get(), static_cast<void*>(t)});
    cache.version = structureVersion_;
    return cache.entries;
}

template <class T>
T* engine::Scene::FindObjectOfType(bool includeInactive) const {
    for (const TypedEntry& e : EntriesOf<T>()) {
        if (!e.object->IsAlive() || !e.component->IsAlive() || (!includeInactive && !e.object->activeInHierarchy())) continue;
        return static_cast<T*>(e.typed);
    }
    return nullptr;
}

template <class T, class Visit>
void engine::Scene::ForEachObjectOfType(Visit&& visit, bool includeInactive) const {
    for (const TypedEntry& e : EntriesOf<T>()) {
        if (!e.object->IsAlive() || !e.component->IsAlive() || (!includeInactive && !e.object->activeInHierarchy())) continue;
        T* t = static_cast<T*>(e.typed);
        if constexpr (std::is_same_v<decltype(visit(t)), bool>) {
            if (!visit(t)) return;
        } else {
            visit(t);
        }
    }
}

template <class T>
std::vector<T*> engine::Scene::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (const TypedEntry& e : EntriesOf<T>()) {
        if (!e.object->IsAlive() || !e.component->IsAlive() || (!includeInactive && !e.object->activeInHierarchy())) continue;
        out.push_back(static_cast<T*>(e.typed));
    }
    return out;
}
