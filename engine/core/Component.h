#pragma once
#include <string>

#include "engine/core/FrameHooks.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;
class Gizmos;
struct TypeInfo;

// A behaviour attached to a scene object. The engine calls the hooks at fixed moments of the
// frame (see Engine::Step).
class alignas(64) Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const override;
    void SetName(std::string n) override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Runs the routine up to its first wait inside the call.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // The reflection entry of this component's type, or null for an unregistered type.
    const TypeInfo* GetTypeInfo() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnDrawGizmos(Gizmos&) {}

    bool HasStarted() const { return started_; }
    int ExecutionOrder() const { return executionOrder_; }

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Scene;
    friend class Engine;

    // Hook delivery with the lifecycle bookkeeping.
    void DeliverAwake();
    void DeliverEnable();
    void DeliverDisable();
    void DeliverStart();
    // Dead is always destroyed as well, so the frame's hook walk can leave the life block unread.
    void MarkDead() {
        destroyed_ = true;
        Object::MarkDead();
    }

    // The first cache line holds the table pointer and everything the frame's hook walk reads.
    GameObject* gameObject_ = nullptr;
    Transform* transform_ = nullptr;  // the object's, kept: hooks ask for it every frame
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableDelivered_ = false;
    bool started_ = false;
    bool destroyed_ = false;  // hooks ran; memory waits for the end of the frame
    // The object's activeInHierarchy, kept here by GameObject: the hook walk then reads one line of
    // the component instead of the object as well.
    bool objectActive_ = true;
    unsigned char frameHooks_ = kAllFrameHooks;  // the per-frame hooks its type overrides
    int executionOrder_ = 0;
    std::uint64_t sceneOrder_ = 0;
};

}  // namespace engine

#include "engine/core/GameObject.h"

inline engine::Transform* engine::Component::transform() const { return transform_; }

template <class T>
T* engine::Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
