/*
 * Keeps a Bullet world in step with the registered bodies and colliders, and runs one fixed step
 * of it per FixedStep phase. Registration and property changes funnel into RefreshObject, which
 * takes one object's Bullet objects out of the world and rebuilds them from its components.
 * Simulate pushes transform moves, forces and damping into Bullet, steps, writes dynamic poses
 * back, and compares this step's touching pairs with the last step's to find new ones. Events go
 * out last, from lists built beforehand. Pose version numbers tell a transform written by other
 * code from one the step wrote itself.
 */
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/detail/PhysicsBackend.h"

namespace engine {
namespace detail {
namespace {

// Broadphase groups: kinematic bodies meet dynamic bodies and triggers, never static solids.
constexpr int kDynamic = btBroadphaseProxy::DefaultFilter;
constexpr int kStatic = btBroadphaseProxy::StaticFilter;
constexpr int kKinematic = btBroadphaseProxy::KinematicFilter;
constexpr int kTrigger = btBroadphaseProxy::SensorTrigger;

// Falls back to the default surface for an object without a collider, such as a body on its
// placeholder shape, as well as for a collider without a material.
const PhysicsMaterial& MaterialOf(const btCollisionObject* obj) {
    const auto* c = static_cast<const Collider*>(obj->getUserPointer());
    const PhysicsMaterial* m = c ? c->material() : nullptr;
    return m ? *m : PhysicsMaterial::Default();
}

btScalar CombinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return PhysicsMaterial::CombinedFriction(MaterialOf(a), MaterialOf(b));
}

btScalar CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return PhysicsMaterial::CombinedBounciness(MaterialOf(a), MaterialOf(b));
}

// Puts `funcs` in front of Bullet's algorithms for the shape pair a-b and b-a.
template <class CreateFunc>
void WrapBothOrders(btDefaultCollisionConfiguration& config, btCollisionDispatcher& dispatcher, CreateFunc (&funcs)[2], int a, int b) {
    // Bullet picks an algorithm by the ordered pair of shape types, so each order needs its own
    // entry. The dispatcher stores the address of `funcs`, which must therefore live as long as it
    // does.
    const int pairs[2][2] = {{a, b}, {b, a}};
    for (int i = 0; i < 2; ++i) {
        funcs[i].inner = config.getCollisionAlgorithmCreateFunc(pairs[i][0], pairs[i][1]);
        dispatcher.registerCollisionCreateFunc(pairs[i][0], pairs[i][1], &funcs[i]);
    }
}

}  // namespace

PhysicsWorldState::PhysicsWorldState() {
    world = std::make_unique<EngineDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
    world->setGravity(btVector3(0.f, -9.81f, 0.f));
    // Allows the swept tests that the motion thresholds set in RefreshObject rely on.
    world->getDispatchInfo().m_useContinuous = true;
    WrapBothOrders(config, dispatcher, restingPairs, SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE);
    WrapBothOrders(config, dispatcher, planeGaps, SPHERE_SHAPE_PROXYTYPE, STATIC_PLANE_PROXYTYPE);
    // The engine's own material rule instead of Bullet's products.
    gCalculateCombinedFrictionCallback = &CombinedFriction;
    // Both callbacks are Bullet globals, so they apply to every Bullet world in the process.
    gCalculateCombinedRestitutionCallback = &CombinedRestitution;
}

PhysicsWorldState::~PhysicsWorldState() = default;

}  // namespace detail

using detail::FromBt;
using detail::ToBt;

template <class C>
auto& BackendOf(C& c) {
    return detail::PhysicsAccess::Backend(c);
}

namespace {

Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

bool SameScale(const Vector3& a, const Vector3& b) { return glm::length2(a - b) < 1e-12f; }

// v *= 1 / (1 + dt * d) per step, as Bullet's v *= (1 - k)^dt.
float BulletDamping(float d, float dt) {
    // Solves (1 - k)^dt = 1 / (1 + dt * d) for k. With d = 2 and dt = 0.5 the step factor is 0.5,
    // so k = 1 - 0.5^2 = 0.75, and Bullet's (1 - 0.75)^0.5 gives 0.5 again.
    if (d <= 0.f || dt <= 0.f) return 0.f;
    return 1.f - std::pow(1.f / (1.f + dt * d), 1.f / dt);
}

using detail::PairContact;
using detail::PairKey;

bool KeyBefore(const PairContact& c, const PairKey& k) { return c.key < k; }

// Keeps `pairs` sorted by key; a pair already there keeps its first manifold.
void AddFirst(std::vector<PairContact>& pairs, const PairContact& c) {
    const auto at = std::lower_bound(pairs.begin(), pairs.end(), c.key, KeyBefore);
    if (at != pairs.end() && at->key == c.key) return;
    pairs.insert(at, c);
}

// The pairs of `now` not in `before`, in key order; `before` becomes the keys of `now`.
std::vector<PairContact> TakeNewPairs(const std::vector<PairContact>& now, std::vector<PairKey>& before) {
    // `before` has to be sorted for the binary search; refilling it from the sorted `now` keeps it
    // so. With before {1-2, 1-3} and now {1-3, 2-4}, only 2-4 is returned, and 1-2 is forgotten,
    // so it counts as new when it touches again.
    std::vector<PairContact> fresh;
    for (const PairContact& c : now)
        if (!std::binary_search(before.begin(), before.end(), c.key)) fresh.push_back(c);
    before.clear();
    for (const PairContact& c : now) before.push_back(c.key);
    return fresh;
}

// Frame of a collider's shape: the body's frame (its centre of mass) or the object's origin.
btTransform FrameOf(const Transform& t, const Vector3& localOffset) {
    // Scales the offset first, then rotates, then translates: offset (0, 1, 0) at scale 2 and
    // position (0, 3, 0), unrotated, gives origin (0, 5, 0).
    const Quaternion r = t.rotation();
    const Vector3 origin = t.position() + r * (t.lossyScale() * localOffset);
    return btTransform(ToBt(r), ToBt(origin));
}

template <class Hook>
void DeliverTo(GameObject* go, const Hook& hook) {
    if (!go || !go->IsAlive()) return;
    // Hooks may destroy or disable components, so the list is turned into Refs before the first
    // call, and each one is checked again just before its turn.
    const std::vector<Component*> components = go->GetComponents<Component>();
    std::vector<Ref<Component>> targets;
    targets.reserve(components.size());
    for (Component* c : components)
        if (c != go->transform()) targets.emplace_back(c);
    for (const Ref<Component>& r : targets) {
        Component* c = r.get();
        if (c && c->isActiveAndEnabled()) hook(*c);
    }
}

Vector3 PreStepVelocity(const Collider* c) {
    // Static colliders count as standing still. Bodies give the velocity stored before the step,
    // because the solver has changed the current one by the time collisions are built.
    const Rigidbody* rb = c ? c->attachedRigidbody() : nullptr;
    return rb && BackendOf(*rb) ? BackendOf(*rb)->preStepVelocity : Vector3(0.f);
}

}  // namespace

// ---- world ---------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine&) : state_(std::make_shared<detail::PhysicsWorldState>()) {}

PhysicsWorld::~PhysicsWorld() {
    // Anything still registered leaves the world before it goes.
    for (Collider* c : state_->colliders) {
        // Clearing `registered` matters as much as the removal: a component that unregisters later
        // then returns early.
        auto& b = *BackendOf(*c);
        if (b.staticInWorld) state_->world->removeCollisionObject(b.staticObject.get());
        b.staticInWorld = false;
        b.registered = false;
        b.body = nullptr;
    }
    for (Rigidbody* rb : state_->bodies) {
        auto& b = *BackendOf(*rb);
        if (b.inWorld) state_->world->removeRigidBody(b.body.get());
        b.inWorld = false;
        b.registered = false;
        b.collider = nullptr;
    }
    state_->colliders.clear();
    state_->watched.clear();
    state_->bodies.clear();
}

PhysicsWorld& PhysicsWorld::Get() { return Engine::Get().Module<PhysicsWorld>(); }

void PhysicsWorld::RunPhase(FramePhase phase, Engine& engine) {
    if (phase == FramePhase::FixedStep) Simulate(engine.time().fixedDeltaTime);
}

Vector3 PhysicsWorld::gravity() const { return FromBt(state_->world->getGravity()); }

void PhysicsWorld::SetGravity(const Vector3& g) { state_->world->setGravity(ToBt(g)); }

std::int64_t PhysicsWorld::stepCount() const { return state_->steps; }
int PhysicsWorld::bodyCount() const { return static_cast<int>(state_->bodies.size()); }
int PhysicsWorld::colliderCount() const { return static_cast<int>(state_->colliders.size()); }

// ---- building ------------------------------------------------------------------------------

namespace {

Rigidbody* RegisteredBodyOn(detail::PhysicsWorldState& s, const GameObject* go) {
    for (Rigidbody* rb : s.bodies)
        if (rb->gameObject() == go) return rb;
    return nullptr;
}

std::vector<Collider*> RegisteredCollidersOn(detail::PhysicsWorldState& s, const GameObject* go) {
    // Follows the object's component order, not registration order. RefreshObject shapes the body
    // from the first entry that is not a plane, so this order decides which collider wins.
    std::vector<Collider*> out;
    for (const auto& c : go->Components())
        if (auto* col = dynamic_cast<Collider*>(c.get()); col && BackendOf(*col) && BackendOf(*col)->registered &&
                                                          std::find(s.colliders.begin(), s.colliders.end(), col) != s.colliders.end())
            out.push_back(col);
    return out;
}

// Makes the collider's shape for its current size and world scale, placed in a frame whose origin
// sits at `frameOffset` (local, unscaled) on the object.
void BuildShape(Collider& c, const Vector3& frameOffset) {
    // Frees the old shape, so the object using it must already be out of the world, and the caller
    // then has to hand it the new one.
    auto& b = *BackendOf(c);
    const Transform& t = *c.transform();
    const Vector3 scale = Abs(t.lossyScale());
    b.builtScale = t.lossyScale();
    // The compound holds a bare pointer to the primitive, so it goes before the primitive is
    // replaced.
    b.compound.reset();
    switch (c.shape()) {
        case Collider::Shape::Sphere: {
            const auto& s = static_cast<const SphereCollider&>(c);
            // A sphere cannot be stretched, so the largest axis counts: radius 0.5 at scale (1, 2,
            // -3) gives 1.5. The floor keeps a zero radius or scale from making an empty shape.
            const float r = std::max(std::fabs(s.radius()) * std::max({scale.x, scale.y, scale.z}), 1e-5f);
            b.primitive = std::make_unique<btSphereShape>(r);
            break;
        }
        case Collider::Shape::Box: {
            const auto& bc = static_cast<const BoxCollider&>(c);
            const Vector3 half = glm::max(Abs(bc.size()) * scale * 0.5f, Vector3(1e-5f));
            // Bullet's margin sits inside the box; keep it small against thin boxes.
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            // A 2 x 0.1 x 1 box has half extents (1, 0.05, 0.5), so the margin is 0.2 * 0.05 =
            // 0.01 and not 0.04.
            box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
            b.primitive = std::move(box);
            break;
        }
        case Collider::Shape::Plane:
            // A plane passes through the object's origin and faces its local up; scale and centre
            // do not apply, so the offset step is skipped.
            b.primitive = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0.f);
            return;
    }
    // Moves the shape from the frame's origin to the collider's centre. With centre (0, 1, 0),
    // centre of mass (0, 0.5, 0) and scale 2 the offset is (0, 1, 0).
    const Vector3 offset = t.lossyScale() * (c.localCenter() - frameOffset);
    if (glm::length2(offset) > 1e-12f) {
        b.compound = std::make_unique<btCompoundShape>(false, 1);
        b.compound->addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(offset)), b.primitive.get());
    }
}

float MotionExtent(const Collider& c) {
    // Half the thinnest width of the shape, read from the built primitive so that scale is
    // included. BuildShape must have run first.
    const auto& b = *BackendOf(c);
    if (c.shape() == Collider::Shape::Sphere) return static_cast<const btSphereShape&>(*b.primitive).getRadius();
    if (c.shape() == Collider::Shape::Box) {
        const btVector3 h = static_cast<const btBoxShape&>(*b.primitive).getHalfExtentsWithMargin();
        return std::min({h.x(), h.y(), h.z()});
    }
    return 0.f;
}

void ApplyGravityFlag(btRigidBody& body, bool useGravity, const btVector3& worldGravity) {
    if (useGravity) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(worldGravity);
    } else {
        // The flag makes Bullet skip this body when it hands out the world's gravity. It does not
        // clear gravity set earlier, so that is zeroed as well.
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
}

}  // namespace

// Takes everything of one object out of the world and puts it back as its components now say.
void detail::RefreshObject(detail::PhysicsWorldState& s, GameObject* go, bool zeroVelocity) {
    // Only registered components are found, so callers update the lists first. With `zeroVelocity`
    // false the body's motion is carried across the rebuild.
    Rigidbody* rb = RegisteredBodyOn(s, go);
    const std::vector<Collider*> cols = RegisteredCollidersOn(s, go);
    btDiscreteDynamicsWorld& world = *s.world;

    // Removal has to come before any shape is rebuilt, because BuildShape frees shapes the world
    // would still be using. Group and mask also take effect only on adding.
    if (rb && BackendOf(*rb)->inWorld) {
        world.removeRigidBody(BackendOf(*rb)->body.get());
        BackendOf(*rb)->inWorld = false;
    }
    for (Collider* c : cols) {
        auto& b = *BackendOf(*c);
        if (b.staticInWorld) world.removeCollisionObject(b.staticObject.get());
        b.staticInWorld = false;
        b.body = nullptr;
        b.ignored = false;
    }

    Collider* shaping = nullptr;
    if (rb) {
        for (Collider* c : cols) {
            // Bullet's plane shape is for static objects only, so it cannot shape a body.
            if (c->shape() == Collider::Shape::Plane) continue;
            shaping = c;
            break;
        }
    }

    for (Collider* c : cols) {
        auto& b = *BackendOf(*c);
        if (c == shaping) {
            b.body = rb;
            BuildShape(*c, rb->centerOfMass());
            continue;
        }
        if (rb) {
            // This also catches a plane on an object with a body. The flag keeps Simulate from
            // rebuilding for its scale, and the warning comes once per collider, not at each
            // refresh.
            b.ignored = true;
            if (!b.warned) {
                b.warned = true;
                Debug::LogWarning(fmt::format("Rigidbody on '{}' takes its shape from one sphere or box collider; the "
                                              "other collider is ignored",
                                              go->name()));
            }
            continue;
        }
        BuildShape(*c, Vector3(0.f));
        if (!b.staticObject) b.staticObject = std::make_unique<btCollisionObject>();
        btCollisionObject& obj = *b.staticObject;
        obj.setCollisionShape(b.shape());
        obj.setUserPointer(c);
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (c->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        obj.setCollisionFlags(flags);
        obj.setWorldTransform(FrameOf(*c->transform(), Vector3(0.f)));
        obj.setInterpolationWorldTransform(obj.getWorldTransform());
        if (c->isTrigger())
            world.addCollisionObject(&obj, kTrigger, kDynamic | kKinematic);
        else
            world.addCollisionObject(&obj, kStatic, kDynamic);
        b.staticInWorld = true;
        s.SyncedPose(b) = c->transform()->poseVersion();
    }

    if (!rb) return;
    auto& rbb = *BackendOf(*rb);
    rbb.collider = shaping;
    btCollisionShape* shape = nullptr;
    if (shaping) {
        shape = BackendOf(*shaping)->shape();
    } else {
        // A body without a collider still needs a shape for its inertia; at 1 kg this sphere gives
        // 0.4 * 1 * 0.5^2 = 0.1 about each axis.
        if (!rbb.placeholder) rbb.placeholder = std::make_unique<btSphereShape>(0.5f);
        shape = rbb.placeholder.get();
    }
    if (!rbb.body) {
        // Mass 0 is only a start value; the real mass and inertia follow below. There is no motion
        // state, so poses pass through the world transform alone.
        btRigidBody::btRigidBodyConstructionInfo info(0.f, nullptr, shape, btVector3(0, 0, 0));
        rbb.body = std::make_unique<btRigidBody>(info);
    }
    btRigidBody& body = *rbb.body;
    const Vector3 keptVelocity = zeroVelocity ? Vector3(0.f) : FromBt(body.getLinearVelocity());
    const Vector3 keptAngular = zeroVelocity ? Vector3(0.f) : FromBt(body.getAngularVelocity());
    body.setCollisionShape(shape);
    body.setUserPointer(shaping);
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                                             btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (shaping && shaping->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    const bool kinematic = rb->isKinematic();
    if (kinematic) {
        // Zero mass makes the body immovable for the solver, and the zero motion threshold below
        // switches its sweep off.
        body.setMassProps(0.f, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT;
        body.setCollisionFlags(flags);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.setCcdMotionThreshold(0.f);
        body.setCcdSweptSphereRadius(0.f);
    } else {
        btVector3 inertia(0, 0, 0);
        shape->calculateLocalInertia(rb->mass(), inertia);
        body.setCollisionFlags(flags);
        body.setMassProps(rb->mass(), inertia);
        body.updateInertiaTensor();
        body.setLinearVelocity(ToBt(keptVelocity));
        body.setAngularVelocity(ToBt(keptAngular));
        // Bullet sweeps once a step's motion exceeds the threshold. A sphere of radius 0.5 gets
        // threshold 0.5 and sweep radius 0.4, so with 0.02 s steps sweeping starts above 25 m/s.
        const float extent = shaping ? MotionExtent(*shaping) : 0.f;
        // Sweep with a slightly smaller sphere, so the clamped body already overlaps the surface
        // and its contact is found in the next step.
        body.setCcdMotionThreshold(extent);
        body.setCcdSweptSphereRadius(0.8f * extent);
    }
    body.clearForces();
    // The body never falls asleep, so forces and gravity changes act on it without waking it
    // first.
    body.forceActivationState(DISABLE_DEACTIVATION);
    ApplyGravityFlag(body, rb->useGravity(), world.getGravity());
    const btTransform pose = FrameOf(*rb->transform(), rb->centerOfMass());
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    body.setInterpolationLinearVelocity(body.getLinearVelocity());
    body.setInterpolationAngularVelocity(body.getAngularVelocity());
    // No real step is negative, so the next Simulate sets the damping afresh.
    rbb.dampingStep = -1.f;
    int group = kDynamic, mask = btBroadphaseProxy::AllFilter;
    // Group and mask 0 match nothing: a body without a shape still falls and answers to forces but
    // touches nothing.
    if (!shaping) {
        group = 0;
        mask = 0;
    } else if (kinematic) {
        group = kKinematic;
        mask = kDynamic | kTrigger;
    }
    world.addRigidBody(&body, group, mask);
    // addRigidBody puts the world's gravity on every body that does not opt out.
    ApplyGravityFlag(body, rb->useGravity(), world.getGravity());
    rbb.inWorld = true;
    rbb.writtenPose = rb->transform()->poseVersion();
}

void detail::RegisterBody(PhysicsWorldState& s, const std::shared_ptr<PhysicsWorldState>& self, Rigidbody& body) {
    auto& b = *BackendOf(body);
    if (b.registered) return;
    b.registered = true;
    b.world = self;
    // The body must be listed before RefreshObject, which looks it up there. The stored velocities
    // are applied after the refresh, since the btRigidBody may only be created during it.
    s.bodies.push_back(&body);
    RefreshObject(s, body.gameObject(), true);
    if (!body.isKinematic() && b.body) {
        b.body->setLinearVelocity(ToBt(PhysicsAccess::StoredVelocity(body)));
        b.body->setAngularVelocity(ToBt(PhysicsAccess::StoredAngularVelocity(body)));
    }
}

void detail::UnregisterBody(PhysicsWorldState& s, Rigidbody& body, bool refresh) {
    auto& b = *BackendOf(body);
    if (!b.registered) return;
    // Saves the motion in the component, where RegisterBody picks it up again.
    if (b.body) {
        PhysicsAccess::StoredVelocity(body) = body.isKinematic() ? Vector3(0.f) : FromBt(b.body->getLinearVelocity());
        PhysicsAccess::StoredAngularVelocity(body) = body.isKinematic() ? Vector3(0.f) : FromBt(b.body->getAngularVelocity());
    }
    if (b.inWorld) s.world->removeRigidBody(b.body.get());
    b.inWorld = false;
    b.registered = false;
    b.collider = nullptr;
    // Has to precede the refresh, which would otherwise find the body and add it again.
    s.bodies.erase(std::remove(s.bodies.begin(), s.bodies.end(), &body), s.bodies.end());
    for (Collider* c : s.colliders)
        if (BackendOf(*c)->body == &body) BackendOf(*c)->body = nullptr;
    // Its colliders become static ones.
    if (refresh) RefreshObject(s, body.gameObject(), false);
}

void detail::RegisterCollider(PhysicsWorldState& s, const std::shared_ptr<PhysicsWorldState>& self, Collider& collider) {
    auto& b = *BackendOf(collider);
    if (b.registered) return;
    b.registered = true;
    b.world = self;
    s.colliders.push_back(&collider);
    // `watchedAt` is the entry's index in `watched`, so it is taken before the push, and
    // UnregisterCollider renumbers it after erasing an entry.
    b.watchedAt = s.watched.size();
    s.watched.push_back({collider.transform(), &collider});
    RefreshObject(s, collider.gameObject(), false);
}

void detail::UnregisterCollider(PhysicsWorldState& s, Collider& collider, bool refresh) {
    auto& b = *BackendOf(collider);
    if (!b.registered) return;
    if (b.staticInWorld) s.world->removeCollisionObject(b.staticObject.get());
    b.staticInWorld = false;
    b.registered = false;
    b.body = nullptr;
    s.colliders.erase(std::remove(s.colliders.begin(), s.colliders.end(), &collider), s.colliders.end());
    std::erase_if(s.watched, [&](const detail::PhysicsWorldState::Watched& w) { return w.collider == &collider; });
    for (std::size_t i = 0; i < s.watched.size(); ++i) BackendOf(*s.watched[i].collider)->watchedAt = i;
    for (Rigidbody* rb : s.bodies) {
        // The shape belongs to the collider's backend, so the body may not stay in the world with
        // it.
        auto& rbb = *BackendOf(*rb);
        if (rbb.collider != &collider) continue;
        // The body loses its shape at once, even from a destructor.
        if (rbb.inWorld) s.world->removeRigidBody(rbb.body.get());
        rbb.inWorld = false;
        rbb.collider = nullptr;
        if (rbb.body) rbb.body->setUserPointer(nullptr);
    }
    // Enabling it again starts its contacts afresh.
    const std::uint64_t id = collider.GetInstanceID();
    for (auto* pairs : {&s.overlapping, &s.touching})
        std::erase_if(*pairs, [id](const detail::PairKey& k) { return k.first == id || k.second == id; });
    // The body gets its next collider or the placeholder here; with `refresh` false it stays out
    // of the world until a later refresh.
    if (refresh) RefreshObject(s, collider.gameObject(), false);
}

void PhysicsWorld::Register(Rigidbody& body) { detail::RegisterBody(*state_, state_, body); }
void PhysicsWorld::Unregister(Rigidbody& body) { detail::UnregisterBody(*state_, body, true); }
void PhysicsWorld::Register(Collider& collider) { detail::RegisterCollider(*state_, state_, collider); }
void PhysicsWorld::Unregister(Collider& collider) { detail::UnregisterCollider(*state_, collider, true); }

void PhysicsWorld::Rebuild(Rigidbody& body) {
    if (!BackendOf(body)->registered) return;
    detail::RefreshObject(*state_, body.gameObject(), true);
}

void PhysicsWorld::ColliderChanged(Collider& collider) {
    if (!BackendOf(collider)->registered) return;
    detail::RefreshObject(*state_, collider.gameObject(), false);
}

// ---- stepping ------------------------------------------------------------------------------

void PhysicsWorld::Simulate(float dt) {
    auto& s = *state_;
    // A call made during a running step does nothing. `stepping` is cleared before the handlers
    // run, so they may step the world themselves; the event lists are locals, which a nested step
    // leaves alone.
    if (s.stepping || dt <= 0.f) return;
    s.stepping = true;
    btDiscreteDynamicsWorld& world = *s.world;

    // Only colliders whose transforms were written since they were last synced have anything to
    // do below; a rebuild syncs the colliders it adds, so none joins them on the way.
    s.moved.clear();
    for (const auto& w : s.watched)
        if (w.transform->poseVersion() != w.syncedPose) s.moved.push_back(w.collider);

    // Scale changes rebuild shapes; collect first, since a rebuild touches the lists.
    std::vector<GameObject*> rescaled;
    for (Collider* c : s.moved) {
        const auto& b = *BackendOf(*c);
        if (b.ignored) continue;
        const Transform& t = *c->transform();
        if (t.poseVersion() != s.SyncedPose(b) && !SameScale(t.lossyScale(), b.builtScale) &&
            c->shape() != Collider::Shape::Plane)
            rescaled.push_back(c->gameObject());
    }
    for (GameObject* go : rescaled) detail::RefreshObject(s, go, false);

    // Static colliders follow their objects when those move.
    for (Collider* c : s.moved) {
        auto& b = *BackendOf(*c);
        const Transform& t = *c->transform();
        std::uint64_t& synced = s.SyncedPose(b);
        // Body-shaped and ignored colliders have no static object to move, so only their version
        // is noted; otherwise they would be gathered again each step.
        if (!b.staticInWorld) {
            synced = t.poseVersion();
            continue;
        }
        if (t.poseVersion() == synced) continue;
        b.staticObject->setWorldTransform(FrameOf(t, Vector3(0.f)));
        b.staticObject->setInterpolationWorldTransform(b.staticObject->getWorldTransform());
        // Refreshes the stored bounding box, so the coming step looks for pairs at the new place.
        world.updateSingleAabb(b.staticObject.get());
        synced = t.poseVersion();
    }

    for (Rigidbody* rb : s.bodies) {
        auto& b = *BackendOf(*rb);
        if (!b.inWorld) continue;
        btRigidBody& body = *b.body;
        const Transform& t = *rb->transform();
        if (rb->isKinematic()) {
            // The same pose version and centre give the same frame again.
            const Vector3 center = rb->centerOfMass();
            if (t.poseVersion() != b.framedPose || std::memcmp(&center, &b.framedCenter, sizeof center) != 0) {
                b.frame = FrameOf(t, center);
                b.framedPose = t.poseVersion();
                b.framedCenter = center;
            }
            // Only the world transform is set, not the interpolation one as in a teleport: Bullet
            // takes the difference of the two as this step's motion and gives the body a matching
            // velocity.
            body.setWorldTransform(b.frame);
            // Collisions therefore report a kinematic body as standing still, and forces added to
            // it are dropped, not saved up for when it turns dynamic.
            b.preStepVelocity = Vector3(0.f);
            b.pendingForce = b.pendingAcceleration = Vector3(0.f);
            continue;
        }
        if (t.poseVersion() != b.writtenPose) {
            // Moved through its transform: a teleport.
            const btTransform pose = FrameOf(t, rb->centerOfMass());
            // Both transforms change, so Bullet sees no motion in between; the velocity is kept.
            body.setWorldTransform(pose);
            body.setInterpolationWorldTransform(pose);
            world.updateSingleAabb(&body);
            b.writtenPose = t.poseVersion();
        }
        // Multiplying by the mass cancels Bullet's division: mass 2, force 10 and acceleration 3
        // give 16 N, hence 8 m/s², which is 10 / 2 + 3.
        const Vector3 push = b.pendingForce + b.pendingAcceleration * rb->mass();
        if (glm::length2(push) > 0.f) body.applyCentralForce(ToBt(push));
        b.pendingForce = b.pendingAcceleration = Vector3(0.f);
        if (b.dampingStep != dt || b.dampingFor[0] != rb->linearDamping() || b.dampingFor[1] != rb->angularDamping()) {
            body.setDamping(BulletDamping(rb->linearDamping(), dt), BulletDamping(rb->angularDamping(), dt));
            b.dampingStep = dt;
            b.dampingFor[0] = rb->linearDamping();
            b.dampingFor[1] = rb->angularDamping();
        }
        // Taken before Bullet adds this step's gravity, forces and contact impulses.
        b.preStepVelocity = FromBt(body.getLinearVelocity());
    }

    // With zero substeps Bullet advances once by exactly dt, without saving up a remainder, so the
    // transforms read below are the step's full result.
    world.stepSimulation(dt, 0, dt);
    ++s.steps;

    // Dynamic bodies write their pose back to their transforms.
    for (Rigidbody* rb : s.bodies) {
        auto& b = *BackendOf(*rb);
        if (!b.inWorld || rb->isKinematic()) continue;
        Transform& t = *rb->transform();
        const btTransform& pose = b.body->getWorldTransform();
        const Quaternion r = FromBt(pose.getRotation());
        // Inverse of FrameOf: origin (0, 5, 0), centre of mass (0, 1, 0) and scale 2, unrotated,
        // give position (0, 3, 0).
        t.SetPositionAndRotation(FromBt(pose.getOrigin()) - r * (t.lossyScale() * rb->centerOfMass()), r);
        // Noting the version keeps the next step from reading this write as a teleport.
        b.writtenPose = t.poseVersion();
        // A move leaves the scale its shape was checked against this step.
        if (b.collider) s.SyncedPose(*BackendOf(*b.collider)) = t.poseVersion();
    }

    // Pairs in touch now.
    s.nowTriggers.clear();
    s.nowContacts.clear();
    const int manifolds = s.dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = s.dispatcher.getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        auto* a = static_cast<Collider*>(m->getBody0()->getUserPointer());
        auto* b = static_cast<Collider*>(m->getBody1()->getUserPointer());
        if (!a || !b || a == b) continue;
        // Bullet may make either object body0, so the lower ID goes first to give the pair one
        // key. With body0 ID 7 and body1 ID 3 the key is {3, 7}, `a` is collider 3, and `aIsBody0`
        // is false.
        const bool aFirst = a->GetInstanceID() < b->GetInstanceID();
        const PairKey key = aFirst ? PairKey{a->GetInstanceID(), b->GetInstanceID()} : PairKey{b->GetInstanceID(), a->GetInstanceID()};
        const PairContact info{key, aFirst ? a : b, aFirst ? b : a, m, aFirst};
        AddFirst(a->isTrigger() || b->isTrigger() ? s.nowTriggers : s.nowContacts, info);
    }

    // Skipping is right only when both lists are empty: with pairs left from the last step,
    // TakeNewPairs still has to run to forget them.
    const std::vector<PairContact> newTriggers =
        s.nowTriggers.empty() && s.overlapping.empty() ? std::vector<PairContact>() : TakeNewPairs(s.nowTriggers, s.overlapping);
    const std::vector<PairContact> newContacts =
        s.nowContacts.empty() && s.touching.empty() ? std::vector<PairContact>() : TakeNewPairs(s.nowContacts, s.touching);

    // The collisions are built before any event runs: handlers may change the world.
    struct PendingCollision {
        Ref<Collider> self, other;
        Collision collision;
    };
    std::vector<PendingCollision> collisions;
    for (const PairContact& info : newContacts) {
        for (int side = 0; side < 2; ++side) {
            Collider* self = side == 0 ? info.a : info.b;
            Collider* other = side == 0 ? info.b : info.a;
            // Bullet's normal points from body1 towards body0.
            const bool selfIsBody0 = (side == 0) == info.aIsBody0;
            PendingCollision p{Ref<Collider>(self), Ref<Collider>(other), {}};
            p.collision.collider = other;
            p.collision.rigidbody = other->attachedRigidbody();
            // A body falling at (0, -4, 0) onto a static collider gets (0, 4, 0); the static side
            // gets the opposite.
            p.collision.relativeVelocity = PreStepVelocity(other) - PreStepVelocity(self);
            for (int k = 0; k < info.manifold->getNumContacts(); ++k) {
                // The points are copied because the manifold belongs to Bullet and can be gone
                // once handlers change the world.
                const btManifoldPoint& pt = info.manifold->getContactPoint(k);
                ContactPoint cp;
                cp.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
                cp.normal = selfIsBody0 ? FromBt(pt.m_normalWorldOnB) : -FromBt(pt.m_normalWorldOnB);
                cp.separation = pt.getDistance();
                cp.thisCollider = self;
                cp.otherCollider = other;
                p.collision.contacts.push_back(cp);
            }
            collisions.push_back(std::move(p));
        }
    }
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> enters;
    for (const PairContact& info : newTriggers) {
        // When both are triggers `a` takes this role, but each object still hears of the other
        // once.
        Collider* trigger = info.a->isTrigger() ? info.a : info.b;
        Collider* other = trigger == info.a ? info.b : info.a;
        enters.emplace_back(trigger, other);
        enters.emplace_back(other, trigger);
    }
    s.stepping = false;

    for (auto& entry : enters) {
        auto& self = entry.first;  // not a structured binding: clang 14 cannot capture those
        auto& other = entry.second;
        // An earlier handler may have destroyed either collider. The lambda checks `other` once
        // more, because a component served just before on the same object can destroy it too.
        if (!self || !other) continue;
        Collider& o = *other.get();
        DeliverTo(self->gameObject(), [&](Component& c) {
            if (other) c.OnTriggerEnter(o);
        });
    }
    for (PendingCollision& p : collisions) {
        // Trigger events have all gone out by now, so a collider they destroyed is skipped here.
        if (!p.self || !p.other) continue;
        DeliverTo(p.self->gameObject(), [&](Component& c) {
            if (p.other) c.OnCollisionEnter(p.collision);
        });
    }
}

}  // namespace engine
