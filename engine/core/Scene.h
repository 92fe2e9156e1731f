#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

    // Components in hook order (execution order, then scene order); rebuilt when it changes.
    const std::vector<Component*>& HookOrder();
    const std::vector<Component*>& ComponentsInSceneOrder() const { return components_; }

private:
    friend class GameObject;
    friend class Engine;
    friend class Component;
    friend class Object;

    void Register(Component* c);
    void Unregister(Component* c);
    void Adopt(GameObject* go);
    std::unique_ptr<GameObject> ReleaseObject(GameObject* go);

    Engine* engine_;
    std::string name_;
    bool live_ = false;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> objectOrder_;
    std::vector<Component*> components_;
    std::vector<Component*> hookOrder_;
    bool hookOrderDirty_ = true;
    std::uint64_t nextOrder_ = 1;
};

}  // namespace engine

#include "engine/core/GameObject.h"

template <class T>
T* engine::Scene::FindObjectOfType(bool includeInactive) const {
    for (GameObject* go : objectOrder_) {
        if (!go->IsAlive() || (!includeInactive && !go->activeInHierarchy())) continue;
        if (T* t = go->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> engine::Scene::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (GameObject* go : objectOrder_) {
        if (!go->IsAlive() || (!includeInactive && !go->activeInHierarchy())) continue;
        for (T* t : go->GetComponents<T>()) out.push_back(t);
    }
    return out;
}
