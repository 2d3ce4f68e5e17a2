// UTF-8 decoding shared by the codec, child-process output and text cut to a length.

#include "core/UTF8.h"

#include <gtest/gtest.h>
#include <string>

namespace tarnwell::testing {

using namespace tarnwell::core;

TEST(UTF8Test, MalformedSequencesBecomeOneReplacementPerMaximalPrefix)
{
    struct Case
    {
        std::string in;
        std::string repaired;
        bool valid;
    } cases[] = {
        {"plain", "plain", true},
        {"\xE2\x80\x99", "\xE2\x80\x99", true},                          // ’ stays
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", true},                  // U+1F600
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", false},                 // overlong: two replacements
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", false}, // an encoded surrogate
        {"\xF0\x9F\x98", "\xEF\xBF\xBD", false},                         // cut 4-byte sequence: one
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", false}, // above U+10FFFF
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(UTF8::repaired(c.in), c.repaired);
        EXPECT_EQ(UTF8::isValid(c.in), c.valid);
    }
}

TEST(UTF8Test, PrefixCountsScalarsAndNeverCutsOneApart)
{
    const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80z"; // a é 😀 z
    EXPECT_EQ(UTF8::prefix(text, 0), "");
    EXPECT_EQ(UTF8::prefix(text, 2), "a\xC3\xA9");
    EXPECT_EQ(UTF8::prefix(text, 3), "a\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(UTF8::prefix(text, 10), text);

    std::string appended;
    for (const char32_t scalar : {U'a', U'\u00E9', U'\u2019', U'\U0001F600'}) {
        UTF8::append(scalar, appended);
    }
    EXPECT_EQ(appended, "a\xC3\xA9\xE2\x80\x99\xF0\x9F\x98\x80");
}

} // namespace tarnwell::testing
