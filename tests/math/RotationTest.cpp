/*
 * Checks conversion between Euler angles in degrees and quaternions, headings, look and from-to
 * rotations, and clamped interpolation. Most checks turn a known vector or measure the angle
 * between two rotations instead of comparing quaternion components, because q and -q are the same
 * rotation. Where several Euler triples describe one rotation, the rotations are compared and not
 * the angles.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/math/Math.h"

namespace sk {
namespace {

// X is right, Y is up and Z is forward in all the cases below.
constexpr glm::vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);

::testing::AssertionResult near(glm::vec3 got, glm::vec3 want, float tol = 1e-5f) {
    // The distance covers all three components at once, and a NaN fails because the comparison is
    // false.
    if (glm::length(got - want) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z << "), want ("
                                         << want.x << ", " << want.y << ", " << want.z << ")";
}

// Same rotation, whatever the sign of the quaternion.
::testing::AssertionResult sameRotation(glm::quat a, glm::quat b, float tolDegrees = 1e-3f) {
    float angle = angleBetween(a, b);
    if (angle <= tolDegrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ by " << angle << " degrees";
}

struct FrameCase {
    glm::vec3 euler, in, out;
    const char* why;
};

TEST(Euler, FrameConventionAndOrder) {
    // The order is roll, then pitch, then yaw. For {90, 90, 0} the pitch takes Z to -Y, which lies
    // on the yaw axis and so stays put. For {90, 0, 90} the roll takes X to Y and the pitch takes
    // that to Z.
    const FrameCase cases[] = {
        {{0, 90, 0}, Z, X, "positive yaw turns forward toward right"},
        {{90, 0, 0}, Z, -Y, "positive pitch turns forward downward"},
        {{0, 0, 90}, X, Y, "positive roll turns right toward up"},
        {{90, 90, 0}, Z, -Y, "pitch is applied before yaw (yaw first would give +X)"},
        {{0, 90, 90}, X, Y, "roll is applied before yaw (yaw first would give -Z)"},
        {{90, 0, 90}, X, Z, "roll is applied before pitch (pitch first would give +Y)"},
    };
    for (const auto& c : cases) EXPECT_TRUE(near(eulerToQuat(c.euler) * c.in, c.out)) << c.why;
}

TEST(Euler, RoundTripsIncludingGimbalLock) {
    // At a pitch of 90 or -90 many yaw and roll pairs give the same rotation, and a pitch of 120
    // also has a second triple, so the angles need not come back as given. The values close to 90
    // test the change into the special case.
    const glm::vec3 cases[] = {
        {0, 0, 0}, {10, 20, 30}, {350, 10, 200}, {45, 270, 135}, {300, 359.5f, 0.5f},
        {89.9f, 30, 10}, {89.99f, 10, 20}, {89.999f, 200, 20}, {90, 30, 0}, {90, 30, 40}, {-90, 120, 0}, {270.01f, 5, 300},
        {120, 10, 20}, {-30, -40, -50}, {720, 361, -1},
    };
    for (glm::vec3 e : cases) {
        glm::quat q = eulerToQuat(e);
        glm::vec3 back = quatToEuler(q);
        for (int i = 0; i < 3; ++i) {
            // Each angle must lie from 0 up to but not including 360, so a full turn has to come
            // back as 0.
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        EXPECT_TRUE(sameRotation(eulerToQuat(back), q, 0.005f)) << e.x << ", " << e.y << ", " << e.z;
    }
}

TEST(Euler, AnglesComeBackAsGivenAwayFromGimbalLock) {
    // Sweep with x kept inside (-90, 90), where the Euler triple is unique.
    for (float x = -80; x <= 80; x += 32)
        for (float y = 0; y < 360; y += 47)
            for (float z = 0; z < 360; z += 53) {
                // A pitch of -80 comes back as 280, so the angles are compared through deltaAngle,
                // which treats the two as equal.
                glm::vec3 back = quatToEuler(eulerToQuat({x, y, z}));
                EXPECT_NEAR(deltaAngle(back.x, x), 0.0f, 1e-3f);
                EXPECT_NEAR(deltaAngle(back.y, y), 0.0f, 1e-3f);
                EXPECT_NEAR(deltaAngle(back.z, z), 0.0f, 1e-3f) << x << ", " << y << ", " << z;
            }
}

TEST(Euler, GimbalLockPutsTheTurnInYaw) {
    // At this pitch yaw and roll turn about the same line and only their difference counts, 30 -
    // 40 = -10 or 350. One of the two has to be fixed, and that is roll, at 0.
    glm::vec3 e = quatToEuler(eulerToQuat({90, 30, 40}));
    EXPECT_NEAR(e.x, 90.0f, 1e-3f);
    EXPECT_NEAR(e.z, 0.0f, 1e-3f);
    EXPECT_NEAR(e.y, 350.0f, 1e-3f);  // looking down, yaw 30 and roll 40 are one turn of -10
}

TEST(Yaw, ReadsTheHeadingInZeroTo360) {
    struct Case { glm::vec3 dir; float yaw; };
    // Only the x and z parts decide the heading: {-1, -2, 1} points 45 degrees left of forward,
    // which reads as 315.
    const Case cases[] = {{Z, 0}, {X, 90}, {-Z, 180}, {-X, 270}, {{1, 0, 1}, 45}, {{-1, -2, 1}, 315}};
    for (const auto& c : cases) EXPECT_NEAR(yawOf(lookRotation(c.dir)), c.yaw, 1e-3f);
    EXPECT_NEAR(yawOf(eulerToQuat({30, 200, 15})), 200.0f, 1e-3f);  // pitch and roll leave the heading alone
}

TEST(LookRotation, ForwardAndUp) {
    const glm::vec3 forwards[] = {Z, X, {1, 1, 1}, {0, -3, 0.1f}, {-2, 0.5f, -7}};
    const glm::vec3 ups[] = {Y, {0, 2, 0}, {0.3f, 1, 0}};
    for (glm::vec3 f : forwards)
        for (glm::vec3 up : ups) {
            glm::quat q = lookRotation(f, up);
            EXPECT_TRUE(near(forwardOf(q), glm::normalize(f)));
            // The given up is only a hint. The right vector is kept square to it, while the
            // rotation's own up tilts to stay square to forward, so for that one only the side is
            // checked.
            EXPECT_NEAR(glm::dot(rightOf(q), up), 0.0f, 1e-5f) << "right must stay level with up";
            EXPECT_GT(glm::dot(upOf(q), up), 0.0f) << "up must not flip";
        }
    // A zero forward has no direction and gives the identity rotation.
    EXPECT_TRUE(sameRotation(lookRotation({0, 0, 0}), glm::quat(1, 0, 0, 0)));
    EXPECT_TRUE(sameRotation(lookRotation(Z), glm::quat(1, 0, 0, 0)));
    // With both parallel their cross product is zero and gives no right vector. The roll is left
    // open here; only the forward direction and the absence of NaN are required.
    glm::quat straightUp = lookRotation({0, 5, 0});  // forward parallel to up
    EXPECT_TRUE(near(forwardOf(straightUp), Y));
    EXPECT_FALSE(std::isnan(straightUp.w));
}

TEST(FromToRotation, TurnsFromOntoToIncludingOpposite) {
    // Opposite vectors have no single turning axis, since their cross product is zero, and need a
    // chosen one. The lengths differ on purpose: only directions count.
    const glm::vec3 pairs[][2] = {{X, Y}, {Z, -Z}, {{1, 2, 3}, {-1, -2, -3}}, {{0, 0, 2}, {0, 0, 5}}, {X, {1, 1, 0}}};
    for (auto& p : pairs) EXPECT_TRUE(near(fromToRotation(p[0], p[1]) * glm::normalize(p[0]), glm::normalize(p[1])));
}

TEST(Interpolation, QuaternionsClampAndTakeTheShortWay) {
    glm::quat a = eulerToQuat({0, 350, 0});
    glm::quat b = eulerToQuat({0, 10, 0});
    // b and -b are the same rotation, but one of them lies on the far side from a. Without a sign
    // flip the halfway point for that one would be at yaw 180 instead of 0.
    for (glm::quat bb : {b, -b}) {
        EXPECT_NEAR(deltaAngle(yawOf(slerpClamped(a, bb, 0.5f)), 0.0f), 0.0f, 1e-3f);
        EXPECT_NEAR(deltaAngle(yawOf(lerpClamped(a, bb, 0.5f)), 0.0f), 0.0f, 1e-3f);
    }
    EXPECT_TRUE(sameRotation(slerpClamped(a, b, -1.0f), a));
    EXPECT_TRUE(sameRotation(slerpClamped(a, b, 2.0f), b));
    EXPECT_TRUE(sameRotation(lerpClamped(a, b, 5.0f), b));
    EXPECT_NEAR(angleBetween(glm::quat(1, 0, 0, 0), eulerToQuat({0, 90, 0})), 90.0f, 1e-3f);
    EXPECT_TRUE(sameRotation(angleAxis(90, {0, 3, 0}), eulerToQuat({0, 90, 0})));
    // A zero axis cannot be normalized, so the result is no turn at all, while the axis of length
    // 3 above works like a unit one.
    EXPECT_TRUE(sameRotation(angleAxis(90, {0, 0, 0}), glm::quat(1, 0, 0, 0)));
}

TEST(Interpolation, VectorsTurnByAngleAndScaleLinearly) {
    // The lengths 1 and 2 blend to 1.5 and the angle is half of 90. A straight blend would give
    // (0.5, 0, 1), which is only about 1.12 long.
    glm::vec3 half = slerpClamped(X, glm::vec3(0, 0, 2), 0.5f);
    EXPECT_NEAR(glm::length(half), 1.5f, 1e-5f);
    EXPECT_NEAR(angleBetween(half, X), 45.0f, 1e-3f);
    EXPECT_TRUE(near(slerpClamped(X, glm::vec3(0, 0, 2), 7.0f), {0, 0, 2}));

    glm::vec3 across = slerpClamped(X, glm::vec3(-3, 0, 0), 0.5f);  // opposite: any perpendicular passage
    // The length is halfway between 1 and 3, and the direction halfway through 180 degrees.
    EXPECT_NEAR(glm::length(across), 2.0f, 1e-5f);
    EXPECT_NEAR(angleBetween(across, X), 90.0f, 1e-3f);

    // The zero start has no direction to turn from, so the blend is a straight one: a quarter of 4
    // is 1.
    EXPECT_TRUE(near(slerpClamped(glm::vec3(0), glm::vec3(0, 4, 0), 0.25f), {0, 1, 0}));
    // A positive angle turns forward toward right, the same sense as a positive yaw.
    EXPECT_TRUE(near(rotateAroundY(Z, 90), X));
}

}  // namespace
}  // namespace sk
