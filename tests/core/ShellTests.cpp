/*
 * Checks, by tables of cases, how words are quoted into a shell command line and how such a line
 * is read back. The first two tests pin the exact output of quote, join and split, including the
 * lines that split refuses. The last one feeds split with what join wrote, so a change to the
 * quoting and a change to the reading have to stay in step.
 */
#include "core/Shell.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tarnwell::testing {

using namespace tarnwell::core;

using Words = std::vector<std::string>;

TEST(Shell, Quote)
{
    struct Case
    {
        std::string word;
        const char* quoted;
    };
    // Plain path and assignment characters stay bare; a blank, a shell special character or a
    // non-ASCII byte puts the whole word in single quotes. A single quote cannot stand inside
    // those, so it closes them, appears in double quotes and opens them again: it's becomes
    // 'it'"'"'s'.
    const std::vector<Case> cases = {
        {"", "''"},
        {"-", "-"},
        {"/usr/bin/env", "/usr/bin/env"},
        {"TARNWELL_HOME=/Users/x/.config/tarnwell", "TARNWELL_HOME=/Users/x/.config/tarnwell"},
        {"a@b%c+d,e:f", "a@b%c+d,e:f"},
        {"a b", "'a b'"},
        {"it's", "'it'\"'\"'s'"},
        {"a*b", "'a*b'"},
        {"~/x", "'~/x'"},
        {"$HOME", "'$HOME'"},
        {"a\tb", "'a\tb'"},
        {"x;y|z", "'x;y|z'"},
        {"back\\slash", "'back\\slash'"},
        {"caf\xC3\xA9", "'caf\xC3\xA9'"},
        {"'", "''\"'\"''"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(Shell::quote(c.word), c.quoted);
    }
    EXPECT_EQ(Shell::join({}), "");
    EXPECT_EQ(Shell::join({"env", "TARNWELL_HOME=/tmp/my data", "/x/tarnwell"}),
              "env 'TARNWELL_HOME=/tmp/my data' /x/tarnwell");
}

TEST(Shell, Split)
{
    struct Case
    {
        std::string line;
        std::optional<Words> words; // absent: SplitError
    };
    // Inside double quotes a backslash disappears before a quote or another backslash but stays
    // before x or $; inside single quotes it is an ordinary character. Empty quotes still make a
    // word, and an unclosed quote or a trailing backslash is an error.
    const std::vector<Case> cases = {
        {"", Words{}},
        {" \t\r\n ", Words{}},
        {"''", Words{""}},
        {"a  b", Words{"a", "b"}},
        {"a\r\nb\tc\n", Words{"a", "b", "c"}},
        {"a\\ b", Words{"a b"}},
        {"\"x\\y\"", Words{"x\\y"}},
        {"\"x\\\"y\"", Words{"x\"y"}},
        {"\"x\\\\y\"", Words{"x\\y"}},
        {"\"\\$HOME\"", Words{"\\$HOME"}},
        {"'it'\"'\"'s'", Words{"it's"}},
        {"a'b c'\"d\"", Words{"ab cd"}},
        {"'a\\'", Words{"a\\"}},
        {"x '' \"\" y", Words{"x", "", "", "y"}},
        {"a;b | c $X ~ *", Words{"a;b", "|", "c", "$X", "~", "*"}},
        {"\\'", Words{"'"}},
        {"a\\\r\nb", Words{"a\r\nb"}},
        {"'abc", std::nullopt},
        {"\"abc", std::nullopt},
        {"abc\\", std::nullopt},
        {"\"abc\\", std::nullopt},
        {"'abc\\", std::nullopt},
        {"x '", std::nullopt},
        {"x \"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.line));
        if (c.words) {
            EXPECT_EQ(Shell::split(c.line), *c.words);
        } else {
            EXPECT_THROW((void)Shell::split(c.line), Shell::SplitError);
        }
    }
}

TEST(Shell, SplitReadsBackWhatJoinWrites)
{
    const std::vector<Words> lists = {
        {},
        {""},
        {"env", "TARNWELL_HOME=/home/anna/.config/tarnwell", "/home/anna/.config/tarnwell/runtime/tarnwell",
         "hook", "--agent", "claude", "--event", "PreToolUse"},
        {"/tmp/my data/it's here", "", "a\\b", "\"quoted\"", "tab\there", "line\nbreak", "caf\xC3\xA9"},
        {"'", "''", "\\", "$(rm -rf ~)", "-"},
    };
    for (const auto& words : lists) {
        SCOPED_TRACE(Shell::join(words));
        EXPECT_EQ(Shell::split(Shell::join(words)), words);
    }
}

} // namespace tarnwell::testing
