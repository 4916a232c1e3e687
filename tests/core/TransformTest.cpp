/*
 * Checks how local poses combine into world poses through the parent chain, and what happens to
 * them when an object changes parent. The later tests cover two things kept per transform: a stamp
 * that grows when the world pose may have changed, and the remembered world pose itself. Both run
 * a list of steps in order on one hierarchy, so a step depends on the parents left by those before
 * it.
 */
#include <functional>

#include <gtest/gtest.h>

#include "engine/math/Math.h"
#include "tests/core/Fixture.h"

namespace sk::test {
namespace {

// Compares each axis by itself, so a failure shows which one is off.
void expectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(EngineFixture, WorldPoseComposesThroughParents) {
    Object* p = engine.createObject("P");
    Object* c = engine.createObject("C", p);
    p->transform().setLocalPosition({10, 0, 0});
    p->transform().setLocalEulerAngles({0, 90, 0});
    p->transform().setLocalScale({2, 2, 2});
    c->transform().setLocalPosition({0, 0, 1});
    // Yaw 90 turns forward (+Z) toward right (+X).
    expectNear(p->transform().forward(), {1, 0, 0});
    // The child's (0,0,1) is scaled to (0,0,2), turned to (2,0,0) and moved by the parent's 10,
    // which gives x = 12.
    expectNear(c->transform().position(), {12, 0, 0});
    EXPECT_NEAR(c->transform().eulerAngles().y, 90.0f, 1e-3f);
    expectNear(c->transform().lossyScale(), {2, 2, 2});
    expectNear(p->transform().inverseTransformPoint(c->transform().position()), {0, 0, 1});
}

TEST_F(EngineFixture, ReparentingKeepsOrDropsTheWorldPose) {
    struct Case {
        const char* why;
        bool keep;
        glm::vec3 world;
    };
    // Without keeping the world pose, the local (1,2,3) stays and is now read under a parent at x
    // = 5, which gives (6,2,3).
    for (Case k : {Case{"keeping the world pose leaves it where it was", true, {1, 2, 3}},
                   Case{"not keeping it moves it with its new parent", false, {6, 2, 3}}}) {
        SCOPED_TRACE(k.why);
        Object* a = engine.createObject("A");
        Object* parent = engine.createObject("Parent");
        parent->transform().setPosition({5, 0, 0});
        a->transform().setPosition({1, 2, 3});
        a->setParent(parent, k.keep);
        EXPECT_EQ(a->parent(), parent);
        expectNear(a->transform().position(), k.world);
        // Back to the scene root keeping the world pose.
        glm::vec3 before = a->transform().position();
        a->setParent(nullptr, true);
        EXPECT_EQ(a->parent(), nullptr);
        expectNear(a->transform().position(), before);
        // An object without a parent must be listed among the scene's roots again, not merely have
        // a null parent.
        EXPECT_NE(std::find(engine.activeScene().roots().begin(), engine.activeScene().roots().end(), a),
                  engine.activeScene().roots().end());
    }
}

TEST_F(EngineFixture, ReparentingUnderARotatedScaledParentKeepsRotationAndScale) {
    Object* a = engine.createObject("A");
    a->transform().setEulerAngles({0, 30, 0});
    Object* parent = engine.createObject("Parent");
    parent->transform().setEulerAngles({0, 90, 0});
    parent->transform().setLocalScale({2, 2, 2});
    // To stay at yaw 30 and scale 1 under a parent with yaw 90 and scale 2, the local pose has to
    // become yaw -60 and scale 0.5.
    a->setParent(parent, true);
    EXPECT_NEAR(a->transform().eulerAngles().y, 30.0f, 1e-3f);
    expectNear(a->transform().lossyScale(), {1, 1, 1});
    expectNear(a->transform().localScale(), {0.5f, 0.5f, 0.5f});
}

TEST_F(EngineFixture, ReparentingRejectsCycles) {
    Object* a = engine.createObject("A");
    Object* b = engine.createObject("B", a);
    // b is already a child of a, so this would close a loop. The call must leave both parents as
    // they were, since a walk up the chain would otherwise never end.
    a->setParent(b);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(b->parent(), a);
}

TEST_F(EngineFixture, YawStaysInRange) {
    Object* a = engine.createObject("A");
    // One value below the range, one just under its top and one two turns above it: they should
    // read back as about 270, 359.5 and 10.
    for (float yaw : {-90.0f, 359.5f, 720.0f + 10.0f}) {
        a->transform().setEulerAngles({0, yaw, 0});
        float y = a->transform().eulerAngles().y;
        EXPECT_GE(y, 0.0f);
        EXPECT_LT(y, 360.0f);
        // Compares the angles around the circle, so 270 and -90 count as equal.
        EXPECT_NEAR(deltaAngle(y, yaw), 0.0f, 1e-2f);
    }
}

// The change stamp: setting a pose (its own or an ancestor's) or changing parent makes the world stamp newer; reading
// never does.
TEST_F(EngineFixture, ChangeStampsGrowWithEverySetAndReachTheChildren) {
    Object* p = engine.createObject("P");
    Object* c = engine.createObject("C", p);
    Object* other = engine.createObject("Other");
    // Taken before the reads below, to show that working out a world pose does not count as a
    // change.
    std::uint64_t seen = c->transform().worldChangeStamp();
    (void)c->transform().position();
    (void)p->transform().localToWorld();
    EXPECT_EQ(c->transform().worldChangeStamp(), seen) << "reading";
    // The order matters: moving other can only reach c after the step that puts c under it.
    struct Step { const char* what; std::function<void()> act; } steps[] = {
        {"own local position", [&] { c->transform().setLocalPosition({1, 0, 0}); }},
        {"parent's rotation", [&] { p->transform().setEulerAngles({0, 30, 0}); }},
        {"parent's scale", [&] { p->transform().setLocalScale({2, 2, 2}); }},
        {"own world position", [&] { c->transform().translate({0, 1, 0}); }},
        {"own rotation", [&] { c->transform().rotate({0, 1, 0}, 10.0f); }},
        {"a new parent, local pose kept", [&] { c->setParent(other, false); }},
        {"the new parent's position", [&] { other->transform().setPosition({0, 3, 0}); }},
    };
    for (const auto& s : steps) {
        s.act();
        std::uint64_t now = c->transform().worldChangeStamp();
        EXPECT_GT(now, seen) << s.what;
        // Moves the mark forward, so each step must raise the stamp by itself and cannot pass on
        // an earlier step's rise.
        seen = now;
    }
    // c now hangs under other, so a change to p must leave its stamp alone.
    p->transform().setLocalPosition({9, 9, 9});
    EXPECT_EQ(c->transform().worldChangeStamp(), seen) << "the old parent no longer moves it";
}

// World poses are remembered between reads: every change above or at the object must show in the next read, and the
// answer is the one composed afresh.
TEST_F(EngineFixture, RememberedWorldPosesFollowEveryChange) {
    Object* g = engine.createObject("G");
    Object* p = engine.createObject("P", g);
    Object* c = engine.createObject("C", p);
    Object* other = engine.createObject("Other");
    other->transform().setLocalPosition({0, 5, 0});
    // Works out the world matrix and rotation from local values alone, walking up from the object
    // and putting each ancestor on the left. It never asks for a world pose, so a stale one cannot
    // get into the expected answer.
    auto fresh = [&](Object* o) {
        glm::mat4 m = o->transform().localMatrix();
        glm::quat q = o->transform().localRotation();
        for (Object* a = o->parent(); a; a = a->parent()) {
            m = a->transform().localMatrix() * m;
            q = a->transform().localRotation() * q;
        }
        return std::make_pair(m, q);
    };
    auto check = [&](const char* what) {
        auto [m, q] = fresh(c);
        // Matrices and rotations are compared exactly, so even a slightly outdated answer fails.
        // Only the position below gets a tolerance.
        EXPECT_EQ(c->transform().localToWorld(), m) << what;
        EXPECT_EQ(c->transform().rotation(), q) << what;
        EXPECT_EQ(c->transform().worldToLocal(), glm::inverse(m)) << what;
        // Column 3 of the matrix holds the translation.
        expectNear(c->transform().position(), glm::vec3(m[3]));
    };
    // Once p is under other, g is no longer an ancestor of c. Moving g must then change nothing,
    // while turning other must show.
    struct Step { const char* what; std::function<void()> act; } steps[] = {
        {"grandparent moved", [&] { g->transform().setLocalPosition({1, 2, 3}); }},
        {"grandparent turned", [&] { g->transform().setLocalEulerAngles({0, 45, 0}); }},
        {"parent scaled", [&] { p->transform().setLocalScale({2, 1, 2}); }},
        {"own rotation", [&] { c->transform().rotate({1, 0, 0}, 30.0f); }},
        {"own world position", [&] { c->transform().setPosition({4, 0, 0}); }},
        {"parent under another object", [&] { p->setParent(other, false); }},
        {"the old grandparent moved", [&] { g->transform().setLocalPosition({9, 9, 9}); }},
        {"the new grandparent turned", [&] { other->transform().setEulerAngles({10, 0, 0}); }},
        {"own parent dropped", [&] { c->setParent(nullptr, false); }},
    };
    // Reads every pose once before the first step, so that there is a remembered answer for that
    // step to make out of date.
    check("at first");
    for (const auto& s : steps) {
        s.act();
        check(s.what);
        check(s.what);  // read twice: the remembered answer
    }
}

}  // namespace
}  // namespace sk::test
