// The ball body: set-up, toss and strike impulses, the flight forces at their thresholds, the
// counted bounce, the toss column, the body's mode after each operation and a real bounce.
#include <cmath>
#include <functional>

#include "BallRigFixture.h"
#include "engine/audio/HeadlessAudio.h"
#include "engine/physics/PhysicsMaterial.h"

namespace ball_test {
namespace {

class BallViewTest : public BallRig {
protected:
    // Turns the forces gathered so far into an acceleration, F / m. It has to be read after
    // FixedUpdate and before a physics step. The engine's own gravity is not in it: the cases
    // below expect no vertical part from level flight without spin.
    Vector3 Acceleration() const { return rb->GetAccumulatedForce() / rb->mass(); }
    static void ExpectNear(const Vector3& a, const Vector3& b, float tol) {
        EXPECT_NEAR(a.x, b.x, tol);
        EXPECT_NEAR(a.y, b.y, tol);
        EXPECT_NEAR(a.z, b.z, tol);
    }
};

TEST_F(BallViewTest, InitSetsUpBodySphereMaterialAndTrail) {
    EXPECT_EQ(view->Controller(), static_cast<IBall*>(controller));
    EXPECT_FLOAT_EQ(rb->mass(), 0.145f);
    EXPECT_FLOAT_EQ(rb->linearDamping(), 0.02f);
    EXPECT_FLOAT_EQ(rb->angularDamping(), 0.1f);
    EXPECT_EQ(rb->centerOfMass(), Vector3(0.f));
    auto* sphere = ball->GetComponent<engine::SphereCollider>();
    EXPECT_FLOAT_EQ(sphere->radius(), 0.037f);
    engine::PhysicsMaterial* m = sphere->material();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->name(), "BallMaterial");
    EXPECT_FLOAT_EQ(m->dynamicFriction(), 0.3f);
    EXPECT_FLOAT_EQ(m->staticFriction(), 0.4f);
    EXPECT_FLOAT_EQ(m->bounciness(), 0.6f);
    EXPECT_EQ(m->frictionCombine(), engine::PhysicsMaterialCombine::Average);
    EXPECT_EQ(m->bounceCombine(), engine::PhysicsMaterialCombine::Average);
    EXPECT_FALSE(trail->emitting());

    // The unset audio source falls back to the ball's own.
    PutInState(BallState::Hovering);
    controller->Hit(nullptr, {1, 0, 0}, 1.f);
    ASSERT_EQ(audio->oneShots().size(), 1u);
    // Clips are compared by address, so this proves that the very clip assigned to the ball was
    // played, not one that merely looks the same.
    EXPECT_EQ(audio->oneShots()[0].clip, &hitClip);
    EXPECT_FLOAT_EQ(audio->oneShots()[0].volumeScale, 1.f);
}

// Adding the view alone brings the body and the sphere with it. Before any set-up the view has no
// controller, and asking for its velocity must still work and give zero.
TEST_F(BallViewTest, BodyAndSphereComeWithTheBallBody) {
    auto* bare = scene().CreateGameObject("Bare");
    auto* v = bare->AddComponent<BallView>();
    EXPECT_NE(bare->GetComponent<engine::Rigidbody>(), nullptr);
    EXPECT_NE(bare->GetComponent<engine::SphereCollider>(), nullptr);
    EXPECT_EQ(v->Controller(), nullptr);
    EXPECT_EQ(v->CurrentVelocity(), Vector3(0.f));
}

TEST_F(BallViewTest, TossIsAnImpulseWithTheDefaults) {
    controller->Toss();
    EXPECT_NEAR(rb->velocity().y, 55.2f, 0.05f);
    // The default toss is an impulse of 8, so the speed is 8 / 0.145 = 55.17 m/s. The looser check
    // above accepts the rounded 55.2; this one pins the formula.
    EXPECT_NEAR(rb->velocity().y, 8.f / 0.145f, 1e-3f);
    EXPECT_TRUE(view->isVerticalToss());
    EXPECT_TRUE(trail->emitting());
    EXPECT_EQ(view->tossStartPosition(), Vector3(0, 1, 0));
}

// Velocity is direction * force / mass, so force 10 along x gives 10 / 0.145 = 68.97. Spin is half
// the force about the horizontal axis across the direction, at most 50: force 10 gives 5, and
// force 150 would give 75 but stops at 50. The direction's length does not enter the spin, so {2,
// 0, 0} at force 1 doubles the velocity yet still spins at 0.5. A vertical direction has no such
// axis and leaves the spin at zero.
TEST_F(BallViewTest, HitImpulseAndSpin) {
    struct Case {
        const char* name;
        Vector3 direction;
        float force;
        Vector3 velocity;
        Vector3 spin;
    } cases[] = {
        {"to the side", {1, 0, 0}, 10.f, {68.97f, 0, 0}, {0, 0, 5}},
        {"to the other side", {-1, 0.5f, 0}, 4.f, {-27.59f, 13.79f, 0}, {0, 0, -2}},
        {"spin capped at 50", {1, 0, 0}, 150.f, {1034.48f, 0, 0}, {0, 0, 50}},
        {"straight up: no spin", {0, 1, 0}, 10.f, {0, 68.97f, 0}, {0, 0, 0}},
        {"the length of the direction scales the hit", {2, 0, 0}, 1.f, {13.79f, 0, 0}, {0, 0, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same ball is struck again for each case without a reset, so the expected values also
        // show that a hit replaces the earlier velocity and spin rather than adding to them.
        view->Hit(c.direction, c.force);
        ExpectNear(rb->velocity(), c.velocity, 0.01f);
        ExpectNear(view->spin(), c.spin, 1e-4f);
        ExpectNear(rb->angularVelocity(), c.spin, 1e-4f);
        EXPECT_EQ(view->bounceCount(), 0);
    }
}

// Drag grows with the square of the speed: 4.905 at 30 m/s becomes 4.905 * (20 / 30)^2 = 2.18 at
// 20 m/s. The Magnus part works out at 0.15 * spin * speed, so 0.15 * 5 * 30 = 22.5. Both
// thresholds are strict: at exactly 0.1 m/s nothing acts and the spin is kept, while a spin of
// exactly 0.1 gives no lift but still loses its 5 percent.
TEST_F(BallViewTest, FreeFlightForcesAtTheirThresholds) {
    struct Case {
        const char* name;
        float hitForce;  // gives spin (0, 0, hitForce / 2) along x
        Vector3 velocity;
        Vector3 acceleration;
        float spinAfter;
        bool steepCurve = false;
    } cases[] = {
        {"drag only at 30 m/s", 0.f, {30, 0, 0}, {-4.905f, 0, 0}, 0.f},
        {"drag and Magnus", 10.f, {30, 0, 0}, {-4.905f, 22.5f, 0}, 5.f * 0.95f},
        {"exactly 0.1 m/s: nothing, no decay", 10.f, {0.1f, 0, 0}, {0, 0, 0}, 5.f},
        {"spin of exactly 0.1: no Magnus, still decays", 0.2f, {30, 0, 0}, {-4.905f, 0, 0}, 0.1f * 0.95f},
        {"gravity curve read at vy / 20", 0.f, {0, -20, 0}, {0, 2.18f - 9.81f, 0}, 0.f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forces pile up until a physics step uses them, and no step runs here, so each case needs
        // a new scene and ball to start from zero.
        engine.NewScene("T");
        Build();
        // This curve runs from 2 at -1 down to 0 at 1. Falling at 20 m/s reads it at -20 / 20 =
        // -1, where the factor 2 adds one extra 9.81 downwards on top of the engine's gravity.
        if (c.steepCurve) Set(*view, "gravityCurve", engine::AnimationCurve::Linear(-1.f, 2.f, 1.f, 0.f));
        view->Hit({1, 0, 0}, c.hitForce);
        // The hit is there for its spin; its velocity is then overwritten so that the case runs at
        // the exact speed it names.
        rb->SetVelocity(c.velocity);
        view->FixedUpdate();
        ExpectNear(Acceleration(), c.acceleration, 0.01f);
        EXPECT_NEAR(view->spin().z, c.spinAfter, 1e-5f);
        // FixedUpdate records the velocity even when no force applies. The bounce relies on this
        // record as the speed before the contact.
        EXPECT_EQ(view->lastVelocity(), c.velocity);
    }
}

TEST_F(BallViewTest, CountedBouncesThenThePhysicsResponse) {
    int firstBounces = 0;
    std::vector<Vector3> velocityWhenFirstHeard;
    // The handler is identified by its receiver and the number 40, as a lambda cannot be compared
    // itself.
    view->AddOnFirstBounce(BallView::FirstBounceHandler::Function(this, 40, [&](Vector3) {
        ++firstBounces;
        velocityWhenFirstHeard.push_back(rb->velocity());
    }));
    struct Contact {
        Vector3 before;
        Vector3 after;
        const char* line;  // nullptr: left to the physics
        float volume;
    } contacts[] = {
        {{10, -10, 0}, {3.6f, 6, 0}, "Rebote #1 - Velocidad: 14.1 -> 7.0", 0.7071f},
        {{10, -10, 0}, {2.16f, 3.6f, 0}, "Rebote #2 - Velocidad: 14.1 -> 4.2", 0.7071f},
        {{30, -20, 0}, {3.888f, 4.32f, 0}, "Rebote #3 - Velocidad: 36.1 -> 5.8", 1.f},
        {{10, -10, 0}, {10, -10, 0}, nullptr, 0.f},
    };
    FlyingAt(contacts[0].before);
    int counted = 0;
    for (const Contact& c : contacts) {
        SCOPED_TRACE(c.line ? c.line : "fourth contact");
        NextContactAt(c.before);
        // Log and sound count are taken afresh for each contact, so the checks below see only what
        // this one contact caused.
        log.Clear();
        const std::size_t sounds = audio->oneShots().size();
        // The contact point moves one metre along x per counted bounce, so an effect played at a
        // stale position would be caught.
        view->OnCollisionEnter(FloorContact({0, 1, 0}, {counted * 1.f, 0, 0}));
        ExpectNear(rb->velocity(), c.after, 1e-3f);
        if (c.line) {
            ++counted;
            EXPECT_EQ(log.Texts(), std::vector<std::string>{c.line});
            ASSERT_EQ(audio->oneShots().size(), sounds + 1);
            EXPECT_EQ(audio->oneShots().back().clip, &bounceClip);
            EXPECT_NEAR(audio->oneShots().back().volumeScale, c.volume, 1e-4f);
            EXPECT_EQ(effect->playCount(), counted);
            EXPECT_EQ(effect->playPositions().back(), Vector3((counted - 1) * 1.f, 0, 0)) << "at the contact point";
        } else {
            EXPECT_TRUE(log.Texts().empty());
            EXPECT_EQ(audio->oneShots().size(), sounds);
        }
        EXPECT_EQ(view->bounceCount(), counted);
    }
    EXPECT_EQ(firstBounces, 1);
    ASSERT_EQ(velocityWhenFirstHeard.size(), 1u);
    EXPECT_EQ(velocityWhenFirstHeard[0], Vector3(10, -10, 0)) << "heard before the velocity changes";

    // A strike starts the count again.
    FlyingAt({0, -5, 0});
    view->OnCollisionEnter(FloorContact());
    EXPECT_EQ(firstBounces, 2);
}

// The speed limit is strict, so exactly 0.5 m/s does not count. The kinematic and held cases start
// from a fast fall and then change the body's mode, which must be enough to silence the contact.
TEST_F(BallViewTest, ContactsThatDoNotCount) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
    } cases[] = {
        {"exactly 0.5 m/s before it", [this] { FlyingAt({0, -0.5f, 0}); }},
        {"0.3 m/s before it", [this] { FlyingAt({0.3f, 0, 0}); }},
        {"kinematic body", [this] {
             FlyingAt({0, -9, 0});
             view->ResetView({0, 1, 0});
         }},
        {"held by a catcher", [this] {
             FlyingAt({0, -9, 0});
             view->AttachTo(scene().CreateGameObject("Hand")->transform());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.NewScene("T");
        Build();
        c.prepare();
        // The velocity is read after the preparation, since a reset or an attach may change it;
        // only the contact itself must leave it alone.
        const Vector3 before = rb->velocity();
        const std::size_t sounds = audio->oneShots().size();
        // The preparation can leave entries of its own in the journal and the log, so both are
        // emptied just before the contact.
        journal.clear();
        log.Clear();
        view->OnCollisionEnter(FloorContact());
        EXPECT_EQ(rb->velocity(), before);
        EXPECT_EQ(view->bounceCount(), 0);
        EXPECT_TRUE(journal.empty()) << "no first bounce";
        EXPECT_TRUE(log.Texts().empty());
        EXPECT_EQ(audio->oneShots().size(), sounds);
        EXPECT_EQ(effect->playCount(), 0);
    }
}

TEST_F(BallViewTest, BounceKeepsSpinAtSevenTenths) {
    view->Hit({1, 0, 0}, 10.f);  // spin (0, 0, 5)
    NextContactAt({10, -10, 0});
    // The spin is read here instead of assuming 5, because flight decays it by 5 percent per fixed
    // update and the 0.7 must apply to what is left.
    const float spinBefore = view->spin().z;
    view->OnCollisionEnter(FloorContact());
    EXPECT_NEAR(view->spin().z, spinBefore * 0.7f, 1e-5f);
    EXPECT_NEAR(rb->angularVelocity().z, spinBefore * 0.7f, 1e-5f);
}

// The pull is minus the offset times the strength of 50: 0.2 m off gives -10 N, 0.011 m gives
// -0.55 N, and exactly 0.01 m still gives none. With the constraint off the ball keeps its speed
// of (3, 5, 2) and still gathers no horizontal force, so free-flight drag stays out of a toss.
TEST_F(BallViewTest, TossColumnPullStartsPastOneCentimetre) {
    struct Case {
        const char* name;
        bool constrain;
        float offset;
        float pull;  // x force in newtons
    } cases[] = {
        {"on the column", true, 0.f, 0.f},
        {"exactly 0.01 m off", true, 0.01f, 0.f},
        {"0.011 m off", true, 0.011f, -0.011f * 50.f},
        {"0.2 m off", true, 0.2f, -0.2f * 50.f},
        {"constraint off", false, 0.2f, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.NewScene("T");
        // The ball is built at x = 0 and z = 0, and the toss takes its column from there. It is
        // moved aside only afterwards, or the column would move with it.
        Build(true, {0, 1, 0});
        view->Toss(8.f, c.constrain, 50.f);
        view->transform()->SetPosition({c.offset, 1.5f, 0});
        rb->SetVelocity({3, 5, 2});
        view->FixedUpdate();
        EXPECT_NEAR(rb->GetAccumulatedForce().x, c.pull, 1e-4f);
        EXPECT_EQ(rb->GetAccumulatedForce().z, 0.f);
        EXPECT_EQ(rb->velocity(), c.constrain ? Vector3(0, 5, 0) : Vector3(3, 5, 2)) << "horizontal speed dropped";
    }
}

TEST_F(BallViewTest, DescendingOrApexFromATenthOfAMetrePerSecond) {
    // A hit without direction or force takes the view into flight with no speed of its own, so
    // only the velocities set below decide the answer. The limit is inclusive: 0.1 counts as the
    // apex, 0.1001 does not.
    view->Hit({0, 0, 0}, 0.f);
    const std::pair<float, bool> cases[] = {{0.1f, true}, {0.1001f, false}, {-3.f, true}, {5.f, false}};
    for (auto [vy, expected] : cases) {
        rb->SetVelocity({0, vy, 0});
        EXPECT_EQ(view->IsDescendingOrApex(), expected) << vy;
    }
}

TEST_F(BallViewTest, BodyModeAfterEachOperation) {
    auto* hand = scene().CreateGameObject("Hand");
    hand->transform()->SetPosition({4, 2, 1});
    hand->transform()->SetEulerAngles({0, 90, 0});
    struct Step {
        const char* what;
        std::function<void()> act;
        bool kinematic, gravity, trailOn;
        engine::Transform* parent;
    };
    // The steps share one ball and must stay in this order, since each begins in the state the
    // last one left. The gravity column depends on it: the resets expect gravity on only because
    // the operation before them had left it on.
    const std::vector<Step> steps = {
        {"reset: parked, passive", [&] { controller->ResetBall({0, 1, 0}); }, true, true, false, nullptr},
        {"toss: dynamic with gravity", [&] { controller->Toss(); }, false, true, true, nullptr},
        {"hover: gravity off, still", [&] { PutInState(BallState::Tossed), controller->StopAndHover(); }, false, false, false,
         nullptr},
        {"hit: dynamic with gravity", [&] { controller->Hit(nullptr, {1, 1, 0}, 3.f); }, false, true, true, nullptr},
        {"catch: kinematic child of the hand", [&] { controller->Catch(nullptr, hand->transform()); }, true, true, false,
         hand->transform()},
        {"throw: dynamic, off the hand", [&] { controller->Throw({0, 3, 4}, 10.f); }, false, true, false, nullptr},
        {"reset again", [&] { controller->ResetBall({0, 1, 0}); }, true, true, false, nullptr},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(rb->isKinematic(), s.kinematic);
        EXPECT_EQ(rb->useGravity(), s.gravity);
        EXPECT_EQ(trail->emitting(), s.trailOn);
        EXPECT_EQ(ball->transform()->parent(), s.parent);
        // Physics runs between the operations, so the next one meets a body that has really moved,
        // fallen or been carried.
        Steps(2);
    }

    // The catch's placement and the throw's velocity.
    controller->Catch(nullptr, hand->transform());
    ExpectNear(ball->transform()->position(), Vector3(4, 2, 1), 1e-5f);
    // The hand is turned by 90 degrees, yet the caught ball has the identity rotation in the
    // world: it takes the hand's place but not its turn.
    EXPECT_NEAR(glm::dot(ball->transform()->rotation(), engine::Quaternion(1, 0, 0, 0)), 1.f, 1e-6f);
    EXPECT_EQ(view->bounceCount(), 0);
    EXPECT_EQ(view->spin(), Vector3(0.f));
    Steps(3);
    hand->transform()->SetPosition({5, 2, 1});
    Steps(1);
    ExpectNear(rb->position(), Vector3(5, 2, 1), 1e-5f);  // follows the hand
    controller->Throw({0, 3, 4}, 10.f);
    // A throw normalises its direction and sets the speed directly, regardless of mass: {0, 3, 4}
    // has length 5, so at speed 10 it gives (0, 6, 8).
    ExpectNear(rb->velocity(), Vector3(0, 6, 8), 1e-5f);
    ExpectNear(ball->transform()->position(), Vector3(5, 2, 1), 1e-5f);  // leaves the hand where it is

    // A reset leaves the gravity flag alone: after a hover it stays off.
    PutInState(BallState::Tossed);
    view->StopAndHover();
    controller->ResetBall({0, 1, 0});
    EXPECT_FALSE(rb->useGravity());
    EXPECT_EQ(ball->transform()->position(), Vector3(0, 1, 0));
}

// While held, the ball's world scale is its own 1.5 times the hand's, so 3 in the big hand and
// 0.75 in the small one. Leaving a hand must bring back 1.5 exactly. The direct change from the
// small to the big hand checks that the scales do not multiply up along the way.
TEST_F(BallViewTest, CaughtBallKeepsItsOwnScaleThroughScaledHands) {
    auto* hand = scene().CreateGameObject("BigHand");
    hand->transform()->SetLocalScale({2, 2, 2});
    auto* small = scene().CreateGameObject("SmallHand");
    small->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
    ball->transform()->SetLocalScale({1.5f, 1.5f, 1.5f});
    struct Step {
        const char* what;
        std::function<void()> act;
        Vector3 worldScale;
    };
    const std::vector<Step> steps = {
        {"held in a big hand", [&] { controller->Catch(nullptr, hand->transform()); }, Vector3(3.f)},
        {"thrown", [&] { controller->Throw({1, 0, 0}, 5.f); }, Vector3(1.5f)},
        {"held in a small hand", [&] { controller->Catch(nullptr, small->transform()); }, Vector3(0.75f)},
        {"caught again by the big one", [&] { controller->Catch(nullptr, hand->transform()); }, Vector3(3.f)},
        {"reset", [&] { controller->ResetBall({0, 1, 0}); }, Vector3(1.5f)},
        {"caught and thrown once more", [&] { controller->Catch(nullptr, hand->transform()), controller->Throw({0, 1, 0}, 3.f); },
         Vector3(1.5f)},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        ExpectNear(ball->transform()->lossyScale(), s.worldScale, 1e-5f);
        Steps(1);
    }
    // The local scale is compared exactly, so repeated catches and throws may not leave even a
    // rounding drift behind.
    EXPECT_EQ(ball->transform()->localScale(), Vector3(1.5f));
}

TEST_F(BallViewTest, RealBounceOnTheGroundFollowsTheRule) {
    controller->ResetBall({0, 3, 0});
    PutInState(BallState::Hovering);
    controller->Hit(nullptr, {0.2f, -1.f, 0}, 1.f);  // about 7 m/s down and a little to the side
    Vector3 before(0.f), after(0.f);
    bool bounced = false;
    // Advancing one step at a time matters: both velocities have to be read on the very step of
    // the bounce, because the next fixed update overwrites the recorded one and gravity changes
    // the other.
    for (int i = 0; i < 100 && !bounced; ++i) {
        Steps(1);
        if (view->bounceCount() == 1) {
            bounced = true;
            before = view->lastVelocity();
            after = rb->velocity();
        }
    }
    ASSERT_TRUE(bounced);
    // This is the first-bounce rule, with no extra loss yet: vertical speed times 0.6 and
    // reversed, horizontal speed times 0.36.
    const Vector3 expected(before.x * 0.6f * 0.6f, -before.y * 0.6f, before.z * 0.6f * 0.6f);
    ExpectNear(after, expected, 1e-3f);
    EXPECT_EQ(log.Count("Rebote #1 - Velocidad: "), 1u);
    EXPECT_TRUE(controller->HasBounced());
    EXPECT_GT(ball->transform()->position().y, 0.f);

    // It goes on bouncing and comes to rest on the ground.
    Steps(400);
    EXPECT_GE(view->bounceCount(), 2);
    // Counting ends at three; contacts after that belong to the physics engine and leave the count
    // as it is.
    EXPECT_LE(view->bounceCount(), 3);
    // At rest the centre sits one sphere radius, 0.037 m, above the ground at y = 0.
    EXPECT_NEAR(ball->transform()->position().y, 0.037f, 0.005f);
}

}  // namespace
}  // namespace ball_test
