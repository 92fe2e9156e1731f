/*
 * Tests transforms in a hierarchy, math helpers, number formatting, logging, random ranges, curves
 * and gradients. Many of the transform tests run a table of writes over a small hierarchy and
 * compare what the transforms report with values worked out afresh from the local ones, often with
 * memcmp so that even the last bit and the sign of a zero count. The objects usually live on from
 * row to row, so a row starts from the poses the earlier ones left and the order matters. The
 * other tests need no scene, but they share the global log sinks and the random generator's state.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include <limits>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Gradient.h"
#include "engine/core/Transform.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Vector3;
namespace M = engine::Math;

// Compares component by component with an absolute tolerance, which suits coordinates of ordinary
// size. Where exact bits matter, the tests use memcmp instead.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public testing_support::EngineTest {};

TEST_F(TransformTest, WorldAndLocalPoseThroughAParent) {
    auto* p = scene().CreateGameObject("P")->transform();
    auto* c = scene().CreateGameObject("C", p)->transform();
    p->SetPosition({10, 0, 0});
    p->SetRotation(M::Euler({0, 90, 0}));
    p->SetLocalScale({2, 2, 2});
    c->SetLocalPosition({0, 0, 1});
    ExpectNear(c->position(), {12, 0, 0});  // forward of a 90 degree yaw is +x, scaled by 2
    // The offset from the parent is (0, 4, 0); a yaw leaves y alone and the parent's scale of 2
    // halves it, hence a local (0, 2, 0).
    c->SetPosition({10, 4, 0});
    ExpectNear(c->localPosition(), {0, 2, 0});
    ExpectNear(c->lossyScale(), {2, 2, 2});
}

// World reads are remembered until a pose write here or above: every kind of write, read back
// at once, agrees with the matrix chain.
TEST_F(TransformTest, WorldReadsFollowEveryWriteAbove) {
    // The chain is grand > parent > child > leaf, with other as a separate root to re-parent to.
    // The leaf is never written in the table, so it shows whether changes reach a transform that
    // was not touched itself.
    auto* grand = scene().CreateGameObject("G")->transform();
    auto* parent = scene().CreateGameObject("P", grand)->transform();
    auto* other = scene().CreateGameObject("O")->transform();
    auto* child = scene().CreateGameObject("C", parent)->transform();
    auto* leaf = scene().CreateGameObject("L", child)->transform();
    child->SetLocalPosition({1, 2, 3});
    child->SetLocalRotation(M::Euler({10, 20, 30}));
    leaf->SetLocalPosition({0, 0, 2});
    // other gets a pose of its own, so moving the child under it with its locals kept really
    // changes the child's world pose.
    other->SetPosition({-5, 1, 0});
    other->SetRotation(M::Euler({0, 45, 0}));
    using Write = std::function<void()>;
    // Rows add up: "child to the root", for instance, starts from the locals that the re-parenting
    // under grand worked out. Inserting or reordering rows changes the poses that later rows are
    // tried on.
    const std::pair<const char*, Write> writes[] = {
        {"grandparent moves", [&] { grand->SetPosition({4, 0, -2}); }},
        {"grandparent turns", [&] { grand->SetRotation(M::Euler({0, 90, 0})); }},
        {"parent scales", [&] { parent->SetLocalScale({2, 2, 2}); }},
        {"parent moves locally", [&] { parent->SetLocalPosition({0, 3, 0}); }},
        {"parent turns locally", [&] { parent->SetLocalRotation(M::Euler({30, 0, 0})); }},
        {"child moves in world", [&] { child->SetPosition({7, 7, 7}); }},
        {"child turns in world", [&] { child->SetRotation(M::Euler({0, 0, 60})); }},
        {"child turns locally", [&] { child->SetLocalRotation(M::Euler({5, 0, 15})); }},
        {"child scales", [&] { child->SetLocalScale({1, 3, 1}); }},
        {"child re-parented keeping locals", [&] { child->SetParent(other, false); }},
        {"child re-parented keeping world", [&] { child->SetParent(grand, true); }},
        {"child to the root", [&] { child->SetParent(nullptr, false); }},
        {"child back under the parent", [&] { child->SetParent(parent, false); }},
    };
    for (const auto& [name, write] : writes) {
        // These reads make both transforms remember their world values first. Without them a write
        // that failed to drop a remembered value could go unnoticed.
        SCOPED_TRACE(name);
        (void)child->position(), (void)child->rotation(), (void)leaf->position(), (void)leaf->rotation();
        write();
        // The matrix is the reference: column 3 holds the position, columns 2 and 1 the forward
        // and up axes with scale still in them, hence the normalizing. This only works without
        // shear. Here the one uneven scale sits on the child, and the leaf below it has no turn of
        // its own.
        for (engine::Transform* t : {child, leaf}) {
            const engine::Matrix4x4 m = t->localToWorldMatrix();
            ExpectNear(t->position(), Vector3(m[3]));
            ExpectNear(t->forward(), glm::normalize(Vector3(m[2])));
            ExpectNear(t->up(), glm::normalize(Vector3(m[1])));
        }
    }
}

// World values kept through writes that cannot change them (a move leaves every world rotation,
// the value already there leaves all) must read bitwise as the chain of local values gives them,
// whatever was read or written before.
engine::Quaternion FreshRotation(const engine::Transform* t) {
    // Recurses to the root and multiplies downwards, so a leaf gets (root * mid) * leaf. The
    // grouping matters: float products grouped differently can differ in the last bit, and the
    // test compares bits.
    return t->parent() ? FreshRotation(t->parent()) * t->localRotation() : t->localRotation();
}
Vector3 FreshPosition(const engine::Transform* t) {
    // Works out only the last level here and leaves the levels above to the parent's
    // TransformPoint. A root has no parent, so its local position already is its world position.
    return t->parent() ? t->parent()->TransformPoint(t->localPosition()) : t->localPosition();
}

TEST_F(TransformTest, KeptWorldValuesReadAsTheLocalChainGivesThem) {
    auto* root = scene().CreateGameObject("R")->transform();
    auto* mid = scene().CreateGameObject("M", root)->transform();
    auto* leaf = scene().CreateGameObject("L", mid)->transform();
    auto* branch = scene().CreateGameObject("B", mid)->transform();
    auto* tip = scene().CreateGameObject("T", branch)->transform();
    root->SetPosition({1, 2, 3});
    root->SetRotation(M::Euler({0, 30, 0}));
    leaf->SetLocalPosition({0, 0.5f, 1});
    branch->SetLocalPosition({-1, 0, 0});
    tip->SetLocalPosition({0, 1, 0});
    // A figure under a plain root, its hand hanging off it.
    auto* plain = scene().CreateGameObject("P")->transform();
    auto* figure = scene().CreateGameObject("F", plain)->transform();
    auto* hand = scene().CreateGameObject("H", figure)->transform();
    hand->SetLocalPosition({0.3f, 1, 0.2f});
    // Parents come before their children. Both trees are checked after each write, so a write in
    // one that disturbed the other would show too.
    engine::Transform* const all[] = {root, mid, leaf, branch, tip, plain, figure, hand};
    using Write = std::function<void(int)>;
    // Each write takes the step number and cycles through a few values: "root moves" at step 7
    // sets x to 7 % 5 = 2. The small cycles make a write repeat the value already there now and
    // then, beside the rows that always do so.
    const std::pair<const char*, Write> writes[] = {
        {"root moves", [&](int i) { root->SetPosition({float(i % 5), 1, -2}); }},
        {"root turns", [&](int i) { root->SetRotation(M::Euler({0, 10.f * float(i % 4), 5})); }},
        {"root scales", [&](int i) { root->SetLocalScale({1, i % 2 ? 2.f : 1.f, 1}); }},
        {"middle moves in world", [&](int i) { mid->SetPosition({2, float(i % 3), 0}); }},
        {"middle moves locally", [&](int i) { mid->SetLocalPosition({0, 0, float(i % 2)}); }},
        {"middle moves to where it is", [&](int) { mid->SetLocalPosition(mid->localPosition()); }},
        {"middle moves in world to where it is", [&](int) { mid->SetPosition(mid->position()); }},
        {"middle turns in world", [&](int i) { mid->SetRotation(M::Euler({15.f * float(i % 3), 0, 0})); }},
        {"middle turns to where it faces", [&](int) { mid->SetRotation(mid->rotation()); }},
        {"middle turns locally", [&](int i) { mid->SetLocalRotation(M::Euler({0, 0, 20.f * float(i % 2)})); }},
        {"middle turns locally to where it faces", [&](int) { mid->SetLocalRotation(mid->localRotation()); }},
        {"branch turns", [&](int i) { branch->SetRotation(M::Euler({0, 45.f * float(i % 3), 0})); }},
        {"branch scales", [&](int i) { branch->SetLocalScale({i % 3 ? 1.f : 0.5f, 1, 1}); }},
        {"tip moves in world", [&](int i) { tip->SetPosition({float(i % 2), 0, 3}); }},
        {"figure moves", [&](int i) { figure->SetPosition({float(i % 3), 0, 1}); }},
        {"figure turns", [&](int i) { figure->SetRotation(M::Euler({0, 30.f * float(i % 3), 0})); }},
    };
    const int count = static_cast<int>(std::size(writes));
    // A fixed seed gives the same sequence of writes and reads on each run, so the step number in
    // a failure message can be reproduced.
    unsigned state = 12345u;
    // Unsigned overflow wraps, which this generator needs. The low 8 bits are dropped because they
    // repeat quickly: with an odd factor and an odd increment the lowest bit just alternates, and
    // the % 2 below would follow a fixed pattern.
    auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 8; };
    for (int i = 0; i < 600; ++i) {
        const auto& [name, write] = writes[next() % static_cast<unsigned>(count)];
        SCOPED_TRACE(fmt::format("write {}: {}", i, name));
        // Leave some world values kept and some dropped before the write.
        for (engine::Transform* t : all) {
            // Two separate draws, so a transform can enter the write with both values read, either
            // one alone, or neither.
            if (next() % 2) (void)t->position();
            if (next() % 2) (void)t->rotation();
        }
        write(i);
        for (engine::Transform* t : all) {
            SCOPED_TRACE(t->gameObject()->name());
            // The transform's own value is read before the reference is worked out, so nothing the
            // reference path computes can stand in for it.
            const Vector3 p = t->position(), wantP = FreshPosition(t);
            const engine::Quaternion r = t->rotation(), wantR = FreshRotation(t);
            // memcmp tells 0 from -0, which == would call equal. ASSERT ends the test at the first
            // difference, since the later steps build on this state.
            ASSERT_EQ(std::memcmp(&p, &wantP, sizeof p), 0) << engine::ToString(p) << " vs " << engine::ToString(wantP);
            ASSERT_EQ(std::memcmp(&r, &wantR, sizeof r), 0);
        }
    }
}

// Followers (path agents, bodies) skip work while a version stays; a missed bump would leave them
// on a stale pose, a spurious one only costs time.
TEST_F(TransformTest, VersionsBumpForEveryWriteThatCanMoveThePose) {
    auto* parent = scene().CreateGameObject("P")->transform();
    auto* child = scene().CreateGameObject("C", parent)->transform();
    auto* leaf = scene().CreateGameObject("L", child)->transform();
    auto* other = scene().CreateGameObject("O")->transform();
    // The offset gives the leaf a lever: with it at the child's origin, a turn or scale of the
    // child would not move it at all.
    leaf->SetLocalPosition({0, 0, 1});
    struct Case {
        const char* name;
        std::function<void()> write;
        bool childMoves;  // the child's own world position may change
    };
    // A transform turns and scales about its own origin, so the child's own turns and scale are
    // the rows with childMoves false. The last row is true although the world position is meant to
    // stay: changing the parent still has to bump the version.
    const Case cases[] = {
        {"child moves", [&] { child->SetPosition({1, 2, 3}); }, true},
        {"child moves locally", [&] { child->SetLocalPosition({0, 1, 0}); }, true},
        {"child turns", [&] { child->SetRotation(M::Euler({0, 30, 0})); }, false},
        {"child turns locally", [&] { child->SetLocalRotation(M::Euler({0, 60, 0})); }, false},
        {"child scales", [&] { child->SetLocalScale({2, 2, 2}); }, false},
        {"parent moves", [&] { parent->SetPosition({5, 0, 0}); }, true},
        {"parent turns", [&] { parent->SetRotation(M::Euler({0, 90, 0})); }, true},
        {"parent scales", [&] { parent->SetLocalScale({3, 3, 3}); }, true},
        {"child re-parented", [&] { child->SetParent(other, false); }, true},
        {"child to the root keeping world", [&] { child->SetParent(nullptr, true); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Versions are only compared for being different, before and after; nothing here depends
        // on how far or in which direction they move.
        const auto pose = child->poseVersion(), position = child->positionVersion();
        const auto leafPose = leaf->poseVersion(), leafPosition = leaf->positionVersion();
        const Vector3 before = child->position();
        c.write();
        EXPECT_NE(child->poseVersion(), pose);
        // Comparing two booleans checks both ways: a missing bump fails where the child moves, and
        // a needless bump of the position version fails where it only turns or scales.
        EXPECT_EQ(child->positionVersion() != position, c.childMoves);
        if (!c.childMoves) {
            // Exact equality, not a tolerance: with the position version unchanged, a follower
            // that skips its work must not miss even a small change.
            EXPECT_EQ(child->position(), before);
        }
        // Whatever the child does moves what hangs below it.
        EXPECT_NE(leaf->poseVersion(), leafPose);
        EXPECT_NE(leaf->positionVersion(), leafPosition);
    }
}

// A world rotation set again under a parent is not worked out again when nothing changed; it must
// come out bitwise as a fresh write would, whatever moved in between.
TEST_F(TransformTest, RepeatedWorldRotationsMatchAFreshWrite) {
    auto* parent = scene().CreateGameObject("P")->transform();
    auto* child = scene().CreateGameObject("C", parent)->transform();
    auto* leaf = scene().CreateGameObject("L", child)->transform();
    leaf->SetLocalPosition({0, 0, 1});
    parent->SetRotation(M::Euler({0, 35, 10}));
    // q is the rotation written repeatedly; r differs from it and is used to put another write in
    // between the two writes of q.
    const engine::Quaternion q = M::Euler({20, -70, 5});
    const engine::Quaternion r = M::Euler({-10, 15, 40});
    using Step = std::function<void()>;
    // Each row is something that may happen between two equal writes. The turn, the re-parenting
    // and the child's local turn change what local rotation q calls for or what is stored, so the
    // second write must not be skipped there.
    const std::pair<const char*, Step> between[] = {
        {"nothing", [] {}},
        {"the parent turns", [&] { parent->SetRotation(M::Euler({0, 80, 0})); }},
        {"the parent moves", [&] { parent->SetPosition({3, 0, 1}); }},
        {"the child turns locally", [&] { child->SetLocalRotation(M::Euler({0, 0, 90})); }},
        {"another rotation is set", [&] { child->SetRotation(r); }},
        {"the child is re-parented", [&] { child->SetParent(scene().CreateGameObject("Q")->transform(), true); }},
    };
    for (const auto& [name, step] : between) {
        SCOPED_TRACE(name);
        // The first write of q. The reads after it leave world values remembered on the child and
        // on the leaf before the step runs.
        child->SetRotation(q);
        (void)child->rotation(), (void)leaf->position();
        step();
        child->SetRotation(q);
        // A new sibling under the child's present parent, asked for after the step because the
        // last row changes the parent. It has no earlier write to reuse, so its result is the
        // reference.
        auto* fresh = scene().CreateGameObject("F", child->parent())->transform();
        fresh->SetRotation(q);
        // Both have the same parent, so equal world rotations must have become equal local ones,
        // bit for bit.
        const engine::Quaternion a = child->localRotation(), b = fresh->localRotation();
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
        // q and -q are the same rotation, so the dot product may come out near 1 or near -1; the
        // absolute value accepts both.
        EXPECT_NEAR(std::fabs(glm::dot(child->rotation(), q)), 1.f, 1e-5f);
        // Checks the level below as well: the leaf's position must follow the child's final
        // rotation, not the one set by the step.
        const engine::Matrix4x4 m = leaf->localToWorldMatrix();
        ExpectNear(leaf->position(), Vector3(m[3]));
    }
}

// World positions written under a parent: what the parent keeps for that (the inverse of its
// turn) must follow its every change, bitwise as under a parent that never had a child moved.
TEST_F(TransformTest, WorldPositionsSetUnderAChangingParentMatchAFreshParent) {
    auto* parent = scene().CreateGameObject("P")->transform();
    auto* child = scene().CreateGameObject("C", parent)->transform();
    parent->SetPosition({2, 0, -1});
    using Step = std::function<void(engine::Transform*)>;
    // The changes pile up on one parent: the scale row works on a turned parent, and the flat one
    // stays flat until the last row restores it.
    const std::pair<const char*, Step> changes[] = {
        {"nothing", [](engine::Transform*) {}},
        {"the parent turns", [](engine::Transform* t) { t->SetRotation(M::Euler({0, 35, 10})); }},
        {"the parent turns locally", [](engine::Transform* t) { t->SetLocalRotation(M::Euler({-20, 0, 5})); }},
        {"the parent scales", [](engine::Transform* t) { t->SetLocalScale({2, 0.5f, 3}); }},
        {"the parent flattens", [](engine::Transform* t) { t->SetLocalScale({1, 0, 1}); }},
        {"the parent scales back to one", [](engine::Transform* t) { t->SetLocalScale({1, 1, 1}); }},
    };
    const Vector3 first(3, 1, 4), second(-1.5f, 0.25f, 7);
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // This first write under the parent makes it work out what it keeps for its children; the
        // change then has to make that out of date before the second write uses it.
        child->SetPosition(first);
        change(parent);
        child->SetPosition(second);
        auto* freshParent = scene().CreateGameObject("F")->transform();
        // Both parents are roots, so copying the three local values copies the whole world pose.
        // The copy has had no child moved under it, so it has nothing kept from an earlier pose.
        freshParent->SetLocalPosition(parent->localPosition());
        freshParent->SetLocalRotation(parent->localRotation());
        freshParent->SetLocalScale(parent->localScale());
        const engine::Quaternion a = freshParent->localRotation(), b = parent->localRotation();
        // A precondition of the comparison: if setting the rotation altered even one bit, the two
        // parents would differ and the results below would prove nothing.
        ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0);
        auto* fresh = scene().CreateGameObject("FC", freshParent)->transform();
        fresh->SetPosition(second);
        const Vector3 got = child->localPosition(), want = fresh->localPosition();
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << engine::ToString(got) << " vs " << engine::ToString(want);
        // A y scale of 0 squeezes all children onto one plane, so the wanted world height cannot
        // be reached and there is no world position to compare. The local height must then be 0,
        // not the outcome of a division by zero.
        if (parent->localScale().y == 0.f)
            EXPECT_EQ(got.y, 0.f) << "no height under a flat parent";
        else
            ExpectNear(child->position(), second);
    }
}

// Under a root at the origin, unturned and unscaled, a world position written comes out, local
// and world, bitwise as the level-by-level arithmetic gives it: zeros of either sign, tiny, huge
// and endless values, and parents that are plain only to the eye.
TEST_F(TransformTest, WorldPositionsUnderAPlainRootMatchTheArithmetic) {
    // The extremes of float: negative zero equals 0 under == but has other bits, tiny is the
    // smallest positive value, and huge is close enough to the largest (about 3.4e38) for a
    // doubling to overflow.
    const float nz = -0.f, tiny = std::numeric_limits<float>::denorm_min(), huge = 3e38f;
    const Vector3 points[] = {{1.5f, 0.25f, -7.f}, {0.f, 0.f, 0.f}, {nz, 0.f, 2.f},   {3.f, nz, nz},
                              {nz, nz, nz},        {tiny, -tiny, 0.f}, {huge, -huge, 1e-30f}, {-2.f, 0.f, nz},
                              {std::numeric_limits<float>::infinity(), 1.f, 1.f}};
    using Root = std::function<void(engine::Transform*)>;
    // Some rows are equal to a plain root under == yet differ in bits, and 1.0000001f is the next
    // float above 1. In the last row the parent's own locals are plain but its world pose is not,
    // so looking at the locals alone would not be enough.
    const std::pair<const char*, Root> roots[] = {
        {"plain root", [](engine::Transform*) {}},
        {"root at a negative-zero origin", [nz](engine::Transform* r) { r->SetLocalPosition({nz, 0.f, 0.f}); }},
        {"root moved", [](engine::Transform* r) { r->SetLocalPosition({2.f, 0.f, -1.f}); }},
        {"root turned by a negative-zero quaternion", [nz](engine::Transform* r) { r->SetLocalRotation({1.f, nz, 0.f, 0.f}); }},
        {"root turned a little", [](engine::Transform* r) { r->SetLocalRotation(M::Euler({0, 1e-3f, 0})); }},
        {"root scaled by one and a bit", [](engine::Transform* r) { r->SetLocalScale({1.f, 1.0000001f, 1.f}); }},
        {"plain parent under a moved one", [this](engine::Transform* r) {
             auto* g = scene().CreateGameObject("G")->transform();
             g->SetPosition({5.f, 0.f, 1.f});
             r->SetParent(g, false);
         }},
    };
    for (const auto& [name, shape] : roots) {
        SCOPED_TRACE(name);
        // A new root for each row, so unlike in the other tables no shape carries over into the
        // next one.
        auto* root = scene().CreateGameObject("R")->transform();
        shape(root);
        auto* child = scene().CreateGameObject("C", root)->transform();
        for (const Vector3& p : points) {
            SCOPED_TRACE(engine::ToString(p));
            child->SetPosition(p);
            // The level-by-level arithmetic itself.
            const Vector3 local = root->InverseTransformPoint(p), world = root->TransformPoint(local);
            const Vector3 gotLocal = child->localPosition(), gotWorld = child->position();
            // Comparing bits also works if the infinite point turns into NaN on the way, which ==
            // would never find equal to itself.
            EXPECT_EQ(std::memcmp(&gotLocal, &local, sizeof local), 0) << engine::ToString(gotLocal);
            EXPECT_EQ(std::memcmp(&gotWorld, &world, sizeof world), 0) << engine::ToString(gotWorld);
        }
    }
}

TEST_F(TransformTest, SetParentKeepsWorldPoseOrLocalValues) {
    auto* p = scene().CreateGameObject("P")->transform();
    p->SetPosition({5, 0, 0});
    p->SetLocalScale({2, 2, 2});
    auto* a = scene().CreateGameObject("A")->transform();
    a->SetPosition({1, 1, 1});
    // Keeping the world pose rewrites the locals: under a parent scaled by 2, a world scale of 1
    // needs a local scale of 0.5.
    a->SetParent(p, true);
    ExpectNear(a->position(), {1, 1, 1});
    ExpectNear(a->localScale(), {0.5f, 0.5f, 0.5f});
    auto* b = scene().CreateGameObject("B")->transform();
    b->SetPosition({1, 1, 1});
    b->SetParent(p, false);
    ExpectNear(b->localPosition(), {1, 1, 1});
    // With the locals kept, the parent's pose applies on top: 5 + 2 * 1 = 7 in x, and 2 * 1 = 2 in
    // y and z.
    ExpectNear(b->position(), {7, 2, 2});
    b->SetParent(nullptr, true);
    ExpectNear(b->position(), {7, 2, 2});
    EXPECT_EQ(p->Find("A"), a);
    // B went back to the root two steps earlier, so the search under p no longer finds it.
    EXPECT_EQ(p->Find("B"), nullptr);
}

TEST_F(TransformTest, LookAtItsOwnPositionKeepsTheRotation) {
    auto* t = scene().CreateGameObject("T")->transform();
    t->SetRotation(M::Euler({0, 45, 0}));
    const auto before = t->rotation();
    // The direction to its own position has zero length and cannot be normalized. The rotation
    // must stay exactly as it was, hence the plain equality below.
    t->LookAt(t->position());
    EXPECT_FALSE(std::isnan(t->rotation().w));
    EXPECT_EQ(t->rotation(), before);
    t->LookAt(t->position() + Vector3(0, 5, 0));  // straight up: up hint parallel, still a rotation
    EXPECT_FALSE(std::isnan(t->rotation().x));
    ExpectNear(t->forward(), {0, 1, 0});
    t->LookAt(Vector3(0, 0, 10));
    ExpectNear(t->forward(), {0, 0, 1});
}

TEST(MathTest, NormalizeGivesZeroAtOrBelowTheThreshold) {
    // The threshold itself still gives zero: 0.00001 becomes the zero vector and 0.000011 a unit
    // vector. The last case has length 5, so (3, 4, 0) becomes (0.6, 0.8, 0).
    struct Case {
        Vector3 v;
        Vector3 expected;
    } cases[] = {
        {{0.00001f, 0, 0}, {0, 0, 0}},
        {{0.000011f, 0, 0}, {1, 0, 0}},
        {{0, 0, 0}, {0, 0, 0}},
        {{3, 4, 0}, {0.6f, 0.8f, 0}},
    };
    for (const auto& c : cases) ExpectNear(M::Normalized(c.v), c.expected);
    EXPECT_EQ(M::Normalized(engine::Vector2(0.00001f, 0)), engine::Vector2(0, 0));
    // With no direction to look along, the third argument comes back unchanged as the fallback.
    EXPECT_EQ(M::LookRotation({0, 0, 0}, M::Up, M::Euler({0, 30, 0})), M::Euler({0, 30, 0}));
}

TEST(MathTest, ApproximatelyIsRelativeWithATinyFloorAtZero) {
    EXPECT_TRUE(M::Approximately(0.f, 0.f));
    EXPECT_FALSE(M::Approximately(0.f, 1e-30f)) << "near zero only exactly 0 counts";
    // Floats near 1000 lie about 0.00006 apart, so these two are only a couple of steps from each
    // other. The pair below differs by a ten-thousandth of its size, far more in relative terms.
    EXPECT_TRUE(M::Approximately(1000.f, 1000.0001f));
    EXPECT_FALSE(M::Approximately(1.f, 1.0001f));
}

TEST(MathTest, EulerRoundTripsAndColoursCompareApproximately) {
    const Vector3 e{10, 20, 30};
    // The tolerance is in degrees and wider than the default, because the angles pass through a
    // quaternion and back.
    ExpectNear(M::EulerAngles(M::Euler(e)), e, 1e-3f);
    EXPECT_EQ(engine::Color(1, 0, 0, 1), engine::Color(1.000001f, 0, 0, 1));
    EXPECT_NE(engine::Color(1, 0, 0, 1), engine::Color(0.99f, 0, 0, 1));
}

#if defined(__GNUC__) && !defined(__clang__)
// Code built for a processor with fused multiply-adds, optimized as a release build is, even in a
// debug build of the tests.
__attribute__((target("fma"), optimize("O2"), noinline)) float MultiplyAddOnAFusingProcessor(float a, float b, float c) {
    // With the fma target GCC may turn this expression into a single fused instruction, unless the
    // build's floating-point contraction setting forbids it. Without inlining, the caller cannot
    // fold the result at compile time or compute it with its own instructions.
    return a * b + c;
}

// A seed must play the same match on every machine, and in the native build: a fused multiply-add
// rounds once where the plain code rounds twice.
TEST(MathTest, AMultiplyAndAnAddRoundTwiceEvenWhereTheProcessorCouldFuseThem) {
    // Calling the function on a processor without these instructions could stop the program with
    // an illegal instruction, so the check comes first.
    if (!__builtin_cpu_supports("fma")) GTEST_SKIP() << "this processor has no fused multiply-add";
    // (1 + 2^-12)^2 - (1 + 2^-11) is 2^-24 exactly, and 0 once the product is rounded to a float.
    volatile float a = 1.f + std::ldexp(1.f, -12), c = -(1.f + std::ldexp(1.f, -11));
    // Storing to a volatile float forces the product to be rounded before the addition. Exactly it
    // is 1 + 2^-11 + 2^-24; the last term is half a step at this size, and the tie goes to the
    // even neighbour 1 + 2^-11.
    volatile float product = a * a;
    const float twice = product + c;
    // These two checks make sure that the numbers do separate one rounding from two; otherwise the
    // final comparison would pass whichever way the function was built.
    ASSERT_EQ(twice, 0.f);
    ASSERT_NE(std::fma(float(a), float(a), float(c)), 0.f) << "the case must tell the two apart";
    EXPECT_EQ(MultiplyAddOnAFusingProcessor(a, a, c), twice);
}
#endif

TEST(FormatTest, NumbersUseDotsAndTheLogFormats) {
    // 1.15 gives "1.1" because the nearest double lies slightly below 1.15. As a percentage, the
    // same value is so close to 115 that it rounds to "115%".
    struct Case {
        double v;
        const char* f1;
        const char* p0;
    } cases[] = {{14.1421, "14.1", "1414%"}, {0.5, "0.5", "50%"}, {1.15, "1.1", "115%"}, {2.0, "2.0", "200%"},
                 {0.3, "0.3", "30%"}};
    for (const auto& c : cases) {
        EXPECT_EQ(engine::FormatF1(c.v), c.f1);
        EXPECT_EQ(engine::FormatPercent(c.v, 0), c.p0);
    }
    EXPECT_EQ(engine::ToString(Vector3(0.5f, 0.8f, 0.3f)), "(0.50, 0.80, 0.30)");
}

// Whole percents take a short way; they must read as the fixed format writes them, ties and
// negative zero included.
TEST(FormatTest, WholePercentsMatchTheFixedFormat) {
    // Ties go to the even number: 0.125 is 12.5 percent and reads "12%". The values at 1e12 check
    // that large results are not cut off by a narrower integer.
    std::vector<double> values = {0.0, -0.0, 0.005, -0.005, 0.015, 0.125, 0.135, 0.145, 1.0, 1.5, -2.345, 1e12, -1e12};
    for (int k = -400; k <= 400; ++k) values.push_back(k / 200.0);  // every half percent, ties among them
    std::uint32_t x = 12345;
    for (int i = 0; i < 20000; ++i) {
        x = x * 1664525u + 1013904223u;
        // Takes the upper 24 bits of x as a fraction and spreads it over -2 up to but not
        // including 2, so percentages run from -200 to just under 200.
        values.push_back(static_cast<double>(static_cast<float>((x >> 8) / 16777216.0 * 4.0 - 2.0)));
    }
    for (double v : values) {
        std::string want = fmt::format("{:.0f}%", v * 100.0);
        // A small negative such as -0.004 is written "-0%" by the fixed format. The sign goes only
        // when no digit other than 0 is left, so "-1%" keeps it.
        if (want[0] == '-' && want.find_first_not_of("-0.%") == std::string::npos) want.erase(0, 1);
        ASSERT_EQ(engine::FormatPercent(v, 0), want) << fmt::format("{:.17g}", v);
    }
}

TEST(LogTest, CaptureKeepsLevelsAndTerminalColoursAreOptional) {
    engine::LogCapture log;
    engine::Debug::Log("<color=lime>hola</color> ñandú");
    engine::Debug::LogWarning("cuidado");
    engine::Debug::LogError("fallo");
    ASSERT_EQ(log.Lines().size(), 3u);
    // The capture stores the text with its colour tags as written; only the terminal sink
    // translates them to escape codes.
    EXPECT_EQ(log.Lines()[0].text, "<color=lime>hola</color> ñandú");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "cuidado"));
    EXPECT_FALSE(log.Contains(engine::LogLevel::Info, "fallo"));
    EXPECT_EQ(engine::TerminalSink::ToAnsi("<color=lime>hola</color>"), "\x1b[92mhola\x1b[0m");
}

TEST(LogTest, TerminalLinesCarryTheLevelPrefixAndColoursOnlyWhenAsked) {
    struct Case {
        bool colours;
        engine::LogLevel level;
        const char* text;
        std::string expected;
    };
    // With colours off the tags pass through untouched, with colours on they become escape codes,
    // and the level prefix stays outside the coloured part. An empty message still gives its line
    // break.
    const Case cases[] = {
        {false, engine::LogLevel::Info, "A1: Cambiando animación a Idle", "A1: Cambiando animación a Idle\n"},
        {false, engine::LogLevel::Warning, "cuidado", "[Warning] cuidado\n"},
        {false, engine::LogLevel::Error, "<color=red>fallo</color>", "[Error] <color=red>fallo</color>\n"},
        {true, engine::LogLevel::Error, "<color=red>fallo</color>", "[Error] \x1b[31mfallo\x1b[0m\n"},
        {false, engine::LogLevel::Info, "", "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        {
            engine::TerminalSink sink(f, c.colours);
            // Debug is given a pointer to a local object, so the sink has to be removed again
            // before its scope ends.
            engine::Debug::AddSink(&sink);
            engine::Debug::Write(c.level, c.text);
            engine::Debug::RemoveSink(&sink);
        }
        // Goes back to the start for reading. C also requires a repositioning or a flush between
        // writing to a stream and reading from it.
        std::rewind(f);
        std::string got;
        // ch is an int so that EOF stays distinct from each possible byte. Reading byte by byte
        // keeps the accented letters' UTF-8 sequences as they were written.
        for (int ch; (ch = std::fgetc(f)) != EOF;) got.push_back(static_cast<char>(ch));
        std::fclose(f);
        EXPECT_EQ(got, c.expected);
    }
}

// A sink that leaves while a line is written: that line still reaches every sink, the next does
// not reach the one that left. Tried with few sinks and with many.
TEST(LogTest, ASinkMayRemoveItselfWhileWriting) {
    // Removes itself from inside its own Write, so Debug's list of sinks changes while a line is
    // being handed round. The unique_ptr in the test still owns the object, so the rest of the
    // call works on a live sink.
    struct Leaving : engine::LogSink {
        int got = 0;
        void Write(const engine::LogLine&) override {
            ++got;
            engine::Debug::RemoveSink(this);
        }
    };
    for (int count : {2, 12}) {
        SCOPED_TRACE(count);
        engine::LogCapture before;
        std::vector<std::unique_ptr<Leaving>> leaving;
        for (int i = 0; i < count; ++i) {
            leaving.push_back(std::make_unique<Leaving>());
            engine::Debug::AddSink(leaving.back().get());
        }
        // The two captures enclose the leaving sinks. This later one would miss "uno" if the
        // removals made the walk skip sinks further on.
        engine::LogCapture after;
        engine::Debug::Log("uno");
        engine::Debug::Log("dos");
        // One line each: "uno" arrived and triggered the removal, "dos" did not arrive. As all of
        // them are out by now, destroying the vector leaves no pointer to a dead sink behind.
        for (const auto& l : leaving) EXPECT_EQ(l->got, 1);
        EXPECT_EQ(before.Texts(), (std::vector<std::string>{"uno", "dos"}));
        EXPECT_EQ(after.Texts(), (std::vector<std::string>{"uno", "dos"}));
    }
}

TEST(RandomTest, RangeIncludesBoundsIsSeededAndToleratesSwappedBounds) {
    engine::Random::InitState(7);
    const float a = engine::Random::Range(0.5f, 1.5f);
    // Seeding again with the same number must restart the sequence, so the next draw is exactly
    // equal to the first.
    engine::Random::InitState(7);
    EXPECT_EQ(engine::Random::Range(0.5f, 1.5f), a);
    for (int i = 0; i < 2000; ++i) {
        const float v = engine::Random::Range(2.f, 1.f);
        ASSERT_GE(v, 1.f);
        ASSERT_LE(v, 2.f);
        // 0.2 and 0.5 check a lower bound that has no exact float, where scaling and shifting a
        // fraction could round just past an end.
        const float w = engine::Random::Range(0.2f, 0.5f);
        ASSERT_GE(w, 0.2f);
        ASSERT_LE(w, 0.5f);
    }
    EXPECT_EQ(engine::Random::Range(3.f, 3.f), 3.f);
}

TEST(CurveTest, HermiteKeysAndClampingOutsideTheRange) {
    // The arguments are start time, start value, end time, end value. Equal values give a
    // constant, also at times outside the keys.
    const auto flat = engine::AnimationCurve::Linear(0, 1, 1, 1);
    for (float t : {-5.f, 0.f, 0.3f, 1.f, 9.f}) EXPECT_FLOAT_EQ(flat.Evaluate(t), 1.f);
    const auto line = engine::AnimationCurve::Linear(0, 0, 2, 4);
    // The line rises from 0 to 4 over 2 units of time, so at 0.5 it stands at 1. Beyond the ends
    // it holds the end value instead of going on with the slope.
    EXPECT_NEAR(line.Evaluate(0.5f), 1.f, 1e-5f);
    EXPECT_FLOAT_EQ(line.Evaluate(3.f), 4.f);
    EXPECT_FLOAT_EQ(line.Evaluate(-1.f), 0.f);
    // Outside any number: infinities clamp, NaN (a velocity gone bad) gives the first key.
    const engine::AnimationCurve three({{0, 5, 0, 0}, {1, 6, 0, 0}, {2, 7, 0, 0}});
    // Each comparison with NaN is false, so a search for the right pair of keys can run through
    // without a match; the result must still be a defined value.
    EXPECT_FLOAT_EQ(three.Evaluate(std::numeric_limits<float>::quiet_NaN()), 5.f);
    EXPECT_FLOAT_EQ(three.Evaluate(std::numeric_limits<float>::infinity()), 7.f);
    EXPECT_FLOAT_EQ(three.Evaluate(-std::numeric_limits<float>::infinity()), 5.f);
    engine::Gradient g;
    // A gradient without keys gives white.
    EXPECT_EQ(g.Evaluate(0.5f), engine::Color::White());
    // The only alpha key sits at 0, and its value of 1 holds for the rest of the range. The colour
    // keys are mixed half and half at 0.5.
    g.SetKeys({{engine::Color(1, 0, 0), 0.f}, {engine::Color(0, 0, 1), 1.f}}, {{1.f, 0.f}});
    EXPECT_EQ(g.Evaluate(0.5f), engine::Color(0.5f, 0, 0.5f, 1));
}

}  // namespace
