// The hammers, the turning props and the debris that removes itself.
#include <cmath>

#include "WorldFixture.h"
#include "engine/math/Math.h"
#include "game/world/DeadlyHammers.h"
#include "game/world/Destroy.h"
#include "game/world/RotateObjects.h"

namespace sk::test {
namespace {

// How far apart two rotations are, in degrees.
float degreesBetween(glm::quat a, glm::quat b) {
    // The dot product of two unit quaternions is the cosine of half the angle between them. The
    // absolute value is needed because q and -q are the same rotation, and the cap at 1 keeps acos
    // from returning NaN when rounding pushes the product slightly over.
    const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    // Doubling undoes the half angle: a product of 0.7071 gives acos = 45 degrees, so the
    // rotations are 90 degrees apart.
    return 2.0f * std::acos(d) * kRadToDeg;
}

TEST(Hammers, PairsSwingInOppositePhaseKeepingTheirHeading) {
    WorldRig r;
    r.build(R"({"name": "Hammers", "components": [{"type": "DeadlyHammers", "hammer_1": ["A1", "B1"], "hammer_2": ["A2", "B2"]}],
        "children": [{"name": "A1", "rotation": [0, 0, 0]}, {"name": "A2", "rotation": [0, 0, 0]},
                     {"name": "B1", "rotation": [0, 90, 15]}, {"name": "B2", "rotation": [0, 90, 0]}]})");
    Object* root = r.engine.findObject("Hammers");
    // Frames of 1/64 s, so game time is exact; 3 radians a second and 80 degrees by default.
    for (int n : {1, 11, 33, 64, 100}) {
        while (Time::frameCount() < n) r.engine.runFrame(1.0 / 64.0);
        const double t = Time::time();
        // The frames are picked to cover the swing: about 3.7 degrees after 1/64 s, close to +80
        // at 33/64 s (sin 1.547) and close to -80 at 100/64 s (sin 4.69).
        const float a = 80.0f * static_cast<float>(std::sin(3.0 * t));
        SCOPED_TRACE(t);
        EXPECT_LT(degreesBetween(root->find("A1")->transform().rotation(), eulerToQuat({a, 0, 0})), 0.05f);
        EXPECT_LT(degreesBetween(root->find("A2")->transform().rotation(), eulerToQuat({-a, 0, 0})), 0.05f);
        EXPECT_LT(degreesBetween(root->find("B1")->transform().rotation(), eulerToQuat({a, 90, 0})), 0.05f)
            << "heading kept, the tilt about Z dropped";
        EXPECT_LT(degreesBetween(root->find("B2")->transform().rotation(), eulerToQuat({-a, 90, 0})), 0.05f);
    }
    EXPECT_EQ(r.errors(), 0u) << r.problems();
}

// B1 is second in hammer_1 while hammer_2 has only one entry, so B1 has no partner at its index.
TEST(Hammers, AMissingPartnerIsOneErrorAndTheOthersStillSwing) {
    WorldRig r;
    r.build(R"({"name": "Hammers", "components": [{"type": "DeadlyHammers", "hammer_1": ["A1", "B1"], "hammer_2": ["A2"], "speed": 2, "radius": 45}],
        "children": [{"name": "A1"}, {"name": "A2"}, {"name": "B1"}]})");
    r.frames(30, 0.025);  // 0.75 s
    // 2 rad/s for 0.75 s is 1.5 rad, so the expected angle is 45 * 0.9975, about 44.9 degrees.
    const float a = 45.0f * std::sin(2.0f * 0.75f);
    Object* root = r.engine.findObject("Hammers");
    EXPECT_LT(degreesBetween(root->find("A2")->transform().rotation(), eulerToQuat({-a, 0, 0})), 0.05f);
    EXPECT_LT(degreesBetween(root->find("B1")->transform().rotation(), eulerToQuat({a, 0, 0})), 0.05f);
    // The count is taken after 30 frames, so a report repeated in every frame would fail here.
    EXPECT_EQ(r.errors(), 1u) << r.problems();
}

TEST(Props, TurnAboutTheirOwnVerticalAxis) {
    WorldRig r;
    Object* prop = r.build(R"({"name": "Prop", "rotation": [0, 10, 30], "components": [{"type": "RotateObjects"}]})");
    const glm::quat start = prop->transform().rotation();
    r.frames(50, 0.02);  // 1 s at 20 degrees a second
    // Multiplying on the right turns about the prop's own Y. On the left it would be the world's
    // Y, which differs here because the prop starts tilted 30 degrees about Z.
    const glm::quat expected = start * angleAxis(-20.0f, {0, 1, 0});
    EXPECT_LT(degreesBetween(prop->transform().rotation(), expected), 0.05f) << "about its own tilted Y, the negative way";
}

TEST(Debris, RemovesItselfAfterItsTime) {
    WorldRig r;
    // Ref reads as false once its object is destroyed, so it can be tested after the removal,
    // where a raw pointer would dangle.
    Ref<Object> now(r.build(R"({"name": "Now", "components": [{"type": "Destroy"}]})"));
    Ref<Object> later(r.build(R"({"name": "Later", "components": [{"type": "Destroy", "DestroyTime": 1.5}], "children": [{"name": "Chip"}]})"));
    Ref<Object> chip(later->find("Chip"));
    r.frames(1);
    EXPECT_FALSE(now) << "0: gone at the end of its first frame";
    r.frames(68);  // 1.38 s
    EXPECT_TRUE(later);
    // 79 frames of 0.02 s make 1.58 s, just past the 1.5 s set in the scene.
    r.frames(10);
    EXPECT_FALSE(later);
    EXPECT_FALSE(chip) << "with its children";
}

}  // namespace
}  // namespace sk::test
