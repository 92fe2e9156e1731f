/*
 * Builds a game object around its transform, owns its components and keeps its active state
 * current. Both ways of adding a component end in Attach, which links and registers it and, on an
 * active object in a live scene, runs its hooks. SetActive changes the object's own flag;
 * RefreshActiveInHierarchy combines it with the parent's state and carries a change down to
 * components and children.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {

GameObject::GameObject(Scene* scene, std::string name) : scene_(scene) {
    SetName(std::move(name));
    // The transform skips Attach, so it is neither registered nor sent Awake here. It takes index
    // 0, which lets the destructor free it last.
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->gameObject_ = this;
    t->transform_ = transform_;
    t->awoken_ = true;
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Components go first, newest first, while the object is still whole.
    while (components_.size() > 1) components_.pop_back();
    components_.clear();
}

bool GameObject::IsUsable(const Component* c) { return c->IsAlive() && !c->destroyed_; }

void GameObject::Attach(std::unique_ptr<Component> c, std::type_index type, unsigned char frameHooks) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    raw->transform_ = transform_;
    raw->frameHooks_ = frameHooks;
    raw->objectActive_ = activeInHierarchy_;
    raw->executionOrder_ = TypeRegistry::Instance().ExecutionOrder(type);
    components_.push_back(std::move(c));
    if (scene_) scene_->Register(raw);
    if (scene_ && scene_->IsLive() && activeInHierarchy_) {
        raw->DeliverAwake();
        raw->DeliverEnable();
    }
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    std::unique_ptr<Object> obj = type.create ? type.create() : nullptr;
    auto* c = dynamic_cast<Component*>(obj.get());
    if (!c) return nullptr;
    // Ownership is let go only after the cast succeeds; otherwise obj still frees what was
    // created.
    obj.release();
    Attach(std::unique_ptr<Component>(c), type.type, type.frameHooks);
    return c;
}

std::string GameObject::Path() const {
    std::string path = name();
    for (const Transform* t = transform_->parent(); t; t = t->parent()) path = t->gameObject()->name() + "/" + path;
    return path;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    RefreshActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy() {
    const Transform* p = transform_->parent();
    const bool now = activeSelf_ && (p == nullptr || p->gameObject()->activeInHierarchy());
    // Without a change the subtree is skipped: switching on an object under an inactive parent
    // stops here.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    for (auto& c : components_) c->objectActive_ = now;
    const bool live = scene_ && scene_->IsLive();
    // Hooks may add components: walk by index.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c == transform_ || !IsUsable(c)) continue;
        if (now) {
            if (live) {
                c->DeliverAwake();
                // Awake may have switched the object off, so the flag is read again.
                if (activeInHierarchy_) c->DeliverEnable();
            }
        } else {
            c->DeliverDisable();
            if (Engine* e = Engine::Current()) e->StopRoutinesOf(c);
        }
        // The nested call has already handled the components and children; going on would deliver
        // outdated hooks.
        if (activeInHierarchy_ != now) return;  // a hook flipped it again
    }
    // Walks a copy, because hooks may reparent children.
    const std::vector<Transform*> kids = transform_->children();
    for (Transform* child : kids) child->gameObject()->RefreshActiveInHierarchy();
}

}  // namespace engine
