/*
 * Places a virtual camera after its targets and stamps each raise from one process-wide counter,
 * so that cameras of equal priority can be ordered. Enabling one stamps it too, and fetches the
 * brain.
 */
#include "engine/render/VirtualCamera.h"

#include <atomic>

#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/render/CameraBrain.h"

namespace engine {
namespace {
std::uint64_t NextStamp() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}
}  // namespace

void VirtualCamera::Reflect(TypeBuilder<VirtualCamera>& t) {
    t.Field("priority", &VirtualCamera::priority_)
        .Field("follow", &VirtualCamera::follow_)
        .Field("lookAt", &VirtualCamera::lookAt_)
        .Field("followOffset", &VirtualCamera::followOffset_)
        .Field("fieldOfView", &VirtualCamera::fieldOfView_, {.range = std::pair{1.f, 179.f}});
}

void VirtualCamera::OnEnable() {
    raisedStamp_ = NextStamp();
    CameraBrain::Get();  // the brain runs once there is something to choose from
}

void VirtualCamera::SetPriority(int value) {
    // Setting the same or a lower priority keeps the old stamp: 10 to 12 restamps, 12 to 10 does
    // not.
    if (value > priority_) raisedStamp_ = NextStamp();
    priority_ = value;
}

void VirtualCamera::UpdatePose() {
    Transform* t = transform();
    if (Transform* f = follow_.get()) t->SetPosition(f->position() + followOffset_);
    if (Transform* l = lookAt_.get()) {
        // Measured after the follow move, so the turn fits the new position.
        const Vector3 to = l->position() - t->position();
        t->SetRotation(turn_.For(to, [t] { return t->rotation(); }));
    }
}

ENGINE_REGISTER_TYPE(VirtualCamera);

}  // namespace engine
