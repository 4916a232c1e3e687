/*
 * Checks the easing curves as plain functions of t, with no engine or tween involved. One test
 * compares chosen curves with values worked out from their formulas at t = 0, 0.5 and 1; the other
 * holds all the named curves to the same end points and clamping.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/anim/Ease.h"

namespace sk {
namespace {

TEST(Ease, TheCurvesTheGameUsesAtTheirPoints) {
    struct Case { Ease e; float at0, at05, at1; const char* why; };
    const Case cases[] = {
        {Ease::OutQuad, 0, 0.75f, 1, "1 - (1 - t)^2: the default, quick then settling"},
        {Ease::InCirc, 0, 1.0f - std::sqrt(0.75f), 1, "1 - sqrt(1 - t^2): panels closing, slow then fast"},
        {Ease::OutCubic, 0, 0.875f, 1, "1 - (1 - t)^3"},
        {Ease::OutElastic, 0, 1.015625f, 1, "2^-5 sin(4.25 x 2pi/3) + 1: overshoots by 1/64 at half time"},
        {Ease::Linear, 0, 0.5f, 1, "t"},
        {Ease::InOutQuad, 0, 0.5f, 1, "symmetric about the middle"},
        {Ease::OutBounce, 0, 0.765625f, 1, "7.5625 (0.5 - 1.5/2.75)^2 + 0.75"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_NEAR(ease(c.e, 0.0f), c.at0, 1e-6f);
        EXPECT_NEAR(ease(c.e, 0.5f), c.at05, 1e-5f);
        EXPECT_NEAR(ease(c.e, 1.0f), c.at1, 1e-6f);
    }
}

TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndIsClampedOutside) {
    // The null pointer only carries the enum's type to pick the right name list.
    const auto& names = skEnumNames(static_cast<Ease*>(nullptr));
    ASSERT_EQ(names.size(), 31u);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        // Relies on the enum values running from 0 in the order of the names.
        Ease e = static_cast<Ease>(i);
        EXPECT_EQ(ease(e, 0.0f), 0.0f);
        EXPECT_EQ(ease(e, 1.0f), 1.0f);
        EXPECT_EQ(ease(e, -0.5f), 0.0f);
        EXPECT_EQ(ease(e, 1.5f), 1.0f);
        // NaN fails every ordered comparison, so a plain range check could let it through.
        EXPECT_EQ(ease(e, NAN), 0.0f);
        // Continuous near both ends: no jump at the clamp.
        EXPECT_NEAR(ease(e, 1e-4f), 0.0f, 0.02f);
        // The margin allows for steep ends: InCirc here is 1 - sqrt(1 - 0.9999^2), about 0.986.
        EXPECT_NEAR(ease(e, 1.0f - 1e-4f), 1.0f, 0.02f);
    }
}

}  // namespace
}  // namespace sk
