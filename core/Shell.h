#pragma once
// Words for a POSIX shell: quoting them so that the shell reads them back unchanged, and splitting
// command lines back into words with the common subset of the shell's quoting rules (single and
// double quotes, backslashes). Pure text processing: nothing is run and no shell is consulted.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwell::core::Shell {

// A command line that cannot be split: an unterminated quote or a trailing backslash.
class SplitError : public std::runtime_error
{
public:
    SplitError() : std::runtime_error("unterminated quote or trailing backslash") {}
};

// The word unchanged when it consists only of [A-Za-z0-9_@%+=:,./-]; '' for the empty word;
// otherwise the word in single quotes, each single quote in it written as '"'"'.
[[nodiscard]] std::string quote(std::string_view word);

// The quoted words joined by single spaces; the empty text for no words.
[[nodiscard]] std::string join(const std::vector<std::string>& words);

// The words of a command line. Whitespace (space, tab, line feed, carriage return) outside quotes
// separates words; quoted and unquoted pieces next to each other form one word; '' is an empty
// word. Inside double quotes a backslash escapes only a backslash or a double quote and is kept
// before any other character. No expansion of any kind. Throws SplitError.
//
// The line is walked byte by byte, so a quote followed by a combining mark still counts as a quote;
// a backslash before CR LF takes both, as it would take the pair as one character.
[[nodiscard]] std::vector<std::string> split(std::string_view line);

} // namespace tarnwell::core::Shell
