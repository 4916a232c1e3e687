/*
 * Holds the fast JSON reader, readJsonQuickly, to the results of nlohmann's parser. Well-formed
 * texts and the game's own data files go through both, and sameDocument walks the two results side
 * by side. Texts the fast reader turns down go on to parseJsonText, which must either give
 * nlohmann's document or throw JsonTextError with a line and column. A false from the fast reader
 * therefore does not by itself mean bad JSON. The last test pins the depth limit that both
 * functions take as an argument.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/io/JsonFile.h"

namespace sk::test {
namespace {

using nlohmann::json;

// Same values of the same kinds all the way down (nlohmann's == takes 1, 1u and 1.0 as equal).
::testing::AssertionResult sameDocument(const json& a, const json& b, const std::string& at = "") {
    // nlohmann gives signed, unsigned and floating numbers types of their own, so this check is
    // what tells 1 from 1.0. Past it both sides have the same type, and the branches below need to
    // ask only a.
    if (a.type() != b.type())
        return ::testing::AssertionFailure() << "at '" << at << "': " << a.type_name() << " " << a.dump() << " against "
                                             << b.type_name() << " " << b.dump();
    if (a.is_object()) {
        if (a.size() != b.size()) return ::testing::AssertionFailure() << "at '" << at << "': " << a.size() << " keys against " << b.size();
        for (auto it = a.begin(); it != a.end(); ++it) {
            // With equal sizes, finding each key of a in b proves the key sets equal, so b need
            // not be walked as well. The check has to come before b[it.key()], because operator[]
            // on a const json must not be given an absent key.
            if (!b.contains(it.key())) return ::testing::AssertionFailure() << "at '" << at << "': no key " << it.key();
            if (auto r = sameDocument(it.value(), b[it.key()], at + "/" + it.key()); !r) return r;
        }
        return ::testing::AssertionSuccess();
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return ::testing::AssertionFailure() << "at '" << at << "': " << a.size() << " items against " << b.size();
        for (std::size_t i = 0; i < a.size(); ++i)
            if (auto r = sameDocument(a[i], b[i], at + "/" + std::to_string(i)); !r) return r;
        return ::testing::AssertionSuccess();
    }
    if (a.is_number_float()) {
        double x = a.get<double>(), y = b.get<double>();
        // 0.0 == -0.0 holds, so the sign bit is compared too; otherwise a reader that lost the
        // sign of -0.0 would pass.
        if (x == y && std::signbit(x) == std::signbit(y)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "at '" << at << "': " << a.dump() << " against " << b.dump();
    }
    if (a != b) return ::testing::AssertionFailure() << "at '" << at << "': " << a.dump() << " against " << b.dump();
    return ::testing::AssertionSuccess();
}

// Well-formed texts are read on the fast path exactly as nlohmann's own parser reads them: kinds of numbers,
// escapes, UTF-8, repeated keys, comments and whitespace.
TEST(JsonText, ReadsWhatNlohmannReads) {
    const char* texts[] = {
        "{}", "[]", "[[]]", "{\"a\":{}}", " \t\r\n[ 1 , 2 ]\n",
        "0", "-0", "7", "-7", "123456789012345678", "-123456789012345678",
        "1.5", "-0.0", "-1e-3", "1E+2", "2e0", "0.1", "3.4028234663852886e38", "4.9e-324", "1.7976931348623157e308",
        "123456789.123456789e-5", "[0.30000000000000004, 1e23, 5e-324]",
        "true", "false", "null", "[true,false,null]",
        "\"\"", "\"plain\"", "\"a string longer than the small-string buffer\"",
        R"("\" \\ \/ \b \f \n \r \t")", R"("\u00e9\u20AC\ud83d\ude00\u0000x")", "\"caf\xC3\xA9 \xC2\xBD\xC3\x97 \xE2\x82\xAC \xF0\x9F\x98\x80\"",
        R"({"b":1,"a":2,"b":3})", R"({"k":[{"x":[1,[2,[3]]]},"s"]})",
        "// lead\n{\"a\": /* in */ 1 // tail\n}", "[1]// no newline at the end", "/**/[/***/]/* \n */",
        "[1]\r// cr ends a comment\r", "\xEF\xBB\xBF{\"bom\":true}",
    };
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        json ours;
        // ASSERT rather than EXPECT, since after a failed read there is no document worth
        // comparing.
        ASSERT_TRUE(readJsonQuickly(t, kMaxJsonDepth, true, ours));
        EXPECT_TRUE(sameDocument(ours, json::parse(t, nullptr, true, true)));
    }
    // Left to nlohmann's parser, and read as before.
    for (const char* t : {"1234567890123456789", "18446744073709551615", "18446744073709551616", "-9223372036854775808",
                          "-9223372036854775809", "99999999999999999999999", "1e-400"}) {
        SCOPED_TRACE(t);
        json ours;
        // False means only that the fast reader declines: 1234567890123456789 has 19 digits, while
        // numbers of 18 digits are read above.
        EXPECT_FALSE(readJsonQuickly(t, kMaxJsonDepth, true, ours));
        // The kind of number must survive the detour: 18446744073709551615 still fits 64 unsigned
        // bits, while 18446744073709551616 becomes a double.
        EXPECT_TRUE(sameDocument(parseJsonText(t, kMaxJsonDepth, true), json::parse(t)));
    }
    // Every data file of the game.
    for (auto& e : std::filesystem::recursive_directory_iterator(SKIDLINE_SOURCE_DIR "/assets")) {
        if (e.path().extension() != ".json") continue;
        SCOPED_TRACE(e.path().string());
        // Binary mode hands both parsers the file's bytes unchanged, line ends included.
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
        json ours;
        ASSERT_TRUE(readJsonQuickly(text, kMaxJsonDepth, true, ours));
        EXPECT_TRUE(sameDocument(ours, json::parse(text, nullptr, true, true)));
    }
}

// Anything nlohmann's parser refuses is refused, whatever fails first; the message is its own, with line and column.
TEST(JsonText, RefusesWhatNlohmannRefuses) {
    struct Case {
        // A std::string, because some cases hold a zero byte and are built with an explicit
        // length; a C string would end at that byte.
        std::string text;
        bool comments;
    };
    const Case cases[] = {
        {"", true}, {"   ", true}, {"[1,]", true}, {"{\"a\":1,}", true}, {"{\"a\" 1}", true}, {"{a:1}", true}, {"[1 2]", true},
        {"01", true}, {"1.", true}, {".5", true}, {"-", true}, {"+1", true}, {"1e", true}, {"1e+", true}, {"- 1", true},
        {"tru", true}, {"nul", true}, {"True", true}, {"[1]]", true}, {"{} x", true}, {"[1e400]", true}, {"-1e999", true},
        {"\"open", true}, {"\"tab\there\"", true}, {"\"bad \\x escape\"", true}, {"\"\\u12\"", true},
        {"\"\\udc00\"", true}, {"\"\\ud800x\"", true}, {"\"\\ud800\\u0041\"", true},
        {"\"\xC0\xAF\"", true}, {"\"\xED\xA0\x80\"", true}, {"\"\xF4\x90\x80\x80\"", true}, {"\"\xE2\x82\"", true},
        {"\"\x80\"", true}, {"\"\xF0\x8F\xBF\xBF\"", true},
        {"/* never closed [1]", true}, {"/x [1]", true}, {"[1] /", true}, {"// c\n", true},
        {std::string("1 //\0 2\n", 8), true}, {std::string("[1] /* \0 */", 11), true}, {std::string("[\0]", 3), true},
        {"// c\n[1]", false}, {"[1] /* c */", false},
        {"\xEF\xBB[1]", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        // Tests the table before the code: a case nlohmann accepts would prove nothing below. The
        // base class is caught because [1e400] is an out-of-range error there, not a syntax error.
        EXPECT_THROW(json::parse(c.text, nullptr, true, c.comments), json::exception) << "the case is not bad JSON";
        json ours;
        EXPECT_FALSE(readJsonQuickly(c.text, kMaxJsonDepth, c.comments, ours));
        EXPECT_THROW(parseJsonText(c.text, kMaxJsonDepth, c.comments), JsonTextError);
    }
    // Errors still say where.
    try {
        parseJsonText("{\n  \"a\": [1,\n  2,]\n}", kMaxJsonDepth, true);
        FAIL() << "a trailing comma was read";
    } catch (const JsonTextError& e) {
        EXPECT_EQ(e.line, 3u);
        EXPECT_EQ(e.column, 5u);
        EXPECT_NE(std::string(e.what()).find("syntax error"), std::string::npos) << e.what();
    }
}

TEST(JsonText, DepthLimitCountsEveryBracket) {
    json out;
    std::string deep = std::string(5, '[') + std::string(5, ']');
    // The limit is inclusive: five open brackets pass at 5 and fail at 4.
    EXPECT_TRUE(readJsonQuickly(deep, 5, true, out));
    EXPECT_FALSE(readJsonQuickly(deep, 4, true, out));
    EXPECT_THROW(parseJsonText(deep, 4, true), JsonTextError);
    std::string mixed = "{\"a\":[{\"b\":[1]}]}";
    // Objects and arrays share one count, so { [ { [ makes 4.
    EXPECT_TRUE(readJsonQuickly(mixed, 4, true, out));
    EXPECT_FALSE(readJsonQuickly(mixed, 3, true, out));
    EXPECT_THROW(parseJsonText(mixed, 3, true), JsonTextError);
}

}  // namespace
}  // namespace sk::test
