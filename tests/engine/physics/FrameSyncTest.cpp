// Bullet's frames of kinematic bodies and static colliders against their transforms: after every
// step each must be, bit for bit, the frame worked out afresh from the transform, whatever moved
// (the object, its parent, its scale, its centre of mass) or stayed.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "PhysicsTestScene.h"
#include "engine/physics/detail/PhysicsBackend.h"

namespace physics_test {
namespace {

using engine::Vector3;
using engine::detail::PhysicsAccess;
using engine::detail::ToBt;

// The frame Bullet should hold for a shape at `offset` (local, unscaled) on the object.
btTransform FreshFrame(const engine::Transform& t, const Vector3& offset) {
    const engine::Quaternion r = t.rotation();
    // The offset is scaled first, then turned, then added to the position. With a scale of 2, an
    // offset of (0.1, 0, 0) puts the origin 0.2 along the object's own x axis. The scale stays out
    // of the rotation part.
    return btTransform(ToBt(r), ToBt(t.position() + r * (t.lossyScale() * offset)));
}

// Stricter than comparing numbers: 0 and -0 differ, and the unused fourth float of each Bullet
// vector has to match too.
bool SameBits(const btTransform& a, const btTransform& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// One named edit to the scene. The lambdas capture the test's local variables by reference, so a
// Change must not outlive the test body that made it.
struct Change {
    const char* name;
    std::function<void()> apply;
};

class FrameSyncTest : public PhysicsTest {};

TEST_F(FrameSyncTest, KinematicBodyHoldsTheFrameOfItsTransformEveryStep) {
    // Filled in by BallHeldIn, so it can be dereferenced only after that call.
    engine::GameObject* hand = nullptr;
    auto* ball = BallHeldIn(hand, {1, 2, 3});
    auto* rb = ball->GetComponent<engine::Rigidbody>();
    auto* handT = hand->transform();
    auto* ballT = ball->transform();
    // The changes build on each other, so their order matters: the hand is already at scale 2 when
    // the centre of mass moves by 0.1, which puts the expected frame 0.2 from the ball's position.
    const Change changes[] = {
        {"nothing moves", [] {}},
        {"the hand moves", [&] { handT->SetPosition({1.5f, 2, 3}); }},
        {"the hand is put where it is", [&] { handT->SetPosition(handT->position()); }},
        {"the hand turns", [&] { handT->SetRotation(engine::Math::Euler({0, 40, 0})); }},
        {"the hand grows", [&] { handT->SetLocalScale({2, 2, 2}); }},
        {"the centre of mass moves", [&] { rb->SetCenterOfMass({0.1f, 0, 0}); }},
        {"the hand turns with the centre off the origin", [&] { handT->SetRotation(engine::Math::Euler({10, 70, 0})); }},
        {"the ball moves in the hand", [&] { ballT->SetLocalPosition({0.2f, 0.5f, 0}); }},
        {"the body is put somewhere", [&] { rb->SetPosition({4, 4, 4}); }},
        {"the ball leaves the hand", [&] { ballT->SetParent(nullptr, true); }},
        {"the old hand moves", [&] { handT->SetPosition({9, 9, 9}); }},
        {"nothing moves again", [] {}},
    };
    // Taken once and kept through the whole list, so the test relies on the body staying the same
    // object through every change, reparenting included.
    const auto& body = *PhysicsAccess::Backend(*rb)->body;
    for (const Change& c : changes) {
        // The first pass applies the change and checks the step right after it. The second steps
        // again with nothing changed, which catches a frame that is right once and then drifts or
        // falls back.
        for (int repeat = 0; repeat < 2; ++repeat) {
            if (repeat == 0) c.apply();
            Steps(1);
            // Bullet places a body's frame at its centre of mass, so that is the offset here, read
            // anew each time because one of the changes moves it.
            EXPECT_TRUE(SameBits(body.getWorldTransform(), FreshFrame(*ballT, rb->centerOfMass())))
                << c.name << (repeat ? ", a step later" : "");
        }
    }
}

// Here the simulation itself writes the transform each step, so a scale set from outside must not
// be lost among the body's own writes.
TEST_F(FrameSyncTest, MovingBodyTakesANewScaleInTheNextStep) {
    Ground(true);
    auto* holder = scene().CreateGameObject("Holder");
    auto* ball = Ball({0, 2, 0}, 0.1f);
    ball->transform()->SetParent(holder->transform(), true);
    auto* rb = ball->GetComponent<engine::Rigidbody>();
    const Change changes[] = {
        {"the ball grows", [&] { ball->transform()->SetLocalScale({2, 2, 2}); }},
        {"its holder shrinks", [&] { holder->transform()->SetLocalScale({0.5f, 0.5f, 0.5f}); }},
        {"its holder grows back", [&] { holder->transform()->SetLocalScale({1, 1, 1}); }},
    };
    for (const Change& c : changes) {
        Steps(3);  // the body moves and writes its transform
        c.apply();
        Steps(1);
        const auto* shape = static_cast<const btSphereShape*>(PhysicsAccess::Backend(*rb)->body->getCollisionShape());
        // The expected radii are 0.2, then 0.1 (2 * 0.5), then 0.2 again. Reading x alone is
        // enough because the scales used are uniform.
        EXPECT_NEAR(shape->getRadius(), 0.1f * ball->transform()->lossyScale().x, 1e-6f) << c.name;
    }
}

TEST_F(FrameSyncTest, StaticCollidersHoldTheFramesOfTheirTransformsEveryStep) {
    Ground(true);
    auto* post = scene().CreateGameObject("Post");
    post->transform()->SetPosition({0, 0, 5});
    engine::GameObject* boxes[] = {Box("A", {1, 0.5f, 0}, {1, 1, 1}, false), Box("B", {-1, 0.5f, 0}, {1, 1, 1}, true),
                                   Box("C", {0, 1, 0}, {0.5f, 2, 0.5f}, false)};
    // Keeps its place in the world but now hangs from the post, so turning the post has to move
    // its frame without its own local values being touched.
    boxes[2]->transform()->SetParent(post->transform(), true);
    Ball({0, 3, 0});  // a body steps among them
    const Change changes[] = {
        {"nothing moves", [] {}},
        {"one box moves", [&] { boxes[0]->transform()->SetPosition({2, 0.5f, 0}); }},
        {"two boxes move", [&] {
             boxes[0]->transform()->SetPosition({3, 0.5f, 0});
             boxes[1]->transform()->SetPosition({-3, 0.5f, 0});
         }},
        {"a box is put where it is", [&] { boxes[1]->transform()->SetPosition(boxes[1]->transform()->position()); }},
        {"a box grows and another moves", [&] {
             // Box frames are checked with a zero offset, so growing this one leaves its expected
             // frame as it was, while the other box needs a new one in the same step.
             boxes[0]->transform()->SetLocalScale({2, 1, 1});
             boxes[2]->transform()->SetPosition({0, 1, 4});
         }},
        {"the parent of a box turns", [&] { post->transform()->SetRotation(engine::Math::Euler({0, 30, 0})); }},
        {"a box turns", [&] { boxes[1]->transform()->SetRotation(engine::Math::Euler({0, 0, 15})); }},
    };
    for (const Change& c : changes) {
        for (int repeat = 0; repeat < 2; ++repeat) {
            if (repeat == 0) c.apply();
            Steps(1);
            // Checks all three boxes after each change, so a box left behind, or one disturbed by
            // another's move, shows up.
            for (engine::GameObject* box : boxes) {
                const auto& backend = *PhysicsAccess::Backend(*box->GetComponent<engine::BoxCollider>());
                // Has to hold before staticObject is followed in the next check, and ends the test
                // if it does not.
                ASSERT_TRUE(backend.staticInWorld) << box->name();
                EXPECT_TRUE(SameBits(backend.staticObject->getWorldTransform(), FreshFrame(*box->transform(), Vector3(0.f))))
                    << c.name << (repeat ? ", a step later: " : ": ") << box->name();
            }
        }
    }
}

}  // namespace
}  // namespace physics_test
