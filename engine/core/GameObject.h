#pragma once
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/FrameHooks.h"
#include "engine/core/Object.h"

namespace engine {

class Component;
class Transform;
class Scene;
struct TypeInfo;

class GameObject final : public Object {
public:
    ~GameObject() override;

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }
    // The names from the root down to this object, as scene files and messages name it.
    std::string Path() const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Enables or disables the object and its children; routines owned by components of an object
    // that goes inactive stop.
    void SetActive(bool value);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && IsUsable(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && IsUsable(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then its children depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    // Awake and OnEnable run inside the call when the object is active in a live scene.
    template <class T>
    T* AddComponent() {
        auto c = std::make_unique<T>();
        T* raw = c.get();
        Attach(std::move(c), std::type_index(typeid(T)), FrameHooksOf<T>());
        return raw;
    }
    Component* AddComponent(const TypeInfo& type);

    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

private:
    friend class Scene;
    friend class Engine;
    friend class Component;
    friend class Transform;
    GameObject(Scene* scene, std::string name);

    static bool IsUsable(const Component* c);
    void Attach(std::unique_ptr<Component> c, std::type_index type, unsigned char frameHooks);
    void RefreshActiveInHierarchy();

    Scene* scene_;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
};

}  // namespace engine
