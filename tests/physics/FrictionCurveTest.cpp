/*
 * Checks evaluateFriction against values worked out by hand. The table covers both curve pieces,
 * the flat tail, negative slip and stiffness, and a failure prints the reason for its row. A
 * second test compares values just either side of the two knots.
 */
#include <gtest/gtest.h>

#include "engine/physics/WheelFrictionCurve.h"

namespace sk {
namespace {

TEST(FrictionCurve, ValuesAtItsPoints) {
    const WheelFrictionCurve base;  // (0.4, 1) extremum, (0.8, 0.5) asymptote
    WheelFrictionCurve stiff = base;
    stiff.stiffness = 2.0f;
    struct Case {
        WheelFrictionCurve curve;
        float slip, want;
        const char* why;
    } cases[] = {
        {base, 0.0f, 0.0f, "no slip, no force"},
        {base, 0.2f, 0.625f, "first piece at a = 0.5: -a^3 + a^2 + a"},
        {base, 0.4f, 1.0f, "the extremum"},
        {base, 0.6f, 0.75f, "halfway down the second piece (smoothstep)"},
        {base, 0.8f, 0.5f, "the asymptote"},
        {base, 5.0f, 0.5f, "flat past the asymptote"},
        {base, -0.4f, 1.0f, "negative slip gives the same magnitude"},
        {base, -0.6f, 0.75f, "on both pieces"},
        {stiff, 0.4f, 2.0f, "stiffness scales the whole curve"},
        {stiff, 5.0f, 1.0f, "including the asymptote"},
    };
    for (const Case& c : cases) EXPECT_NEAR(evaluateFriction(c.curve, c.slip), c.want, 1e-5f) << c.why << " (slip " << c.slip << ")";
}

TEST(FrictionCurve, ContinuousAtTheKnots) {
    const WheelFrictionCurve c{0.2f, 1.0f, 0.6f, 0.75f, 1.0f};
    // The two samples lie 2e-4 apart in slip, where a curve of this shape barely changes, so a
    // difference above 1e-3 means the pieces do not meet.
    for (float knot : {c.extremumSlip, c.asymptoteSlip})
        EXPECT_NEAR(evaluateFriction(c, knot - 1e-4f), evaluateFriction(c, knot + 1e-4f), 1e-3f) << "at slip " << knot;
}

}  // namespace
}  // namespace sk
