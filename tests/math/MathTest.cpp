/*
 * Checks angles between vectors, the damped step towards a target, rounding of halves to even, and
 * small scalar and vector helpers. Angles are in degrees throughout. dampedApproach returns the
 * new position and updates the velocity passed by reference, so a caller must keep that variable
 * from one step to the next, as the loops here do. Edge inputs such as zero vectors, NaN, a zero
 * smoothing time and equal range ends have fixed results.
 */
#include <climits>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/math/Math.h"

namespace sk {
namespace {

struct AngleCase {
    glm::vec3 a, b;
    float expected;
    const char* why;
};

TEST(AngleBetween, Table) {
    const AngleCase cases[] = {
        {{1, 0, 0}, {2, 0, 0}, 0.0f, "parallel, lengths differ"},
        {{1, 0, 0}, {-3, 0, 0}, 180.0f, "opposite"},
        {{0, 0, 1}, {1, 0, 0}, 90.0f, "perpendicular"},
        {{1, 0, 0}, {1, 1, 0}, 45.0f, "half a right angle"},
        {{0, 0, 0}, {1, 0, 0}, 0.0f, "a zero vector has no direction"},
        {{1e-8f, 0, 0}, {0, 1e-8f, 0}, 0.0f, "|a||b| = 1e-16 is below 1e-15, so perpendicular still reads 0"},
        {{3e-8f, 0, 0}, {0, 1e-7f, 0}, 90.0f, "|a||b| = 3e-15 is above the cut-off"},
    };
    for (const auto& c : cases) EXPECT_NEAR(angleBetween(c.a, c.b), c.expected, 1e-3f) << c.why;
}

TEST(AngleBetween, RoundingNeverLeavesTheArcCosineDomain) {
    // dot / (|a||b|) of a vector with itself (or its negation) can round just past +-1.
    const glm::vec3 vs[] = {{0.1f, 0.2f, 0.3f}, {1e3f, 1e-3f, 7.7f}, {0.57735f, 0.57735f, 0.57735f}, {3, 4, 12}};
    // Without a clamp on the cosine, a value just past 1 would make the arc cosine NaN. The
    // tolerance is wide because the arc cosine is steep there: a cosine error of 1e-7 is already
    // about 0.026 degrees.
    for (glm::vec3 v : vs) {
        float same = angleBetween(v, v * 3.0f);
        float opposite = angleBetween(v, -v);
        ASSERT_FALSE(std::isnan(same));
        ASSERT_FALSE(std::isnan(opposite));
        EXPECT_NEAR(same, 0.0f, 0.05f);
        EXPECT_NEAR(opposite, 180.0f, 0.05f);
    }
}

TEST(SignedAngle, PositiveAboutUpTurnsForwardTowardRight) {
    // The third argument is the axis that decides the sign; turning to the other side changes only
    // the sign, not the size.
    EXPECT_NEAR(signedAngle({0, 0, 1}, {1, 0, 0}, {0, 1, 0}), 90.0f, 1e-4f);
    EXPECT_NEAR(signedAngle({0, 0, 1}, {-1, 0, 0}, {0, 1, 0}), -90.0f, 1e-4f);
}

// A physics step of 0.02 s smoothed over T = 2 * dt: x = 1, so e = 1 / 2.715.
TEST(DampedApproach, FirstStepFromRestMovesAQuarterOfTheWay) {
    // With c = 1 and g = 0.7 the distance of 0.3 shrinks to 0.3 * 2 / 2.715 = 0.221, so r is about
    // 0.921 and v about -5.52, negative because the target lies below.
    const float dt = 0.02f;
    float v = 0.0f;
    float c = 1.0f, g = 0.7f;
    float r = dampedApproach(c, g, v, 2.0f * dt, dt);
    // change = c - g, temp = change * x, result = g + (change + temp) * e = g + 2 (c - g) / 2.715.
    EXPECT_NEAR(r, g + (c - g) * 2.0f / 2.715f, 1e-5f);
    EXPECT_NEAR((c - r) / (c - g), 1.0f - 2.0f / 2.715f, 1e-4f);  // 26.3 percent
    // v = (0 - omega * temp) * e with omega = 2 / T = 50.
    EXPECT_NEAR(v, -50.0f * (c - g) / 2.715f, 1e-3f);
}

TEST(DampedApproach, SettlesOnTheTargetWithoutOvershoot) {
    float v = 0.0f, x = 0.0f;
    // 200 steps of 0.02 s are 4 s, more than thirteen smoothing times. v carries over between
    // steps; resetting it would make each one a start from rest.
    for (int i = 0; i < 200; ++i) {
        float next = dampedApproach(x, 10.0f, v, 0.3f, 0.02f);
        ASSERT_GE(next, x) << "step " << i << " moved away";
        ASSERT_LE(next, 10.0f) << "step " << i << " overshot";
        x = next;
    }
    EXPECT_NEAR(x, 10.0f, 1e-3f);
}

TEST(DampedApproach, OvershootLandsOnTargetAndStops) {
    struct Case { float c, g, v; };
    const Case cases[] = {{0.0f, 1.0f, 1000.0f}, {1.0f, 0.0f, -1000.0f}, {5.0f, 5.0f, 0.0f}};
    // A speed of 1000 would cover 20 units in one step where the target is 1 away. The result must
    // then be the target itself and v exactly 0, or the next step would carry on past it. The last
    // row is already at rest on its target.
    for (const auto& k : cases) {
        float v = k.v;
        EXPECT_EQ(dampedApproach(k.c, k.g, v, 0.04f, 0.02f), k.g);
        EXPECT_EQ(v, 0.0f);
    }
}

TEST(DampedApproach, TinySmoothTimeStaysFinite) {
    float v = 0.0f;
    // With T = 0 the rate 2 / T would be infinite, so this input needs its own handling to keep
    // the position and the velocity finite.
    float r = dampedApproach(0.0f, 1.0f, v, 0.0f, 0.02f);
    EXPECT_TRUE(std::isfinite(r) && std::isfinite(v));
    EXPECT_NEAR(r, 1.0f, 1e-3f);
}

TEST(DampedApproach, SpeedLimit) {
    const float inf = std::numeric_limits<float>::infinity();
    float v1 = 0.3f, v2 = 0.3f;
    // No limit is exactly the plain step.
    EXPECT_EQ(dampedApproach(2.0f, 7.5f, v1, 0.5f, 0.02f, inf), dampedApproach(2.0f, 7.5f, v2, 0.5f, 0.02f));
    // The velocity must match exactly as well, since a difference there would show only in later
    // steps.
    EXPECT_EQ(v1, v2);

    float limited = 0.0f, free = 0.0f, xl = 0.0f, xf = 0.0f;
    // These steps cover 2 s, so at a speed of about 10 the limited one gets no further than
    // roughly 20 of the 100 units and falls behind the free one. The factor 1.001 allows for
    // rounding.
    for (int i = 0; i < 20; ++i) {
        xl = dampedApproach(xl, 100.0f, limited, 1.0f, 0.1f, 10.0f);
        xf = dampedApproach(xf, 100.0f, free, 1.0f, 0.1f);
        ASSERT_LE(limited, 10.0f * 1.001f) << "step " << i;
    }
    EXPECT_LT(xl, xf);
    EXPECT_GT(xl, 0.0f);
}

TEST(DampedApproach, VectorMatchesScalarAlongOneAxisAndStopsOnOvershoot) {
    glm::vec3 vv(0.0f);
    float vs = 0.0f;
    glm::vec3 r = dampedApproach(glm::vec3(1, 0, 0), glm::vec3(3, 0, 0), vv, 0.4f, 0.02f);
    float s = dampedApproach(1.0f, 3.0f, vs, 0.4f, 0.02f);
    EXPECT_NEAR(r.x, s, 1e-6f);
    EXPECT_NEAR(vv.x, vs, 1e-5f);
    EXPECT_EQ(r.y, 0.0f);

    glm::vec3 fast(0, 0, 500);
    // The vector form follows the same rule as the scalar one: past the target it returns the
    // target and clears the whole velocity.
    EXPECT_EQ(dampedApproach(glm::vec3(0), glm::vec3(0, 0, 1), fast, 0.04f, 0.02f), glm::vec3(0, 0, 1));
    EXPECT_EQ(fast, glm::vec3(0));
}

TEST(RoundHalfEven, Table) {
    struct Case { double x; int expected; };
    // An exact half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4; anything else goes
    // to the nearest. Values outside the int range are held at its ends and NaN gives 0, because
    // converting them directly to int is undefined.
    const Case cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
        {2.4999, 2}, {2.5001, 3}, {-2.5001, -3}, {24.0, 24}, {25.5, 26},
        {1e12, INT_MAX}, {-1e12, INT_MIN}, {std::nan(""), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(roundHalfEven(c.x), c.expected) << c.x;
    EXPECT_EQ(roundHalfEvenD(4.5), 4.0);
    EXPECT_EQ(roundHalfEvenD(1e17), 1e17);  // beyond 2^53 every double is whole
    EXPECT_TRUE(std::isinf(roundHalfEvenD(std::numeric_limits<double>::infinity())));
}

TEST(ScalarHelpers, AnglesWrapTheShortWay) {
    struct Case { float a, b, delta; };
    // The result is b - a brought into the range above -180 up to and including 180: 350 - 10 =
    // 340 becomes -20, and 540 becomes 180, not -180.
    const Case cases[] = {{10, 350, -20}, {350, 10, 20}, {0, 180, 180}, {0, 540, 180}, {-720, 45, 45}, {90, 90, 0}};
    for (const auto& c : cases) EXPECT_NEAR(deltaAngle(c.a, c.b), c.delta, 1e-4f) << c.a << " -> " << c.b;
    EXPECT_NEAR(moveTowardsAngle(350, 10, 5), 355, 1e-4f);
    // The step of 50 is longer than the 20 left, so the target comes back as it was given, 10 and
    // not 370.
    EXPECT_NEAR(moveTowardsAngle(350, 10, 50), 10, 1e-4f);
    // The halfway point is 350 + 20 * 0.5 = 360 and is not reduced to 0, so a caller that needs
    // angles below 360 must wrap it.
    EXPECT_NEAR(lerpAngle(350, 10, 0.5f), 360, 1e-4f);
    EXPECT_NEAR(lerpAngle(350, 10, 3.0f), 370, 1e-4f);  // clamped to the target, not wrapped
}

TEST(ScalarHelpers, Table) {
    // Negative input wraps upwards, -1 + 360 = 359, where std::fmod would keep the -1.
    EXPECT_FLOAT_EQ(repeat(-1, 360), 359);
    EXPECT_FLOAT_EQ(repeat(725, 360), 5);
    // The value climbs to 2 and falls back to 0 over a period of 4: 3 is on the way down at 4 - 3
    // = 1, and 5 is 1 into the next period.
    EXPECT_FLOAT_EQ(pingPong(3, 2), 1);
    EXPECT_FLOAT_EQ(pingPong(5, 2), 1);
    EXPECT_FLOAT_EQ(moveTowards(0.0f, 10.0f, 3.0f), 3);
    EXPECT_FLOAT_EQ(moveTowards(0.0f, 10.0f, 20.0f), 10);
    EXPECT_FLOAT_EQ(moveTowards(5.0f, 0.0f, 2.0f), 3);
    EXPECT_EQ(moveTowards(glm::vec3(0), glm::vec3(0, 0, 10), 4.0f), glm::vec3(0, 0, 4));
    // The target is exactly 5 away (3, 4, 5), so a step equal to the distance has to arrive.
    EXPECT_EQ(moveTowards(glm::vec3(0), glm::vec3(0, 3, 4), 5.0f), glm::vec3(0, 3, 4));
    // Zero counts as positive, so the result is never 0 and can be used as a factor.
    EXPECT_EQ(sign(0.0f), 1.0f);
    EXPECT_EQ(sign(-0.0f), 1.0f);
    EXPECT_EQ(sign(-2.0f), -1.0f);
    EXPECT_EQ(lerp(2, 4, 1.5f), 4);
    EXPECT_EQ(lerpUnclamped(2, 4, 1.5f), 5);
    EXPECT_EQ(inverseLerp(2, 4, 3), 0.5f);
    // Equal ends would mean dividing by zero; the answer is fixed at 0.
    EXPECT_EQ(inverseLerp(2, 2, 3), 0.0f);
    EXPECT_EQ(smoothStep(0, 10, 0.5f), 5.0f);
    EXPECT_EQ(projectOnPlane({1, 2, 3}, {0, 5, 0}), glm::vec3(1, 0, 3));
    // A zero normal describes no plane, so the vector comes back unchanged. In the line above, the
    // normal's length of 5 has no influence.
    EXPECT_EQ(projectOnPlane({1, 2, 3}, {0, 0, 0}), glm::vec3(1, 2, 3));
}

}  // namespace
}  // namespace sk
