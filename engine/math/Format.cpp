/*
 * Turns numbers into text in two stages: a value is first reduced to significant decimal digits
 * with a scale, then those digits are laid out by a zero pattern or in the general format.
 * Patterns take digits rounded to a fixed precision, the general format takes the shortest digits
 * that read back exactly, and integers keep all their digits. Composite formatting parses its
 * items and sends each argument to the number formatter for its kind. No state is kept between
 * calls, and malformed patterns are reported by throwing std::invalid_argument.
 */
#include "engine/math/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace sk {
namespace {

// A number as significant decimal digits: value = 0.d1d2d3... x 10^scale. No leading or trailing zeros in
// digits; zero has no digits.
struct Digits {
    // For example 1500 is "15" with scale 4, and 0.05 is "5" with scale -1.
    std::string digits;
    int scale = 0;
    bool negative = false;
};

void trimTrailingZeros(Digits& n) {
    while (!n.digits.empty() && n.digits.back() == '0') n.digits.pop_back();
    // Zero must carry scale 0, since the layout code writes one integer digit per unit of positive
    // scale.
    if (n.digits.empty()) n.scale = 0;
}

// Parses "d.ddde+XX" (std::to_chars or printf scientific output of a positive finite value).
Digits fromScientific(std::string_view text, bool negative) {
    Digits n;
    n.negative = negative;
    std::size_t e = text.find_first_of("eE");
    for (char c : text.substr(0, e))
        if (c != '.') n.digits.push_back(c);
    int exponent = 0;
    // The text must contain an exponent. std::from_chars does not accept a leading '+', so it is
    // removed first.
    std::string_view exp = text.substr(e + 1);
    if (!exp.empty() && exp.front() == '+') exp.remove_prefix(1);
    std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
    // Scientific text has one digit before the point while Digits has none, hence the extra 1:
    // "1.25e+01" becomes "125" with scale 2.
    n.scale = exponent + 1;
    std::size_t lead = n.digits.find_first_not_of('0');
    if (lead == std::string::npos) return Digits{{}, 0, negative};
    trimTrailingZeros(n);
    return n;
}

// The first `precision` significant digits, correctly rounded.
Digits roundedDigits(double value, int precision) {
    if (value == 0.0) return Digits{{}, 0, std::signbit(value)};
    char buf[64];
    // %e writes one digit ahead of the point, so precision - 1 decimals give `precision`
    // significant digits.
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(value));
    return fromScientific(buf, value < 0.0);
}

// Shortest digits that read back as the same value.
template <class F>
Digits shortestDigits(F value) {
    if (value == F(0)) return Digits{{}, 0, std::signbit(value)};
    char buf[64];
    // The type F matters: to_chars on a float finds the shortest float digits, so 0.1f yields a
    // single 1 rather than the long expansion it would have as a double.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    return fromScientific(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)), value < F(0));
}

Digits integerDigits(long long value) {
    Digits n;
    n.negative = value < 0;
    // Negating in unsigned arithmetic keeps the most negative long long valid, whose magnitude
    // does not fit the signed type.
    unsigned long long u = n.negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    if (u == 0) return n;
    n.digits = std::to_string(u);
    // The scale is the full digit count, so it has to be taken before trailing zeros go: 1500 gets
    // scale 4, then shrinks to "15".
    n.scale = static_cast<int>(n.digits.size());
    trimTrailingZeros(n);
    return n;
}

// Keeps `keep` digits, rounding the rest half away from zero.
void roundAt(Digits& n, int keep) {
    // A negative count means the rounding place lies left of a zero that precedes the first digit,
    // so the value is below half a unit and becomes zero: 0.004 to one decimal has scale -2 and
    // keep -1.
    if (keep < 0) {
        n.digits.clear();
    } else if (static_cast<std::size_t>(keep) < n.digits.size()) {
        bool up = n.digits[static_cast<std::size_t>(keep)] >= '5';
        n.digits.resize(static_cast<std::size_t>(keep));
        if (up) {
            // Carries through trailing nines. 9.96 to one decimal keeps "99", which turns into
            // "00"; the carry runs off the front, so a '1' is inserted and the scale grows from 1
            // to 2, giving 10. With keep 0, 0.5 becomes 1 the same way.
            int i = keep - 1;
            while (i >= 0 && n.digits[static_cast<std::size_t>(i)] == '9') n.digits[static_cast<std::size_t>(i--)] = '0';
            if (i >= 0) {
                ++n.digits[static_cast<std::size_t>(i)];
            } else {
                n.digits.insert(n.digits.begin(), '1');
                ++n.scale;
            }
        }
    }
    trimTrailingZeros(n);
}

struct Pattern {
    int minInteger = 0;   // '0's from the first '0' of the integer part
    int minFraction = 0;  // fraction digits up to the last '0'
    int maxFraction = 0;  // all fraction digits
};

// Splits at the first '.', so a second one ends up in the fraction part and is rejected there.
// "#0.0#" gives minInteger 1, minFraction 1 and maxFraction 2.
Pattern parsePattern(std::string_view pattern) {
    Pattern p;
    std::size_t dot = pattern.find('.');
    std::string_view whole = pattern.substr(0, dot);
    std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : pattern.substr(dot + 1);
    auto bad = [&] {
        return std::invalid_argument("unsupported number pattern \"" + std::string(pattern) +
                                     "\": use '0', '#' and one '.', as in \"000\" or \"0.0#\"");
    };
    for (char c : whole)
        if (c != '0' && c != '#') throw bad();
    for (char c : fraction)
        if (c != '0' && c != '#') throw bad();
    // Everything after the first '0' counts as required, including a later '#': "0#" demands two
    // integer digits. The fraction mirrors this up to its last '0'.
    std::size_t firstZero = whole.find('0');
    if (firstZero != std::string_view::npos) p.minInteger = static_cast<int>(whole.size() - firstZero);
    std::size_t lastZero = fraction.rfind('0');
    if (lastZero != std::string_view::npos) p.minFraction = static_cast<int>(lastZero + 1);
    p.maxFraction = static_cast<int>(fraction.size());
    return p;
}

std::string applyPattern(Digits n, std::string_view pattern) {
    Pattern p = parsePattern(pattern);
    // The digits to keep are those before the point plus the allowed decimals. Rounding must come
    // before the layout because a carry can change the scale, and a value rounded to zero loses
    // its sign below.
    roundAt(n, n.scale + p.maxFraction);
    std::string whole;
    // Trimmed zeros are written back here. A scale of zero or less leaves the integer part empty,
    // so 0.5 with "#.0" prints ".5".
    for (int i = 0; i < n.scale; ++i)
        whole.push_back(static_cast<std::size_t>(i) < n.digits.size() ? n.digits[static_cast<std::size_t>(i)] : '0');
    if (static_cast<int>(whole.size()) < p.minInteger) whole.insert(0, static_cast<std::size_t>(p.minInteger) - whole.size(), '0');
    std::string fraction;
    for (int i = 0; i < p.maxFraction; ++i) {
        // A negative index stands for a zero between the point and the first digit: 0.05 has scale
        // -1, so its first decimal is '0' and its second is '5'.
        int idx = n.scale + i;
        bool inside = idx >= 0 && static_cast<std::size_t>(idx) < n.digits.size();
        fraction.push_back(inside ? n.digits[static_cast<std::size_t>(idx)] : '0');
    }
    while (static_cast<int>(fraction.size()) > p.minFraction && fraction.back() == '0') fraction.pop_back();
    std::string out = (n.negative && !n.digits.empty()) ? "-" : "";
    out += whole;
    if (!fraction.empty()) out += "." + fraction;
    return out;
}

std::string applyGeneral(const Digits& n, int precision) {
    if (n.digits.empty()) return "0";
    int maxDigits = std::max(static_cast<int>(n.digits.size()), precision);
    // Allowing for the digit count keeps long exact values plain: 16777216 as a float has eight
    // digits and scale 8, so it stays as it is, while 1e7f has one digit and the same scale and
    // prints "1E+07". At the small end 0.0001 has scale -3 and stays plain; 0.00001 has scale -4
    // and does not.
    bool scientific = n.scale > maxDigits || n.scale < -3;
    int point = scientific ? 1 : n.scale;
    std::string out = n.negative ? "-" : "";
    // Counts the digits already written before the point; whatever is left becomes the fraction.
    // "125" with scale 2 writes "12", then ".5".
    std::size_t next = 0;
    if (point > 0) {
        for (int i = 0; i < point; ++i) out.push_back(next < n.digits.size() ? n.digits[next++] : '0');
    } else {
        out.push_back('0');
    }
    if (next < n.digits.size() || point < 0) {
        out.push_back('.');
        for (int i = point; i < 0; ++i) out.push_back('0');
        out.append(n.digits, next);
    }
    if (scientific) {
        // Moving one digit in front of the point lowers the exponent by one compared with the
        // scale.
        int e = n.scale - 1;
        char buf[16];
        std::snprintf(buf, sizeof buf, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
        out += buf;
    }
    return out;
}

const char* nonFinite(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0.0 ? "-Infinity" : "Infinity";
}

// These limits serve twice: as the precision a value is rounded to before a pattern applies, and
// as the threshold at which the general format switches to an exponent.
constexpr int kDoubleDigits = 15;
constexpr int kFloatDigits = 7;

}  // namespace

std::string formatNumber(double value, std::string_view pattern) {
    if (pattern.empty()) return formatGeneral(value);
    if (!std::isfinite(value)) return nonFinite(value);
    // Rounding to 15 digits first hides binary noise: 2.675 is stored slightly low, but reads as
    // 2.675 here and prints "2.68" with "0.00".
    return applyPattern(roundedDigits(value, kDoubleDigits), pattern);
}

std::string formatNumber(float value, std::string_view pattern) {
    if (pattern.empty()) return formatGeneral(value);
    if (!std::isfinite(value)) return nonFinite(value);
    // A whole-number pattern and a value well clear of a half (a speedometer, every frame): rounding to seven
    // digits moves a value below 1e5 by at most 0.005, so it cannot decide the result and printf is not needed.
    if (value >= 0.0f && value < 1e5f) {
        const Pattern p = parsePattern(pattern);
        const float whole = std::floor(value), fraction = value - whole;
        if (p.maxFraction == 0 && std::fabs(fraction - 0.5f) > 0.01f) {
            const long long n = static_cast<long long>(whole) + (fraction > 0.5f ? 1 : 0);
            // Zero starts as empty text, as in applyPattern, so "#" writes nothing and "000" pads
            // to "000". 59.7 with "000" gives "060".
            std::string out = n > 0 ? std::to_string(n) : std::string();
            if (static_cast<int>(out.size()) < p.minInteger) out.insert(0, static_cast<std::size_t>(p.minInteger) - out.size(), '0');
            return out;
        }
    }
    return applyPattern(roundedDigits(value, kFloatDigits), pattern);
}

std::string formatNumber(long long value, std::string_view pattern) {
    if (pattern.empty()) return formatDecimal(value);
    return applyPattern(integerDigits(value), pattern);
}

std::string formatGeneral(double value) {
    if (!std::isfinite(value)) return nonFinite(value);
    return applyGeneral(shortestDigits(value), kDoubleDigits);
}

std::string formatGeneral(float value) {
    if (!std::isfinite(value)) return nonFinite(value);
    return applyGeneral(shortestDigits(value), kFloatDigits);
}

std::string formatDecimal(long long value) { return std::to_string(value); }

std::string formatComposite(std::string_view pattern, std::initializer_list<FormatArg> args) {
    auto bad = [&](const std::string& why) {
        return std::invalid_argument("bad format pattern \"" + std::string(pattern) + "\": " + why);
    };
    std::string out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        char c = pattern[i];
        if (c == '}') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '}') {
                out.push_back('}');
                i += 2;
                continue;
            }
            throw bad("a lone '}' (write \"}}\" for a brace)");
        }
        if (c != '{') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out.push_back('{');
            i += 2;
            continue;
        }
        // An item ends at the first '}', so its number pattern cannot contain a brace.
        std::size_t close = pattern.find('}', i);
        if (close == std::string_view::npos) throw bad("an item is not closed with '}'");
        std::string_view item = pattern.substr(i + 1, close - i - 1);
        i = close + 1;

        // The colon is split off before the comma, so a comma counts as a width separator just
        // when it precedes the pattern: "{0,5:00}" gives index 0, width 5 and pattern "00".
        std::size_t colon = item.find(':');
        std::string_view format = colon == std::string_view::npos ? std::string_view{} : item.substr(colon + 1);
        std::string_view head = item.substr(0, colon);
        std::size_t comma = head.find(',');
        std::string_view indexText = head.substr(0, comma);
        std::size_t index = 0;
        auto [ip, iec] = std::from_chars(indexText.data(), indexText.data() + indexText.size(), index);
        // The number must fill its whole field; spaces, signs, overflow or an empty field are
        // refused.
        if (iec != std::errc() || ip != indexText.data() + indexText.size() || indexText.empty())
            throw bad("\"" + std::string(item) + "\" does not start with an argument number");
        if (index >= args.size())
            throw bad("argument " + std::to_string(index) + " is missing (" + std::to_string(args.size()) + " given)");
        int width = 0;
        if (comma != std::string_view::npos) {
            std::string_view w = head.substr(comma + 1);
            auto [wp, wec] = std::from_chars(w.data(), w.data() + w.size(), width);
            if (wec != std::errc() || wp != w.data() + w.size() || w.empty())
                throw bad("\"" + std::string(item) + "\" has a bad width");
        }

        const FormatArg& a = args.begin()[index];
        std::string text;
        switch (a.kind) {
            case FormatArg::Kind::Integer: text = formatNumber(a.i, format); break;
            // The value was widened from float, so casting back is exact and selects the float
            // overload with its seven-digit precision.
            case FormatArg::Kind::Float: text = formatNumber(static_cast<float>(a.d), format); break;
            case FormatArg::Kind::Double: text = formatNumber(a.d, format); break;
        }
        // Width is a minimum: longer text is kept whole. With 7, "{0,3}" puts two spaces before it
        // and "{0,-3}" two after.
        std::size_t pad = static_cast<std::size_t>(std::abs(width));
        if (text.size() < pad) {
            if (width > 0) text.insert(0, pad - text.size(), ' ');
            else text.append(pad - text.size(), ' ');
        }
        out += text;
    }
    return out;
}

}  // namespace sk
