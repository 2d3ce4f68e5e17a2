/*
 * Converts between a list of words and one shell-style command line. quote and join write the
 * line; split reads it back with a small state machine over quotes and backslashes, so splitting a
 * joined list returns the same words. split only separates words: variables, wildcards and
 * operators stay ordinary text.
 */
#include "core/Shell.h"

namespace tarnwell::core::Shell {

namespace {

// Only these ASCII characters go unquoted; anything else, including the bytes of a non-ASCII UTF-8
// character, makes quote wrap the whole word.
bool isSafe(char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        return true;
    }
    switch (c) {
    case '_':
    case '@':
    case '%':
    case '+':
    case '=':
    case ':':
    case ',':
    case '.':
    case '/':
    case '-':
        return true;
    default:
        return false;
    }
}

bool isWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The length of the character at i for the purpose of escaping: CR LF counts as one.
std::size_t escapedLength(std::string_view line, std::size_t i)
{
    if (line[i] == '\r' && i + 1 < line.size() && line[i + 1] == '\n') {
        return 2;
    }
    return 1;
}

} // namespace

std::string quote(std::string_view word)
{
    // Without the quotes an empty word would vanish from the joined line.
    if (word.empty()) {
        return "''";
    }
    bool safe = true;
    for (const char c : word) {
        if (!isSafe(c)) {
            safe = false;
            break;
        }
    }
    if (safe) {
        return std::string(word);
    }
    std::string out = "'";
    for (const char c : word) {
        // No escape works inside single quotes, so the quote is closed, a double-quoted ' is added
        // and the quote is reopened: it's becomes 'it'"'"'s'.
        if (c == '\'') {
            out += "'\"'\"'";
        } else {
            out.push_back(c);
        }
    }
    out.push_back('\'');
    return out;
}

std::string join(const std::vector<std::string>& words)
{
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            out.push_back(' ');
        }
        out += quote(words[i]);
    }
    return out;
}

std::vector<std::string> split(std::string_view line)
{
    std::vector<std::string> words;
    std::string word;
    // Tracks whether a word has begun separately from its text, so '' yields an empty word and
    // a"b"c stays one word.
    bool started = false;
    char quoteChar = 0; // 0, '\'' or '"'
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (quoteChar == '\'') {
            if (c == '\'') {
                quoteChar = 0;
            } else {
                word.push_back(c);
            }
            ++i;
        } else if (quoteChar == '"') {
            if (c == '"') {
                quoteChar = 0;
                ++i;
            } else if (c == '\\') {
                if (i + 1 >= line.size()) {
                    throw SplitError();
                }
                const char next = line[i + 1];
                // Within double quotes the backslash disappears only before a backslash or a
                // double quote; "\n" keeps both characters.
                if (next != '\\' && next != '"') {
                    word.push_back('\\');
                }
                const std::size_t length = escapedLength(line, i + 1);
                word.append(line.substr(i + 1, length));
                i += 1 + length;
            } else {
                word.push_back(c);
                ++i;
            }
        } else if (isWhitespace(c)) {
            if (started) {
                words.push_back(std::move(word));
                // A moved-from string has unspecified contents, so it is emptied before the next
                // word.
                word.clear();
                started = false;
            }
            ++i;
        } else if (c == '\'' || c == '"') {
            quoteChar = c;
            started = true;
            ++i;
        } else if (c == '\\') {
            if (i + 1 >= line.size()) {
                throw SplitError();
            }
            const std::size_t length = escapedLength(line, i + 1);
            word.append(line.substr(i + 1, length));
            started = true;
            i += 1 + length;
        } else {
            word.push_back(c);
            started = true;
            ++i;
        }
    }
    // An unclosed quote is an error, so no partial list is returned.
    if (quoteChar != 0) {
        throw SplitError();
    }
    if (started) {
        words.push_back(std::move(word));
    }
    return words;
}

} // namespace tarnwell::core::Shell
