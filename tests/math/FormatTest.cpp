/*
 * Pins down the exact text made from numbers, by patterns of 0 and #, by the general form without
 * a pattern, and by composite strings whose numbered items can carry a width and a pattern. Most
 * tests are tables of input and expected text. Floats and doubles are tested apart because they
 * keep different numbers of digits, and one test recomputes the float rule on its own over many
 * values. Malformed patterns must throw std::invalid_argument.
 */
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "engine/math/Format.h"

namespace sk {
namespace {

struct NumberCase {
    double value;
    const char* pattern;
    const char* expected;
};

TEST(FormatNumber, ZeroPatterns) {
    // A 0 in the pattern prints a digit even when it is a leading zero, and a # drops it, so 0
    // under "#" is empty. Digits beyond the pattern are kept, as in 1200 under "000". The sign is
    // not counted in the width (-3.7 gives -004) and disappears when the result rounds to zero.
    // Rounding works on the decimal digits: 1.005 is stored slightly below that value and still
    // gives 1.01.
    const NumberCase cases[] = {
        {49.2, "000", "049"},   {1200, "000", "1200"}, {0, "000", "000"},     {0.5, "000", "001"},
        {999.6, "000", "1000"}, {999.4, "000", "999"}, {2.5, "000", "003"},   {-3.7, "000", "-004"},
        {-0.4, "000", "000"},   {1234.5, "0", "1235"}, {0.49, "0", "0"},      {1e7, "0", "10000000"},
        {5, "00", "05"},        {59.99, "00", "60"},   {123, "00", "123"},    {0, "#", ""},
        {2.45, "0.0", "2.5"},   // decimal halves: 2.45 is stored as 2.4500000000000002
        {1.005, "0.0#", "1.01"}, {3, "0.0#", "3.0"}, {0.25, "#.##", ".25"}, {-0.001, "0.00", "0.00"},
        {1e20, "000", "100000000000000000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatNumber(c.value, c.pattern), c.expected) << c.value << " " << c.pattern;
}

TEST(FormatNumber, FloatsIntegersAndOddValues) {
    EXPECT_EQ(formatNumber(12.3f * 4.0f, "000"), "049");
    // A float keeps 7 significant digits before rounding: 0.49999997 reads as 0.5000000.
    EXPECT_EQ(formatNumber(0.49999997f, "0"), "1");
    // The same digits as a double are not shortened to seven, so the value stays below one half
    // and rounds down.
    EXPECT_EQ(formatNumber(0.49999997, "0"), "0");
    EXPECT_EQ(formatNumber(7, "00"), "07");
    EXPECT_EQ(formatNumber(-5, "000"), "-005");
    // The magnitude of this value does not fit in a long long, so simply negating it before
    // printing would overflow.
    EXPECT_EQ(formatNumber(std::numeric_limits<long long>::min(), "0"), "-9223372036854775808");
    // NaN and the infinities ignore the pattern and come out as words.
    EXPECT_EQ(formatNumber(std::nan(""), "000"), "NaN");
    EXPECT_EQ(formatNumber(-std::numeric_limits<double>::infinity(), "0"), "-Infinity");
    EXPECT_EQ(formatNumber(12.5, ""), "12.5");
    EXPECT_THROW(formatNumber(1.0, "N2"), std::invalid_argument);
    EXPECT_THROW(formatNumber(1.0, "0.0.0"), std::invalid_argument);
}

// Whole-number patterns of floats: seven significant digits first, then half away from zero at the point. Checked
// against that rule written out with printf over values across the speedometer's range, halves and their
// neighbours included, and the patterns' own edges.
TEST(FormatNumber, FloatWholePatternsFollowSevenDigitRounding) {
    // Printing with %.6e leaves one digit before the point and six after it, seven in all.
    // 0.49999997f becomes 5.000000e-01, reads back as 0.5, and floor(0.5 + 0.5) gives 1. Adding a
    // half and flooring is rounding away from zero only for values that are not negative, so the
    // callers must pass no others.
    auto expected = [](float v, int zeros) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.6e", static_cast<double>(v));
        const double seven = std::strtod(buf, nullptr);
        const long long n = static_cast<long long>(std::floor(seven + 0.5));
        // Zero starts as no digits at all: it stays empty for "#" and is padded to "000" for three
        // zeros.
        std::string s = n > 0 ? std::to_string(n) : "";
        if (static_cast<int>(s.size()) < zeros) s.insert(0, static_cast<std::size_t>(zeros) - s.size(), '0');
        return s;
    };
    // The fixed seed repeats the same values on every run, and the unsigned arithmetic wraps by
    // definition.
    std::uint32_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Below 100000 seven significant digits still leave two after the point, so 99999.5 and
        // the float just below it, which reads as 99999.49, stay distinguishable.
        const float base = static_cast<float>(seed % 100000u);
        const float offsets[] = {0.0f, 0.3f, 0.49f, 0.5f, 0.51f, 0.7f, static_cast<float>(seed >> 8 & 0xffff) / 65536.0f};
        for (float off : offsets) {
            const float v = base + off;
            // Tries the value and the floats directly below and above it. The lower neighbour is
            // taken towards 0, so a value of 0 stays 0 and never turns negative.
            for (float w : {v, std::nextafter(v, 0.0f), std::nextafter(v, 1e6f)}) {
                ASSERT_EQ(formatNumber(w, "000"), expected(w, 3)) << w;
                ASSERT_EQ(formatNumber(w, "#"), expected(w, 0)) << w;
            }
        }
    }
    // 2.4999999f is stored as exactly 2.5, the nearest float, and so rounds up to 3. 99999.6f
    // gains a digit by rounding. A point with no digits after it, as in "00.", is not printed.
    const struct { float value; const char* pattern; const char* expected; } edges[] = {
        {2.4999999f, "000", "003"}, {0.0f, "000", "000"}, {-0.0f, "000", "000"}, {99999.4f, "0", "99999"},
        {99999.6f, "0", "100000"},  {0.3f, "#", ""},      {7.6f, "00.", "08"},   {7.6f, "00.0", "07.6"},
    };
    for (const auto& c : edges) EXPECT_EQ(formatNumber(c.value, c.pattern), c.expected) << c.value << " " << c.pattern;
    EXPECT_THROW(formatNumber(3.0f, "0x"), std::invalid_argument);
}

TEST(FormatGeneral, DoubleTable) {
    struct Case { double value; const char* expected; };
    // The text is the shortest that reads back as the same double. Plain notation ends at 1E+15 on
    // the large side and below 0.0001 on the small side. The exponent has a sign and at least two
    // digits, and negative zero loses its sign.
    const Case cases[] = {
        {1500, "1500"}, {12.5, "12.5"}, {0.1, "0.1"}, {-2.5, "-2.5"}, {0, "0"}, {-0.0, "0"},
        {1.0 / 3.0, "0.3333333333333333"}, {0.1 + 0.2, "0.30000000000000004"},
        {1e14, "100000000000000"}, {1e15, "1E+15"}, {123456789012345678.0, "1.2345678901234568E+17"},
        {0.0001, "0.0001"}, {0.00001, "1E-05"}, {-1.5e-7, "-1.5E-07"}, {1e100, "1E+100"},
        {std::numeric_limits<double>::infinity(), "Infinity"}, {std::nan(""), "NaN"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatGeneral(c.value), c.expected) << c.expected;
}

TEST(FormatGeneral, FloatTable) {
    struct Case { float value; const char* expected; };
    // Floats need fewer digits to read back and change to an exponent earlier: 16777216 is still
    // plain, 1e8 is not.
    const Case cases[] = {
        {1500.0f, "1500"}, {0.1f, "0.1"}, {1.0f / 3.0f, "0.33333334"}, {5000000.0f, "5000000"},
        {16777216.0f, "16777216"}, {1e8f, "1E+08"}, {3.4028235e38f, "3.4028235E+38"}, {-25.0f, "-25"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatGeneral(c.value), c.expected) << c.expected;
    // An integer keeps all its digits, although a float of this size would be written with an
    // exponent.
    EXPECT_EQ(formatGeneral(2147483647), "2147483647");
    EXPECT_EQ(formatDecimal(-2147483648LL), "-2147483648");
}

TEST(FormatComposite, Items) {
    EXPECT_EQ(formatComposite("{0:00} : {1:00}", {1.0f, 0.0f}), "01 : 00");
    EXPECT_EQ(formatComposite("{0:00} : {1:00}", {0, 1}), "00 : 01");
    EXPECT_EQ(formatComposite("{0:00} : {1:00}", {12.0, 5.0}), "12 : 05");
    EXPECT_EQ(formatComposite("{0:00} : {1:00}", {-0.0f, -0.0f}), "00 : 00");
    EXPECT_EQ(formatComposite("{0}", {12.5}), "12.5");
    EXPECT_EQ(formatComposite("{0}", {0.1f}), "0.1");  // a float arg keeps float digits
    // Items can repeat and stand side by side: 7, then 2 directly followed by 7 again, reads as $7
    // x27.
    EXPECT_EQ(formatComposite("${0} x{1}{0}", {7, 2}), "$7 x27");
    // A doubled brace stands for a literal one, so the outer pairs become single braces around the
    // item.
    EXPECT_EQ(formatComposite("{{{0}}}", {7}), "{7}");
    // The number after the comma is a minimum width: 4 pads on the left, -3 pads on the right.
    EXPECT_EQ(formatComposite("[{0,4}|{1,-3}]", {7, 8}), "[   7|8  ]");
    EXPECT_EQ(formatComposite("no items", {}), "no items");
}

TEST(FormatComposite, MalformedPatternsThrow) {
    // Only one argument is passed, so {1} is out of range. The others are an unclosed item, a
    // stray brace, two items without a numeric index, a width that is no number and an unknown
    // pattern.
    const char* bad[] = {"{1}", "{0", "}", "{x}", "{}", "{0,x}", "{0:Q}"};
    for (const char* p : bad) EXPECT_THROW(formatComposite(p, {1}), std::invalid_argument) << p;
}

}  // namespace
}  // namespace sk
