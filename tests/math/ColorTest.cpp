/*
 * Checks the conversion of colours from hue, saturation and value to RGB and back, then blending
 * and equality. Hue is a fraction of a full turn, not degrees. Converted colours are compared
 * within a tolerance through near, while blends of simple values are compared exactly.
 */
#include <gtest/gtest.h>

#include "engine/math/Color.h"

namespace sk {
namespace {

::testing::AssertionResult near(Color got, Color want, float tol = 1e-5f) {
    // Alpha counts like the other channels, and a NaN in one of them fails, since its comparison
    // is false.
    if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol &&
        std::abs(got.a - want.a) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ", " << got.a
                                         << ")";
}

TEST(Color, FromHSV) {
    struct Case { float h, s, v; Color expected; };
    // At hue 0.5 with half saturation the lowest channel is 1 * (1 - 0.5) = 0.5, which gives (0.5,
    // 1, 1).
    const Case cases[] = {
        {0.0f, 1, 1, Color::red()},
        {1.0f / 6.0f, 1, 1, Color{1, 1, 0, 1}},
        {1.0f / 3.0f, 1, 1, Color::green()},
        {2.0f / 3.0f, 1, 1, Color::blue()},
        {1.0f, 1, 1, Color::red()},  // hue 1 is red again
        {0.5f, 0.5f, 1, Color{0.5f, 1, 1, 1}},
        {0.9f, 0, 0.25f, Color{0.25f, 0.25f, 0.25f, 1}},  // no saturation: grey whatever the hue
        {0.3f, 1, 0, Color::black()},
    };
    for (const auto& c : cases) EXPECT_TRUE(near(Color::fromHSV(c.h, c.s, c.v), c.expected)) << c.h;
    EXPECT_EQ(Color::fromHSV(0, 1, 1, 0.25f).a, 0.25f);
}

TEST(Color, HSVRoundTrip) {
    // Hue stops short of 1, which would come back as 0. Saturation and value start at 0.1, because
    // grey has no hue to recover and black has no saturation either.
    for (float h = 0.0f; h < 1.0f; h += 0.07f)
        for (float s = 0.1f; s <= 1.0f; s += 0.3f)
            for (float v = 0.1f; v <= 1.0f; v += 0.3f) {
                glm::vec3 back = Color::fromHSV(h, s, v).toHSV();
                EXPECT_NEAR(back.x, h, 1e-4f);
                EXPECT_NEAR(back.y, s, 1e-4f);
                EXPECT_NEAR(back.z, v, 1e-4f);
            }
}

TEST(Color, LerpAndEquality) {
    EXPECT_EQ(Color::lerp(Color::black(), Color::white(), 0.5f), (Color{0.5f, 0.5f, 0.5f, 1}));
    // The factor 2 is clamped to 1 here, while the unclamped form below runs on to 0 + 1 * 2 = 2
    // and leaves alpha at 1.
    EXPECT_EQ(Color::lerp(Color::black(), Color::white(), 2.0f), Color::white());
    EXPECT_EQ(Color::lerpUnclamped(Color::black(), Color::white(), 2.0f), (Color{2, 2, 2, 1}));
    EXPECT_EQ(Color::lerp(Color::clear(), Color::red(), 0.5f).a, 0.5f);
    EXPECT_EQ(Color{}, Color::white());
    EXPECT_NE(Color::black(), Color::clear());
}

}  // namespace
}  // namespace sk
