#pragma once
// Engine-internal: the Bullet side of bodies and colliders. Only engine/physics sources include
// this; game code sees none of it.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/detail/EngineBroadphase.h"
#include "engine/physics/detail/EngineSolver.h"
#include "engine/physics/detail/PlaneGapAlgorithm.h"
#include "engine/physics/detail/RestingPairAlgorithm.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

namespace detail {

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

constexpr std::uint64_t kNoPose = std::numeric_limits<std::uint64_t>::max();

struct PhysicsWorldState;

struct ColliderBackend {
    std::weak_ptr<PhysicsWorldState> world;
    bool registered = false;
    bool ignored = false;  // a second collider on a body's object
    bool warned = false;
    Rigidbody* body = nullptr;  // the body this collider shapes
    std::unique_ptr<btCollisionShape> primitive;
    std::unique_ptr<btCompoundShape> compound;        // when the shape sits off the frame's origin
    std::unique_ptr<btCollisionObject> staticObject;  // when no body owns the shape
    bool staticInWorld = false;
    Vector3 builtScale{1.f};
    std::size_t watchedAt = 0;  // its place in the world's watched list while registered

    btCollisionShape* shape() const { return compound ? static_cast<btCollisionShape*>(compound.get()) : primitive.get(); }
};

struct RigidbodyBackend {
    std::weak_ptr<PhysicsWorldState> world;
    bool registered = false;
    bool inWorld = false;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btSphereShape> placeholder;  // a body without a collider touches nothing
    Collider* collider = nullptr;
    Vector3 pendingForce{0.f};
    Vector3 pendingAcceleration{0.f};
    Vector3 preStepVelocity{0.f};
    std::uint64_t writtenPose = kNoPose;
    // A kinematic body's frame as last worked out from its transform, for the pose version and
    // centre of mass it came from.
    std::uint64_t framedPose = kNoPose;
    Vector3 framedCenter{0.f};
    btTransform frame = btTransform::getIdentity();
    // Bullet's per-step damping for the step length it was computed for.
    float dampingStep = -1.f;
    float dampingFor[2] = {-1.f, -1.f};
};

// Bullet's world with speculative contacts turned off: a fast body is clamped at its time of
// impact instead, and its contact starts (and reports) in the next step at the surface.
class EngineDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    // Every step Bullet works out the box of every object again and hands it to the broadphase. A
    // static object that has not moved gets the same box, and the broadphase then only moves it to
    // the current stage; that is done here directly, to the same state. Anything else, or any
    // doubt, goes through Bullet.
    void updateAabbs() override;
    // The ways a rigid body comes into and leaves the world's list, so the list of rigid bodies
    // below knows when to be made again: Bullet adds a body through addCollisionObject, and takes
    // one out through removeRigidBody also when asked to remove it as a bare object. A static
    // object leaving takes no body with it. The defaults are the base's.
    void addCollisionObject(btCollisionObject* object, int group = btBroadphaseProxy::StaticFilter,
                            int mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter) override;
    void removeRigidBody(btRigidBody* body) override;
    void removeCollisionObject(btCollisionObject* object) override;

    // With every object static or kinematic and no constraint there is no island, so the solver
    // is handed no body, no manifold and no constraint and has nothing to write: a held ball's
    // steps skip it.
    void solveConstraints(btContactSolverInfo& solverInfo) override;

protected:
    // These walk the bodies that move by forces alone; with none there is nothing to walk. The
    // motion prediction is Bullet's loop, with the damping powers kept for the same figures.
    void predictUnconstraintMotion(btScalar timeStep) override;
    void integrateTransforms(btScalar timeStep) override;
    void updateActivationState(btScalar timeStep) override;
    // A kinematic body's velocities from its last two frames, as Bullet works them out; a held
    // body that has not moved asks the same question every step.
    void saveKinematicState(btScalar timeStep) override;
    // Nothing ever fills the list, and Bullet's release of an empty one that holds no room
    // changes nothing.
    void createPredictiveContacts(btScalar) override {
        if (m_predictiveManifolds.size() || m_predictiveManifolds.capacity()) releasePredictiveContacts();
    }

private:
    // Every object static or kinematic, and no constraint.
    bool Still() const;
    struct StaticBox {
        const btCollisionObject* object = nullptr;  // none: the place was never filled or was emptied
        const btCollisionShape* shape = nullptr;
        unsigned threshold = 0;  // the contact threshold's bits
        // The object's frame and the broadphase's box (both corners, all four figures of each), as
        // bytes compared in one go.
        unsigned char frame[sizeof(btTransform)] = {};
        unsigned char box[2 * sizeof(btVector3)] = {};
    };
    std::vector<StaticBox> staticBoxes_;  // by world array index
    // The last kinematic answer: Bullet's velocities depend on the two frames and the step alone.
    struct KinematicAnswer {
        bool known = false;
        btTransform from, to;
        btScalar step = 0;
        btVector3 linear, angular;
    };
    KinematicAnswer kinematic_;
    // The damping powers of the last body damped, for its two damping figures and the step.
    struct DampingPowers {
        bool known = false;
        btScalar key[3] = {0, 0, 0};
        btScalar linear = 1, angular = 1;
    };
    DampingPowers damping_;
    // The rigid bodies of the world's list, made again after one comes or goes: the kinematic save
    // looks at nothing else. Each body's save stands alone, so the order is Bullet's only as far
    // as it matters.
    std::vector<btRigidBody*> rigidBodies_;
    std::uint64_t listChanges_ = 0, rigidBodiesAt_ = ~std::uint64_t{0};
    // The broadphase as the types the short ways need, worked out again only when it changes.
    EngineBroadphase* CastBroadphase();
    const btBroadphaseInterface* castFrom_ = nullptr;
    btDbvtBroadphase* dbvt_ = nullptr;
    EngineBroadphase* own_ = nullptr;
};

// Reaches the private Bullet side of bodies and colliders from the physics sources.
struct PhysicsAccess {
    template <class C>
    static auto& Backend(C& c) {
        return c.backend_;
    }
    template <class R>
    static auto& StoredVelocity(R& r) {
        return r.velocity_;
    }
    template <class R>
    static auto& StoredAngularVelocity(R& r) {
        return r.angularVelocity_;
    }
};

// Bodies and colliders enter and leave the world through these; `refresh` rebuilds the rest of the
// object (not from destructors, where the object is half gone).
void RegisterBody(PhysicsWorldState& s, const std::shared_ptr<PhysicsWorldState>& self, Rigidbody& body);
void UnregisterBody(PhysicsWorldState& s, Rigidbody& body, bool refresh);
void RegisterCollider(PhysicsWorldState& s, const std::shared_ptr<PhysicsWorldState>& self, Collider& collider);
void UnregisterCollider(PhysicsWorldState& s, Collider& collider, bool refresh);
// Takes everything of one object out of the world and puts it back as its components now say.
void RefreshObject(PhysicsWorldState& s, GameObject* go, bool zeroVelocity);

using PairKey = std::pair<std::uint64_t, std::uint64_t>;

// A pair in touch after a step, with the manifold that shows it.
struct PairContact {
    PairKey key;
    Collider* a;  // the lower instance id
    Collider* b;
    const btPersistentManifold* manifold;
    bool aIsBody0;
};

struct PhysicsWorldState {
    PhysicsWorldState();
    ~PhysicsWorldState();

    btDefaultCollisionConfiguration config;
    RestingPairAlgorithm::CreateFunc restingPairs[2];  // sphere-box, box-sphere: the ball rests in the toss spot
    PlaneGapAlgorithm::CreateFunc planeGaps[2];        // sphere-plane, plane-sphere: the ball flies over the ground
    btCollisionDispatcher dispatcher{&config};
    EngineBroadphase broadphase;
    EngineSolver solver;
    std::unique_ptr<EngineDynamicsWorld> world;

    std::vector<Rigidbody*> bodies;
    std::vector<Collider*> colliders;
    // Each collider with its transform and the pose version it was last synced at, in the same
    // order: the step's look at what moved reads nothing else.
    struct Watched {
        const Transform* transform;
        Collider* collider;
        std::uint64_t syncedPose = kNoPose;
    };
    std::vector<Watched> watched;
    std::uint64_t& SyncedPose(const ColliderBackend& b) { return watched[b.watchedAt].syncedPose; }
    // Collider pairs (by instance id, sorted) in touch at the end of the last step.
    std::vector<PairKey> overlapping;  // with a trigger
    std::vector<PairKey> touching;     // solid contacts
    // The pairs of the step being taken, sorted by key; kept to reuse their room.
    std::vector<PairContact> nowTriggers, nowContacts;
    std::vector<Collider*> moved;  // the step's colliders with a written transform
    std::int64_t steps = 0;
    bool stepping = false;
};

}  // namespace detail
}  // namespace engine
