#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/GameObject.h"

namespace engine {

void Transform::Touch(unsigned char keep) {
    ++poseVersion_;
    ++positionVersion_;
    worldCached_ &= keep;
    TouchChildren(keep);
}

void Transform::TouchOwnTurnOrScale(bool rotationChanged, unsigned char keepBelow) {
    ++poseVersion_;
    if (rotationChanged) worldCached_ &= static_cast<unsigned char>(~kRotationCached);
    TouchChildren(keepBelow);
}

void Transform::TouchChildren(unsigned char keep) {
    // Most children are leaves (a figure's hand and markers): touched here without a call.
    for (Transform* c : children_) {
        if (!c->children_.empty()) {
            c->Touch(keep);
            continue;
        }
        ++c->poseVersion_;
        ++c->positionVersion_;
        c->worldCached_ &= keep;
    }
}

namespace {
// Out of line, so the compiler does not start on it before it knows it is needed: most turns are
// set under a parent that holds still.
[[gnu::noipa]] Quaternion InverseOf(const Quaternion& q) { return glm::inverse(q); }
}  // namespace

void Transform::DropWorldPose() {
    worldCached_ = 0;
    for (Transform* c : children_) c->DropWorldPose();
}

void Transform::SetLocalPosition(const Vector3& p) {
    const bool same = Math::SameBits(localPosition_, p);
    localPosition_ = p;
    Touch(same ? kAllCached : kRotationCached);
}
void Transform::SetLocalRotation(const Quaternion& q) {
    const Quaternion before = localRotation_;
    localRotation_ = glm::normalize(q);
    const bool changed = !Math::SameBits(before, localRotation_);
    TouchOwnTurnOrScale(changed, changed ? 0 : kAllCached);
}
void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    TouchOwnTurnOrScale(false, kRotationCached);
}

Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 local = glm::translate(Matrix4x4(1.f), localPosition_) * glm::mat4_cast(localRotation_) *
                      glm::scale(Matrix4x4(1.f), localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}
Matrix4x4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::CachePosition() const {
    worldPosition_ = parent_->TransformPoint(localPosition_);
    worldCached_ |= kPositionCached;
    return worldPosition_;
}
Quaternion Transform::CacheRotation() const {
    worldRotation_ = parent_->rotation() * localRotation_;
    worldCached_ |= kRotationCached;
    return worldRotation_;
}
Vector3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

namespace {
// Finite, and no part a negative zero: such a point comes through a plain root's arithmetic (the
// zero turn adds only zeros, the unit scale and the origin change nothing) as itself, both ways.
bool PassesThrough(const Vector3& p) {
    // By the bits: an exponent of all ones is an endless value or a NaN; the sign bit alone is -0.
    std::uint32_t b[3];
    std::memcpy(b, &p, sizeof b);
    bool ok = true;
    for (std::uint32_t x : b) ok &= (x & 0x7f800000u) != 0x7f800000u && x != 0x80000000u;
    return ok;
}
}  // namespace

bool Transform::IsPlainRoot() const {
    static const Vector3 kOrigin(0.f), kUnit(1.f);
    static const Quaternion kUnturned(1, 0, 0, 0);
    return !parent_ && Math::SameBits(localPosition_, kOrigin) && Math::SameBits(localRotation_, kUnturned) &&
           Math::SameBits(localScale_, kUnit);
}

void Transform::SetPosition(const Vector3& p) {
    // Figures stand under such roots and are moved every frame: their local and world position
    // are the point itself, so neither is worked out.
    if (parent_ && parent_->IsPlainRoot() && PassesThrough(p)) {
        localPosition_ = p;
        Touch(kRotationCached);
        worldPosition_ = p;
        worldCached_ |= kPositionCached;
        return;
    }
    const Vector3 local = parent_ ? parent_->InverseTransformPoint(p) : p;
    const bool same = Math::SameBits(localPosition_, local);
    localPosition_ = local;
    Touch(same ? kAllCached : kRotationCached);
}
void Transform::SetRotation(const Quaternion& q) {
    const Quaternion before = localRotation_;
    if (!parent_) {
        localRotation_ = glm::normalize(q);
    } else {
        const Quaternion parentRotation = parent_->rotation();
        if (!memoParentKnown_ || !Math::SameBits(memoParent_, parentRotation)) {
            memoParent_ = parentRotation;
            memoParentInverse_ = InverseOf(parentRotation);
            memoParentKnown_ = true;
            memoTurnKnown_ = false;
        }
        if (!memoTurnKnown_ || !Math::SameBits(memoIn_, q)) {
            memoIn_ = q;
            memoOut_ = glm::normalize(memoParentInverse_ * q);
            memoTurnKnown_ = true;
        }
        localRotation_ = memoOut_;
    }
    const bool changed = !Math::SameBits(before, localRotation_);
    TouchOwnTurnOrScale(changed, changed ? 0 : kAllCached);
}
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

// Level by level (scale, rotate, translate) rather than through matrices: positions are read and
// written every frame.
Vector3 Transform::TransformPoint(const Vector3& p) const {
    const Vector3 q = localPosition_ + localRotation_ * (localScale_ * p);
    return parent_ ? parent_->TransformPoint(q) : q;
}
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    const Vector3 q = (parent_ ? parent_->InverseTransformPoint(p) : p) - localPosition_;
    // A parent's rotation stays put while its children are moved about under it.
    if (!inverseKnown_ || !Math::SameBits(inverseOf_, localRotation_)) {
        inverseOf_ = localRotation_;
        inverse_ = InverseOf(localRotation_);
        inverseKnown_ = true;
    }
    const Vector3 r = inverse_ * q;
    // Over a scale of one the quotient is the value itself.
    auto div = [](float a, float b) { return b == 1.f ? a : b == 0.f ? 0.f : a / b; };
    return {div(r.x, localScale_.x), div(r.y, localScale_.y), div(r.z, localScale_.z)};
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
    const Quaternion now = rotation();
    const Quaternion next = Math::LookRotation(worldPoint - position(), worldUp, now);
    if (next != now) SetRotation(next);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
    if (newParent == parent_ || newParent == this || (newParent && newParent->IsChildOf(this))) return;
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) {
        localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPos) : worldPos;
        localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * worldRot : worldRot);
        const Vector3 ps = parent_ ? parent_->lossyScale() : Vector3(1.f);
        auto div = [](float a, float b) { return b == 0.f ? a : a / b; };
        localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    }
    Touch();
    gameObject()->RefreshActiveInHierarchy();
}

Transform* Transform::Find(std::string_view path) const {
    const std::size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (Transform* c : children_) {
        if (!c->IsAlive() || c->gameObject()->name() != head) continue;
        if (slash == std::string_view::npos) return c;
        if (Transform* t = c->Find(path.substr(slash + 1))) return t;
    }
    return nullptr;
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

}  // namespace engine
