/*
 * Exercises JSON parsing, writing and comparison with tables of small cases, checked exactly, down
 * to byte offsets in errors and bytes in output. Text goes through JSON::parse into a JSONValue,
 * whose kind separates integers from reals, and JSON::format turns it back into text; several
 * tests chain the two so that a loss on either side shows. Equality comes in two strengths: ==
 * treats 1 and 1.0 as equal, sameForm tells them apart, and both ignore key order. One test
 * switches the process locale and puts it back. The round-trip tests read data files below
 * TW_TEST_DATA_DIR.
 */
#include "core/JSONValue.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace tarnwell::testing {

using namespace tarnwell::core;

namespace {

// Reads in binary mode so that line endings reach the byte-for-byte comparisons unchanged. A file
// that cannot be opened records a failure but does not stop the test; the result is then empty,
// which is why callers assert that it is not.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot open " << path;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Wraps the inner text in depth pairs of brackets: nested(2, "1") gives "[[1]]". The depth must
// not be negative, since the cast would turn it into an enormous length.
std::string nested(int depth, std::string_view inner)
{
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(inner) +
           std::string(static_cast<std::size_t>(depth), ']');
}

} // namespace

TEST(JSONParse, ErrorsReportReasonAndByteOffset)
{
    struct Case
    {
        // A std::string rather than a C string, because one row holds a NUL byte that would
        // otherwise end the input early.
        std::string input;
        const char* reason;
        // Counted in bytes from 0 over the whole input, leading whitespace included.
        std::size_t position;
    };
    const std::vector<Case> cases = {
        {"", "Expecting value", 0},
        {"  ", "Expecting value", 2},
        {"\xEF\xBB\xBF{}", "Expecting value", 0}, // a byte-order mark is not whitespace
        {"\f1", "Expecting value", 0},
        {"[1,]", "Expecting value", 3},
        {"[1 2]", "Expecting ',' delimiter", 3},
        {"[1", "Expecting ',' delimiter", 2},
        {"[", "Expecting value", 1},
        {"{\"a\" 1", "Expecting ':' delimiter", 5},
        {"{\"a\"", "Expecting ':' delimiter", 4},
        {"{\"a\":1 \"b\":2}", "Expecting ',' delimiter", 7},
        {"{\"a\":1,}", "Expecting property name enclosed in double quotes", 7},
        {"{ a:1}", "Expecting property name enclosed in double quotes", 2},
        {"{", "Expecting property name enclosed in double quotes", 1},
        {"\"abc", "Unterminated string", 4},
        {"\"abc\\", "Unterminated string", 5},
        {"\"a\tb\"", "Invalid control character", 2},
        {"[\"\x01\"]", "Invalid control character", 2},
        {"\"\\x\"", "Invalid \\escape", 3},
        {"  \"ab\\'\"", "Invalid \\escape", 7},
        {"\"\\u+041\"", "Invalid \\uXXXX escape", 3},
        {"\"\\u-000\"", "Invalid \\uXXXX escape", 3},
        {"\"\\u12\"", "Invalid \\uXXXX escape", 3},
        {"\"\\u", "Invalid \\uXXXX escape", 3},
        {"\"\\ud83d\\uZZZZ\"", "Invalid \\uXXXX escape", 9}, // the look-ahead fails at its own digit
        {"[\"a\xFF\"]", "Invalid UTF-8", 5},
        {"\"\xC0\xAF\"", "Invalid UTF-8", 4},     // overlong slash
        {"\"\xED\xA0\x80\"", "Invalid UTF-8", 5}, // encoded surrogate
        {"\"\xC3\"", "Invalid UTF-8", 3},         // truncated sequence
        {"1e999", "Number out of range", 5},
        {"-1e400", "Number out of range", 6},
        {"[1e999]", "Number out of range", 6},
        {"-", "Expecting value", 0},
        {"+1", "Expecting value", 0},
        {".5", "Expecting value", 0},
        {"-x", "Expecting value", 0},
        {"1.", "Expecting value", 2},
        {"1.e5", "Expecting value", 2},
        {"1e", "Expecting value", 2},
        {"1e+", "Expecting value", 3},
        {"[1, tru]", "Expecting value", 4},
        {"nul", "Expecting value", 0},
        {"True", "Expecting value", 0},
        {"truex", "Extra data", 4},
        {"01", "Extra data", 1},
        {"{} x", "Extra data", 3},
        {"[] []", "Extra data", 3},
        {std::string("1 \0", 3), "Extra data", 2},
    };
    for (const auto& c : cases) {
        // PrintToString quotes the input and escapes unprintable bytes, so control characters and
        // the NUL stay readable in a failure message.
        SCOPED_TRACE(::testing::PrintToString(c.input));
        // Caught by hand instead of with EXPECT_THROW, because the fields of the exception are
        // checked as well. An exception of another type is not caught here and ends the whole
        // test.
        try {
            (void)JSON::parse(c.input);
            ADD_FAILURE() << "parsed without error";
        } catch (const JSONParseError& error) {
            EXPECT_EQ(error.reason(), c.reason);
            EXPECT_EQ(error.position(), c.position);
            // The description is the reason and the offset joined, for example "Expecting value:
            // char 3" for "[1,]"; what() must carry the same text.
            EXPECT_EQ(error.description(), std::string(c.reason) + ": char " + std::to_string(c.position));
            EXPECT_STREQ(error.what(), error.description().c_str());
        }
    }
}

// The spelling decides the kind. A fraction or an exponent makes a real, even for a whole number
// such as 1E2, and plain digits make an integer as long as they fit in 64 signed bits.
TEST(JSONParse, ScalarsKeepTheirIntegerOrDoubleForm)
{
    struct Case
    {
        const char* input;
        JSONValue::Kind kind;
        const char* written;
    };
    // The rows around the 64-bit limits show the switch: 9223372036854775807 stays an integer, and
    // one more becomes a real written as 9.223372036854776e+18. An integer has no negative zero,
    // so "-0" is written as 0, while "-0.0" is a real and keeps its sign.
    const std::vector<Case> cases = {
        {"3", JSONValue::Kind::integer, "3"},
        {" \t\r\n null \n", JSONValue::Kind::null, "null"},
        {"\"x\"", JSONValue::Kind::string, "\"x\""},
        {"-0", JSONValue::Kind::integer, "0"},
        {"-0.0", JSONValue::Kind::real, "-0.0"},
        {"1E2", JSONValue::Kind::real, "100.0"},
        {"1.0", JSONValue::Kind::real, "1.0"},
        {"2.50", JSONValue::Kind::real, "2.5"},
        {"9223372036854775807", JSONValue::Kind::integer, "9223372036854775807"},
        {"-9223372036854775808", JSONValue::Kind::integer, "-9223372036854775808"},
        {"9223372036854775808", JSONValue::Kind::real, "9.223372036854776e+18"},
        {"-9223372036854775809", JSONValue::Kind::real, "-9.223372036854776e+18"},
        {"1765968123.482913", JSONValue::Kind::real, "1765968123.482913"},
        {"0e0", JSONValue::Kind::real, "0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const JSONValue value = JSON::parse(c.input);
        EXPECT_EQ(value.kind(), c.kind);
        EXPECT_EQ(JSON::format(value), c.written);
    }
    // The sign bit has to be read directly, because -0.0 == 0.0 holds and a plain comparison would
    // pass even if the sign were lost.
    EXPECT_TRUE(std::signbit(*JSON::parse("-0.0").doubleValue()));
    // This value is 2 to the power 63, which a double holds exactly, so exact equality is a fair
    // check here.
    EXPECT_EQ(JSON::parse("9223372036854775808").doubleValue(), 9223372036854775808.0);
}

// A surrogate escape without its partner does not fail the parse; it becomes U+FFFD, the bytes EF
// BF BD.
TEST(JSONParse, StringEscapesAndSurrogates)
{
    struct Case
    {
        const char* input;
        std::string text;
    };
    const std::vector<Case> cases = {
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
        {R"("\ud83d")", "\xEF\xBF\xBD"},
        {R"("\ude00")", "\xEF\xBF\xBD"},
        {R"("\ud83dx")", "\xEF\xBF\xBDx"},
        {R"("\ud83d\u0041")", "\xEF\xBF\xBD"
                              "A"},
        {R"("\ud83d\ud83d\ude00")", "\xEF\xBF\xBD\xF0\x9F\x98\x80"}, // the second high pairs
        {R"("\ud83d\n")", "\xEF\xBF\xBD\n"},
        {R"("\u00e9")", "\xC3\xA9"},
        {R"("\u0000")", std::string(1, '\0')},
        {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        {"\"\x7F\xC3\xA9\"", "\x7F\xC3\xA9"}, // raw DEL and raw é are accepted
        {"\"\xF4\x8F\xBF\xBF\"", "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const JSONValue value = JSON::parse(c.input);
        // Must be an assertion that stops the test, since the next line dereferences the result of
        // stringValue().
        ASSERT_TRUE(value.isString());
        EXPECT_EQ(*value.stringValue(), c.text);
    }
}

// Depth is the number of containers around a value, and a scalar counts as a value too. A value at
// depth 511 is accepted and one at depth 512 is refused, whether the containers are arrays or
// objects.
TEST(JSONParse, NestingLimit)
{
    EXPECT_TRUE(JSON::parse(nested(511, "1")).isArray());
    EXPECT_TRUE(JSON::parse(nested(512, "")).isArray()); // the innermost [] stands at depth 511
    try {
        (void)JSON::parse(nested(512, "1"));
        ADD_FAILURE() << "512 levels parsed";
    } catch (const JSONParseError& error) {
        EXPECT_EQ(error.reason(), "Nesting too deep");
        // The 512 opening brackets fill offsets 0 to 511, so the refused 1 is at 512.
        EXPECT_EQ(error.position(), 512U);
    }
    std::string objects;
    // Each round adds five bytes, so the [] that follows starts at offset 2560 with 512 objects
    // around it. The objects are never closed; the depth error has to come before the parser could
    // notice that.
    for (int i = 0; i < 512; ++i) {
        objects += "{\"k\":";
    }
    try {
        (void)JSON::parse(objects + "[]");
        ADD_FAILURE() << "512 object levels parsed";
    } catch (const JSONParseError& error) {
        EXPECT_EQ(error.reason(), "Nesting too deep");
        EXPECT_EQ(error.position(), objects.size());
    }
    // Far deeper input fails with the message, not with a stack overflow.
    EXPECT_THROW((void)JSON::parse(std::string(1'000'000, '[')), JSONParseError);
}

// A repeated key overwrites the value in place instead of adding a second member or moving the key
// to the end.
TEST(JSONParse, RepeatedKeysKeepFirstPositionAndLastValue)
{
    const JSONValue twice = JSON::parse(R"({"a": 1, "a": 2})");
    ASSERT_TRUE(twice.isObject());
    EXPECT_EQ(twice.objectValue()->keys(), std::vector<std::string>{"a"});
    EXPECT_EQ(twice.objectValue()->get("a")->intValue(), 2);

    const JSONValue bab = JSON::parse(R"({"b": 1, "a": 2, "b": 3})");
    EXPECT_EQ(bab.objectValue()->keys(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(bab.objectValue()->get("b")->intValue(), 3);

    // Large objects take the indexed path; the rule is the same.
    std::string text = "{";
    // Each member ends with a comma, so the two repeated keys can be appended directly. The text
    // then holds 102 members for 100 distinct keys.
    for (int i = 0; i < 100; ++i) {
        text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    }
    text += "\"k3\": \"again\", \"k0\": null}";
    const JSONValue big = JSON::parse(text);
    // The reference points into big, which has to stay alive while it is used.
    const JSONObject& object = *big.objectValue();
    // Stops the test on a wrong size, because the checks below index into the list of keys.
    ASSERT_EQ(object.size(), 100U);
    EXPECT_EQ(object.keys().front(), "k0");
    EXPECT_TRUE(object.get("k0")->isNull());
    // Key k3 must still be fourth although its final value was read after k99.
    EXPECT_EQ(object.keys()[3], "k3");
    EXPECT_EQ(*object.get("k3")->stringValue(), "again");
    EXPECT_EQ(object.keys().back(), "k99");
}

// Each level is indented by two spaces, empty containers stay on one line at any depth, and the
// result has no newline at its end.
TEST(JSONWrite, Layout)
{
    const JSONValue value = JSON::parse(R"({"a": 1, "b": [true, 2.5], "c": {}})");
    EXPECT_EQ(JSON::format(value), "{\n"
                                   "  \"a\": 1,\n"
                                   "  \"b\": [\n"
                                   "    true,\n"
                                   "    2.5\n"
                                   "  ],\n"
                                   "  \"c\": {}\n"
                                   "}");
    EXPECT_EQ(JSON::format(JSON::parse("[[]]")), "[\n  []\n]");
    EXPECT_EQ(JSON::format(JSON::parse("[{}, null, false, \"\"]")), "[\n  {},\n  null,\n  false,\n  \"\"\n]");

    std::string out = "x = ";
    // write() appends to what the string already holds. The level of 2 applies from the second
    // line on: the opening brace follows "x = " directly, the member is indented by (2 + 1) * 2 =
    // 6 spaces and the closing brace by 2 * 2 = 4.
    JSON::write(JSON::parse(R"({"k": [1]})"), 2, NonASCII::escape, out);
    EXPECT_EQ(out, "x = {\n      \"k\": [\n        1\n      ]\n    }");
}

// A real is always written with a fraction or an exponent, so that it cannot be read back as an
// integer. The digits are the fewest that still give the same double, as in 0.1 or
// 0.3333333333333333.
TEST(JSONWrite, Numbers)
{
    struct Case
    {
        JSONValue value;
        const char* text;
    };
    // Plain notation covers magnitudes from 0.0001 up to but not including 1e16:
    // 9999999999999998.0 is written out, while 1e16 becomes 1e+16 and 1e-5 becomes 1e-05. The
    // exponent has a sign and at least two digits. JSONValue::number makes a real even from a
    // whole argument, hence "-12.0".
    const std::vector<Case> cases = {
        {JSONValue(1), "1"},
        {JSONValue(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {JSONValue::number(1.0), "1.0"},
        {JSONValue::number(0.0), "0.0"},
        {JSONValue::number(-0.0), "-0.0"},
        {JSONValue::number(-12), "-12.0"},
        {JSONValue::number(0.5), "0.5"},
        {JSONValue::number(0.1), "0.1"},
        {JSONValue::number(12.5), "12.5"},
        {JSONValue::number(1e15), "1000000000000000.0"},
        {JSONValue::number(9999999999999998.0), "9999999999999998.0"},
        {JSONValue::number(1e16), "1e+16"},
        {JSONValue::number(-2e16), "-2e+16"},
        {JSONValue::number(1.5e300), "1.5e+300"},
        {JSONValue::number(123456.789), "123456.789"},
        {JSONValue::number(0.0001), "0.0001"},
        {JSONValue::number(0.00012), "0.00012"},
        {JSONValue::number(1e-5), "1e-05"},
        {JSONValue::number(1e-7), "1e-07"},
        {JSONValue::number(-2.5e-10), "-2.5e-10"},
        {JSONValue::number(5e-324), "5e-324"},
        {JSONValue::number(std::numeric_limits<double>::max()), "1.7976931348623157e+308"},
        {JSONValue::number(1.0 / 3.0), "0.3333333333333333"},
        {JSONValue::number(4503599627370495.5), "4503599627370495.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(JSON::format(c.value), c.text);
        // Every text reads back as the same value in the same form.
        const JSONValue back = JSON::parse(c.text);
        // The kind needs its own check, because == would accept an integer 1 in place of the real
        // 1.0.
        EXPECT_EQ(back.kind(), c.value.kind());
        EXPECT_EQ(back, c.value);
    }
}

// JSON has no spelling for NaN or an infinity: the writer refuses them wherever they stand, so no
// file ever holds "nan" that no reader could take back.
TEST(JSONWrite, RefusesNumbersThatAreNotFinite)
{
    for (const double number :
         {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        // formatDouble has to return some text even for these numbers, since a throw here would
        // end the test. The refusal belongs to format().
        SCOPED_TRACE(JSON::formatDouble(number));
        const JSONValue bad = JSONValue::number(number);
        // The same bad number is tried alone, after a good array element, and two objects deep, so
        // a check on the outermost value alone would not pass.
        for (const JSONValue& value : {bad, JSONValue(JSONValue::Array{JSONValue(1), bad}),
                                       JSONValue(JSONObject{{"a", JSONValue(JSONObject{{"b", bad}})}})}) {
            EXPECT_THROW((void)JSON::format(value), JSONWriteError);
        }
    }
}

// German formatting uses a comma as the decimal separator, so number code that followed the C
// locale would write "0,5" and stop reading "2.25" at the point.
TEST(JSONWrite, FormatDoubleIgnoresTheCLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string that the pointer
    // refers to.
    const std::string saved = previous != nullptr ? previous : "C";
    // A failed setlocale leaves the locale as it was, so the test can be skipped without restoring
    // anything.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    }
    // All results are collected while the German locale is active and compared after it has been
    // restored, so the checks themselves run under the saved locale.
    const std::string half = JSON::formatDouble(0.5);
    const std::string whole = JSON::formatDouble(3.0);
    const std::string tiny = JSON::formatDouble(1.5e-7);
    const JSONValue parsed = JSON::parse("[2.25, 1e2]");
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(half, "0.5");
    EXPECT_EQ(whole, "3.0");
    EXPECT_EQ(tiny, "1.5e-07");
    EXPECT_EQ((*parsed.arrayValue())[0].doubleValue(), 2.25);
    EXPECT_EQ((*parsed.arrayValue())[1].doubleValue(), 100.0);
}

// Escape mode writes pure ASCII, DEL included, and splits characters above U+FFFF into a surrogate
// pair. Keep mode leaves valid UTF-8 and DEL as raw bytes. Quotes, backslashes and control
// characters below 0x20 are escaped in both modes, and the slash in neither.
TEST(JSONWrite, StringsInBothModes)
{
    struct Case
    {
        std::string text;
        const char* escaped;
        const char* kept;
    };
    // The number of U+FFFD marks follows the malformed bytes. ED cannot be followed by A0, so the
    // three bytes ED A0 80 give three marks, while E2 82 is the valid start of a longer sequence
    // and gives one. The literals around "b" are split because b is a hex digit and would extend
    // the escape before it.
    const std::vector<Case> cases = {
        {"\xC3\xA9", R"("\u00e9")", "\"\xC3\xA9\""},
        {"\xF0\x9F\x98\x80", R"("\ud83d\ude00")", "\"\xF0\x9F\x98\x80\""},
        {"\x7F", R"("\u007f")", "\"\x7F\""},
        {"\xE2\x80\x99", R"("\u2019")", "\"\xE2\x80\x99\""},
        {"a/b", R"("a/b")", R"("a/b")"},
        {"\x1F\x1B", R"("\u001f\u001b")", R"("\u001f\u001b")"},
        {std::string(1, '\0'), R"("\u0000")", R"("\u0000")"},
        {"\"\\\b\f\n\r\t", R"("\"\\\b\f\n\r\t")", R"("\"\\\b\f\n\r\t")"},
        // Text that is not UTF-8 (from a path, say) is written with U+FFFD, never as raw bytes.
        {"a\xFF"
         "b",
         R"("a\ufffdb")",
         "\"a\xEF\xBF\xBD"
         "b\""},
        {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xE2\x82", R"("\ufffd")", "\"\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(JSON::format(JSONValue(c.text), NonASCII::escape), c.escaped);
        EXPECT_EQ(JSON::format(JSONValue(c.text), NonASCII::keep), c.kept);
    }
    // Keys follow the same mode.
    const JSONObject object{{"caf\xC3\xA9", 1}};
    EXPECT_EQ(JSON::format(object, NonASCII::escape), "{\n  \"caf\\u00e9\": 1\n}");
    EXPECT_EQ(JSON::format(object, NonASCII::keep), "{\n  \"caf\xC3\xA9\": 1\n}");
}

// Stricter than ==: 10 and 10.0 differ at any depth, while the order of keys in an object still
// does not matter.
TEST(JSONValueTest, SameFormAlsoComparesNumberForms)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {R"({"x": 1, "y": [true, "s"]})", R"({"y": [true, "s"], "x": 1})", true},
        {R"({"timeout": 10})", R"({"timeout": 10.0})", false},
        {"[1, [2.5, {}]]", "[1, [2.5, {}]]", true},
        {"[1, [2, {}]]", "[1, [2.0, {}]]", false},
        {R"({"a": 1})", R"({"a": 1, "b": 1})", false},
        {"1", "true", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const JSONValue a = JSON::parse(c.a);
        const JSONValue b = JSON::parse(c.b);
        EXPECT_EQ(sameForm(a, b), c.same);
        // Both directions are checked because a comparison that walked one side alone would find
        // each member of {"a": 1} in {"a": 1, "b": 1} and call them the same.
        EXPECT_EQ(sameForm(b, a), c.same);
    }
}

// Objects above the linear-search size are compared through an index (a settings file can hold
// tens of thousands of keys; looked up one by one, the comparison grew with the square of them).
TEST(JSONValueTest, SameFormOfLargeObjectsIgnoresOrderAndSeesEveryForm)
{
    // The members are kept in vectors so that a single entry can be changed and the object built
    // again from the list.
    std::vector<JSONObject::Member> forward;
    std::vector<JSONObject::Member> backward;
    constexpr int size = 20000;
    for (int i = 0; i < size; ++i) {
        forward.emplace_back("k" + std::to_string(i), JSONValue(i));
        backward.emplace_back("k" + std::to_string(size - 1 - i), JSONValue(size - 1 - i));
    }
    const JSONValue a(JSONObject{forward});
    EXPECT_TRUE(sameForm(a, JSONValue(JSONObject{backward})));

    // Entry 123 of the reversed list is k19876, since 20000 - 1 - 123 = 19876; its value changes
    // from an integer to a real of the same size.
    backward[123].second = JSONValue::number(size - 1 - 123); // equal under ==, another form
    const JSONValue otherForm(JSONObject{backward});
    EXPECT_EQ(a, otherForm);
    EXPECT_FALSE(sameForm(a, otherForm));

    // The integer form is put back and the key changed instead. Both objects still have 20000
    // members, so comparing sizes is not enough to tell them apart.
    backward[123] = {"renamed", JSONValue(size - 1 - 123)};
    EXPECT_FALSE(sameForm(a, JSONValue(JSONObject{backward})));
}

// Numbers compare by value across the two kinds, but a boolean equals no number: true is not 1 and
// false is not 0. Arrays depend on order, objects do not.
TEST(JSONValueTest, Equality)
{
    struct Case
    {
        JSONValue a;
        JSONValue b;
        bool equal;
    };
    const JSONValue nan = JSONValue::number(std::nan(""));
    // 9007199254740993 is 2 to the power 53 plus 1, which a double cannot hold. Against a real it
    // is rounded to 9007199254740992 and so compares equal, but against the integer
    // 9007199254740992 it does not. NaN differs even from itself, as usual for floating point.
    const std::vector<Case> cases = {
        {JSON::parse(R"({"x": 1, "y": 2})"), JSON::parse(R"({"y": 2.0, "x": 1})"), true},
        {JSON::parse("[1, 2]"), JSON::parse("[2, 1]"), false},
        {JSON::parse("[1, 2]"), JSON::parse("[1, 2, 3]"), false},
        {JSONValue(true), JSONValue(1), false},
        {JSONValue(false), JSONValue(0), false},
        {JSONValue(false), JSONValue(nullptr), false},
        {JSONValue(1), JSONValue::number(1.0), true},
        {JSONValue(2), JSONValue::number(2.5), false},
        // Two integers compare exactly, even where doubles could not tell them apart.
        {JSON::parse("9007199254740993"), JSON::parse("9007199254740992"), false},
        {JSON::parse("9007199254740993"), JSON::parse("9007199254740992.0"), true},
        {JSONValue::number(0.0), JSONValue::number(-0.0), true},
        {nan, nan, false},
        {JSONValue(nullptr), JSONValue(nullptr), true},
        {JSONValue("1"), JSONValue(1), false},
        {JSONValue(""), JSONValue(nullptr), false},
        {JSON::parse("{}"), JSON::parse("[]"), false},
        {JSON::parse(R"({"a": 1})"), JSON::parse(R"({"a": 1, "b": 1})"), false},
        {JSON::parse(R"({"a": 1})"), JSON::parse(R"({"b": 1})"), false},
        // Strings and keys compare byte for byte: precomposed é differs from e + U+0301.
        {JSONValue("\xC3\xA9"), JSONValue("e\xCC\x81"), false},
        {JSON::parse("{\"\xC3\xA9\": 1}"), JSON::parse("{\"e\xCC\x81\": 1}"), false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        EXPECT_EQ(cases[i].a == cases[i].b, cases[i].equal);
        EXPECT_EQ(cases[i].b == cases[i].a, cases[i].equal);
    }
    // Large objects compare without regard to order too.
    JSONObject forward;
    JSONObject backward;
    // Both objects get the same 40 pairs, one from k0 upwards and the other from k39 downwards.
    for (int i = 0; i < 40; ++i) {
        forward.set("k" + std::to_string(i), i);
        backward.set("k" + std::to_string(39 - i), 39 - i);
    }
    EXPECT_EQ(forward, backward);
    // 7.5 is needed here, as a real 7.0 would still equal the integer 7.
    backward.set("k7", 7.5);
    EXPECT_NE(forward, backward);
}

// Null, false, zero of either kind and sign, and empty strings, arrays and objects are falsy.
// Content is not looked into, so "0", [0] and {"a": null} are truthy, and so is NaN.
TEST(JSONValueTest, TruthAndAccessors)
{
    struct Case
    {
        JSONValue value;
        bool truthy;
    };
    const std::vector<Case> cases = {
        {JSONValue(false), false},
        {JSONValue(true), true},
        {JSONValue(0), false},
        {JSONValue(-3), true},
        {JSONValue::number(0.0), false},
        {JSONValue::number(-0.0), false},
        {JSONValue::number(std::nan("")), true},
        {JSONValue(""), false},
        {JSONValue("0"), true},
        {JSONValue(JSONValue::Array{}), false},
        {JSON::parse("[0]"), true},
        {JSONValue(JSONObject{}), false},
        {JSON::parse(R"({"a": null})"), true},
        {JSONValue(nullptr), false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        EXPECT_EQ(cases[i].value.isTruthy(), cases[i].truthy);
    }

    EXPECT_FALSE(JSONValue(true).isNumber());
    EXPECT_FALSE(JSONValue(true).doubleValue().has_value());
    // doubleValue() also answers for integers, but the kind stays strict: number(7) is not an
    // integer even though its value is whole.
    EXPECT_EQ(JSONValue(7).doubleValue(), 7.0);
    EXPECT_FALSE(JSONValue::number(7).isInt());
    EXPECT_FALSE(JSONValue(7).boolValue().has_value());

    // The object is copied because the parsed value is a temporary that is gone after this
    // statement; a reference or pointer into it would dangle.
    const JSONObject object =
        *JSON::parse(R"({"i": 2, "d": 2.5, "b": true, "s": "3", "o": {"x": 1}})").objectValue();
    // The second argument is the fallback for an absent key or a value that is not a number. No
    // conversion is tried, so true and "3" both give -1, which none of the stored values equals.
    EXPECT_EQ(object.number("i", -1), 2.0);
    EXPECT_EQ(object.number("d", -1), 2.5);
    EXPECT_EQ(object.number("b", -1), -1.0);
    EXPECT_EQ(object.number("s", -1), -1.0);
    EXPECT_EQ(object.number("missing", -1), -1.0);
    ASSERT_NE(object.object("o"), nullptr);
    EXPECT_TRUE(object.object("o")->contains("x"));
    EXPECT_EQ(object.object("i"), nullptr);
}

TEST(JSONObjectTest, KeyOrder)
{
    // A repeated key in the initializer list follows the parser's rule: a keeps the first place
    // and takes the last value, 3.
    JSONObject object{{"a", 1}, {"b", 2}, {"a", 3}};
    EXPECT_EQ(object.keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(object.get("a")->intValue(), 3);

    object.set("c", 4);
    object.set("a", "changed"); // keeps its place
    EXPECT_EQ(object.keys(), (std::vector<std::string>{"a", "b", "c"}));

    // Removing a key gives up its place, so setting it again appends it. Removing an absent key
    // changes nothing.
    object.remove("a");
    object.remove("missing");
    object.set("a", nullptr); // back at the end
    EXPECT_EQ(object.keys(), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_TRUE(object.get("a")->isNull());

    // In-place change through the stored value.
    *object.get("b") = JSONObject{{"n", 1}};
    object.get("b")->objectValue()->set("n", 2);
    EXPECT_EQ(JSON::format(object), "{\n  \"b\": {\n    \"n\": 2\n  },\n  \"c\": 4,\n  \"a\": null\n}");

    // Copies are independent.
    JSONObject copy = object;
    // Would also change the original if the copy shared its storage.
    copy.set("c", 5);
    EXPECT_EQ(object.get("c")->intValue(), 4);

    std::vector<std::string> iterated;
    for (const auto& [key, value] : object) {
        iterated.push_back(key);
    }
    EXPECT_EQ(iterated, object.keys());
}

// Real files written in the writer's own layout read and write back byte for byte.
TEST(JSONRoundTrip, AgentSettingsFileWithNonASCIIKept)
{
    const std::string file = readFile(std::string(TW_TEST_DATA_DIR) + "/json/claude-settings.json");
    ASSERT_FALSE(file.empty());
    const JSONValue value = JSON::parse(file);
    // format() ends without a newline and the file ends with one, so it is added before comparing.
    // The comparison holds only while the data file keeps the writer's layout; reindenting it or
    // escaping its characters breaks the test.
    EXPECT_EQ(JSON::format(value, NonASCII::keep) + "\n", file);
    // The hook entries survive with their order and their integer timeout.
    const JSONObject* hooks = value.objectValue()->object("hooks");
    ASSERT_NE(hooks, nullptr);
    // Order is part of the check, since == on the whole value would not notice hooks that had
    // changed places.
    EXPECT_EQ(hooks->keys(), (std::vector<std::string>{"UserPromptSubmit", "PreToolUse", "Notification"}));
    EXPECT_TRUE(value.objectValue()->get("feedbackSurveyRate")->isDouble());
    // Escaped, the same value still reads back equal.
    EXPECT_EQ(JSON::parse(JSON::format(value, NonASCII::escape)), value);
}

TEST(JSONRoundTrip, SixtyDayActivityFile)
{
    const std::string file = readFile(std::string(TW_TEST_DATA_DIR) + "/json/activity-60-days.json");
    ASSERT_FALSE(file.empty());
    const JSONValue value = JSON::parse(file);
    // With no mode given, this also ties the file to the default treatment of characters outside
    // ASCII.
    EXPECT_EQ(JSON::format(value) + "\n", file);
    const JSONObject& activity = *value.objectValue();
    ASSERT_NE(activity.object("history"), nullptr);
    EXPECT_EQ(activity.object("history")->size(), 60U);
    EXPECT_EQ(activity.object("dayHistory")->size(), 60U);
    // A whole count must stay an integer and a measured time a real, or the file would change when
    // written back.
    EXPECT_TRUE(activity.get("breaks")->isInt());
    EXPECT_TRUE(activity.get("minutes")->isDouble());
}

} // namespace tarnwell::testing
