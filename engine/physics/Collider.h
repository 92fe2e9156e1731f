#pragma once
// Base of the collider shapes. A collider on an object with a Rigidbody gives that body its shape
// (one collider per body: further ones on the same object are ignored with a warning); a collider
// without a body is static and follows its object's transform when that moves.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class PhysicsMaterial;
class Rigidbody;
template <class T>
class TypeBuilder;

namespace detail {
struct ColliderBackend;
struct PhysicsAccess;
}

class Collider : public Component {
public:
    enum class Shape { Sphere, Box, Plane };

    ~Collider() override;
    static void Reflect(TypeBuilder<Collider>& t);

    virtual Shape shape() const = 0;

    // A trigger reports OnTriggerEnter and has no contact response.
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool value);

    // Null means the default surface (friction 0.6, bounciness 0, average). The collider does not
    // own the material; a destroyed material counts as none.
    PhysicsMaterial* material() const;
    void SetMaterial(PhysicsMaterial* material);

    // The registered body this collider shapes, or null when static.
    Rigidbody* attachedRigidbody() const;

    // Centre of the shape in the object's local space (not used by planes).
    virtual Vector3 localCenter() const { return Vector3(0.f); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    Collider();
    // Subclasses call this after a change of size or centre.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    friend struct detail::PhysicsAccess;
    bool isTrigger_ = false;
    PhysicsMaterial* material_ = nullptr;  // as read from the scene
    Ref<PhysicsMaterial> materialRef_;
    std::unique_ptr<detail::ColliderBackend> backend_;
};

}  // namespace engine
