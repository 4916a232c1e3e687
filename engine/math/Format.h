#pragma once
// engine/math: number-to-text formats used by labels — zero patterns ("000"), composite patterns ("{0:00} : {1:00}")
// and the general format (shortest text that reads back as the same number).
#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>

namespace sk {

// Digit pattern: '0' is a digit always written, '#' a digit written only when significant, one optional '.'
// ("000", "0", "00", "#0.0#"). The value is rounded to the pattern's last decimal place, halves away from zero,
// after first keeping 15 significant digits for a double and 7 for a float. No group separators; a negative value
// keeps its '-' unless it rounds to zero. An empty pattern means the general format. Any other character in the
// pattern throws std::invalid_argument.
std::string formatNumber(double value, std::string_view pattern);
std::string formatNumber(float value, std::string_view pattern);
std::string formatNumber(long long value, std::string_view pattern);
template <std::integral T>
std::string formatNumber(T value, std::string_view pattern) {
    return formatNumber(static_cast<long long>(value), pattern);
}

// General format: a whole value prints without a decimal point ("1500"), any other the shortest digits that read
// back as the same double (or float) ("12.5", "0.1"). Exponent form ("1E+15", "1E-05") once the decimal point would
// sit more than 15 (7 for a float, or the digit count if larger) places right, or more than 3 places left of the
// first digit. NaN prints "NaN", infinities "Infinity" and "-Infinity", and -0 prints "0".
std::string formatGeneral(double value);
std::string formatGeneral(float value);
template <std::integral T>
std::string formatGeneral(T value) {
    return std::to_string(value);
}

// Plain decimal integer, no separators.
std::string formatDecimal(long long value);

// One argument of formatComposite; keeps whether it was an integer, a float or a double.
struct FormatArg {
    enum class Kind { Integer, Float, Double };
    Kind kind;
    long long i = 0;
    double d = 0.0;

    template <std::integral T>
    FormatArg(T v) : kind(Kind::Integer), i(static_cast<long long>(v)) {}
    FormatArg(float v) : kind(Kind::Float), d(v) {}
    FormatArg(double v) : kind(Kind::Double), d(v) {}
};

// Fills "{index[,width][:pattern]}" items from args: the pattern as in formatNumber (none = general format); a
// positive width right-aligns in that many characters, a negative one left-aligns. "{{" and "}}" write braces.
// A malformed item or an index past the arguments throws std::invalid_argument.
std::string formatComposite(std::string_view pattern, std::initializer_list<FormatArg> args);

}  // namespace sk
