#pragma once
#include "engine/core/Math.h"

namespace engine {

// The look rotation last worked out, kept for the exact vector it came from: a figure and the
// camera, or a camera and its target, holding still ask for the same turn again. Where the
// direction is too short to use the current rotation stays, and nothing is kept.
class KeptLookRotation {
public:
    // Math::LookRotation(forwardOf(key), Math::Up, current()), worked out only for a new key;
    // current() is asked only where it is the answer.
    template <class ForwardOf, class Current>
    const Quaternion& For(const Vector3& key, ForwardOf&& forwardOf, Current&& current) {
        if (!known_ || !Math::SameBits(key, key_)) {
            known_ = Math::TryLookRotation(forwardOf(key), Math::Up, &turn_);
            if (known_)
                key_ = key;
            else
                turn_ = current();
        }
        return turn_;
    }
    // The same with the key itself as the forward direction.
    template <class Current>
    const Quaternion& For(const Vector3& forward, Current&& current) {
        return For(forward, [](const Vector3& v) { return v; }, current);
    }

private:
    bool known_ = false;
    Vector3 key_{0.f};
    Quaternion turn_{1, 0, 0, 0};
};

}  // namespace engine
