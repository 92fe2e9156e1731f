/*
 * Tracks which lifecycle hooks a component has had, so that Awake and Start come once and OnEnable
 * and OnDisable alternate. Each Deliver method sets its flag before calling the hook, so a hook
 * that changes the component's state cannot trigger itself again. Routines are handed to the
 * current engine with this component as owner.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {

Component::~Component() = default;


const std::string& Component::name() const {
    // A static, because the name is returned by reference.
    static const std::string none;
    return gameObject_ ? gameObject_->name() : none;
}

void Component::SetName(std::string n) {
    if (gameObject_) gameObject_->SetName(std::move(n));
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_ && objectActive_;
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // Outside a live scene only the flag changes; Engine::ActivateScene delivers the hooks later.
    if (!gameObject_ || !gameObject_->scene() || !gameObject_->scene()->IsLive() || destroyed_) return;
    if (value) {
        if (gameObject_->activeInHierarchy()) {
            DeliverAwake();
            DeliverEnable();
        }
    } else {
        DeliverDisable();
    }
}

void Component::DeliverAwake() {
    if (awoken_ || destroyed_) return;
    awoken_ = true;
    Awake();
}

void Component::DeliverEnable() {
    if (enableDelivered_ || destroyed_ || !enabled_ || !gameObject_->activeInHierarchy()) return;
    enableDelivered_ = true;
    // Start is queued rather than called, and the engine runs it at a later RunStarts.
    if (!started_ && gameObject_->scene()) gameObject_->scene()->QueueStart(this);
    OnEnable();
}

void Component::DeliverDisable() {
    if (!enableDelivered_) return;
    enableDelivered_ = false;
    OnDisable();
}

void Component::DeliverStart() {
    if (started_) return;
    started_ = true;
    Start();
}

RoutineHandle Component::StartRoutine(Routine routine) { return Engine::Get().StartRoutine(this, std::move(routine)); }
void Component::StopRoutine(RoutineHandle handle) { Engine::Get().StopRoutine(handle); }
void Component::StopAllRoutines() { Engine::Get().StopRoutinesOf(this); }

// typeid of the dereferenced pointer gives the most derived type.
const TypeInfo* Component::GetTypeInfo() const { return TypeRegistry::Instance().Find(std::type_index(typeid(*this))); }

}  // namespace engine
