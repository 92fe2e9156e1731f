#pragma once
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// Position, rotation and scale of a scene object, local to its parent.
class alignas(64) Transform final : public Component {
public:
    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);

    Vector3 position() const {
        if (!parent_) return localPosition_;
        return (worldCached_ & kPositionCached) ? worldPosition_ : CachePosition();
    }
    Quaternion rotation() const {
        if (!parent_) return localRotation_;
        return (worldCached_ & kRotationCached) ? worldRotation_ : CacheRotation();
    }
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    Vector3 eulerAngles() const { return Math::EulerAngles(rotation()); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(Math::Euler(degrees)); }

    Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }
    Vector3 right() const { return rotation() * Vector3(1, 0, 0); }
    Vector3 up() const { return rotation() * Vector3(0, 1, 0); }

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }

    // Turns forward towards the point; keeps the current rotation when the point is (almost) here.
    void LookAt(const Vector3& worldPoint, const Vector3& worldUp = Vector3(0, 1, 0));

    Transform* parent() const { return parent_; }
    Transform* root();
    // keepWorld: the world pose stays and the local values change; otherwise the local values stay.
    void SetParent(Transform* newParent, bool keepWorld = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_.at(static_cast<std::size_t>(i)); }
    const std::vector<Transform*>& children() const { return children_; }
    // Direct child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* other) const;
    int GetSiblingIndex() const;

    // Bumped on every write of the pose, so followers can tell a teleport from their own moves.
    std::uint64_t poseVersion() const { return poseVersion_; }
    // Bumped only by writes that can move this transform's world position: its own position or
    // parent, or any write above it. A turn or a new scale of its own leaves it.
    std::uint64_t positionVersion() const { return positionVersion_; }

    Transform() = default;

private:
    friend class GameObject;
    friend class Scene;
    friend class Engine;
    // A pose write: bumps the versions here and below and drops the cached world values here and
    // below but those in keep (a move leaves every world rotation; a write of the value already
    // there leaves all).
    void Touch(unsigned char keep = 0);
    // A write of this transform's own rotation or scale: its world position stays, and so does its
    // world rotation when the local rotation came out bitwise the same. keepBelow as for Touch.
    void TouchOwnTurnOrScale(bool rotationChanged, unsigned char keepBelow);
    void TouchChildren(unsigned char keep);
    void DropWorldPose();
    // A root at the origin, unturned and unscaled, to the bit.
    bool IsPlainRoot() const;
    Vector3 CachePosition() const;
    Quaternion CacheRotation() const;

    // Laid out by cache line (the object starts on one): most frames touch a figure, its three
    // leaf children and its parent, and a miss costs more than the arithmetic. Line 1, after the
    // component's own fields: everything a pose write touches in a child (versions, child list,
    // cache flags).
    std::uint64_t poseVersion_ = 0;
    std::uint64_t positionVersion_ = 0;
    std::vector<Transform*> children_;
    // World position and rotation, computed on first read after a pose write here or above, by the
    // same arithmetic as a fresh read.
    enum : unsigned char { kPositionCached = 1, kRotationCached = 2, kAllCached = 3 };
    mutable unsigned char worldCached_ = 0;
    // The inverse of the local rotation, for the rotation it was worked out from (inverseOf_).
    mutable bool inverseKnown_ = false;
    // The last SetRotation under a parent: billboards often set the same world rotation again, and
    // the same input under the same parent rotation gives the same local rotation. The parent's
    // inverse is kept apart: the parent holds still far more often than the input does.
    bool memoParentKnown_ = false;
    bool memoTurnKnown_ = false;
    // Line 2: the local pose, the parent and the world position.
    alignas(64) Vector3 localPosition_{0.f};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1.f};
    Transform* parent_ = nullptr;
    mutable Vector3 worldPosition_{0.f};
    // Line 3: the world rotation and the local rotation's inverse.
    alignas(64) mutable Quaternion worldRotation_{1, 0, 0, 0};
    mutable Quaternion inverseOf_{0.f, 0.f, 0.f, 0.f};
    mutable Quaternion inverse_{1, 0, 0, 0};
    // Line 4: the turn memo.
    alignas(64) Quaternion memoIn_{0.f, 0.f, 0.f, 0.f};
    Quaternion memoParent_{0.f, 0.f, 0.f, 0.f};
    Quaternion memoParentInverse_{0.f, 0.f, 0.f, 0.f};
    Quaternion memoOut_{0.f, 0.f, 0.f, 0.f};
};

}  // namespace engine

template <class T>
T* engine::GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform()->children())
        if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}
