#pragma once
// A camera placement the brain can cut to. Its own transform is the pose; with a follow target it
// keeps `followOffset` (world axes) from it, and with a look-at target it turns to face it. The
// highest priority among the enabled ones is live; a tie goes to the one raised most recently
// (enabled, or given a higher priority).
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/KeptLookRotation.h"
#include "engine/core/Math.h"

namespace engine {

class Transform;
template <class T>
class TypeBuilder;

class VirtualCamera final : public Component {
public:
    static void Reflect(TypeBuilder<VirtualCamera>& t);

    int priority() const { return priority_; }
    void SetPriority(int value);

    Transform* follow() const { return follow_.get(); }
    void SetFollow(Transform* t) { follow_ = Ref<Transform>(t); }
    Transform* lookAt() const { return lookAt_.get(); }
    void SetLookAt(Transform* t) { lookAt_ = Ref<Transform>(t); }
    Vector3 followOffset() const { return followOffset_; }
    void SetFollowOffset(const Vector3& o) { followOffset_ = o; }
    float fieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }

    // Order of the last raise; higher is more recent.
    std::uint64_t raisedStamp() const { return raisedStamp_; }

    // Moves the transform after its targets (the brain calls this before it cuts).
    void UpdatePose();

    void OnEnable() override;

private:
    int priority_ = 10;
    Ref<Transform> follow_;
    Ref<Transform> lookAt_;
    Vector3 followOffset_{0, 0, -10};
    float fieldOfView_ = 60.f;
    std::uint64_t raisedStamp_ = 0;
    KeptLookRotation turn_;
};

}  // namespace engine
