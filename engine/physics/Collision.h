#pragma once
// What OnCollisionEnter receives: the other side of a contact that began in the last physics step.
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/ContactPoint.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // the other collider's body, null for a static collider
    // The other body's velocity minus this one's, both taken before the step that made contact.
    Vector3 relativeVelocity{0.f};
    std::vector<ContactPoint> contacts;

    GameObject* gameObject() const;
    Transform* transform() const;
    int contactCount() const { return static_cast<int>(contacts.size()); }
    // Index 0 is the first point of the contact.
    const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<std::size_t>(index)); }
};

}  // namespace engine
