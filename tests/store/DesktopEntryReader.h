#pragma once
// A reader of desktop entries written from the format's rules for tests (string escapes, then the
// Exec quoting, then field codes), kept apart from the application's own reader so that a writer
// that quotes wrongly cannot agree with itself.

#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarnwell::testing {

// The keys of the [Desktop Entry] group, values with the string escapes undone.
inline std::map<std::string, std::string> readDesktopEntry(const std::string& text)
{
    std::map<std::string, std::string> keys;
    std::string group;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (line[0] == '[') {
            group = line;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (group != "[Desktop Entry]" || equals == std::string::npos) {
            continue;
        }
        std::string value;
        const std::string raw = line.substr(equals + 1);
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '\\') {
                value += raw[i];
                continue;
            }
            if (++i == raw.size()) {
                ADD_FAILURE() << "a backslash ends the value";
                break;
            }
            static const std::map<char, char> escapes{
                {'s', ' '}, {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'\\', '\\'}};
            const auto known = escapes.find(raw[i]);
            if (known == escapes.end()) {
                ADD_FAILURE() << "unknown string escape \\" << raw[i];
                continue;
            }
            value += known->second;
        }
        keys[line.substr(0, equals)] = value;
    }
    return keys;
}

// The argument vector of an Exec value (escapes already undone): arguments split at spaces,
// double-quoted arguments with \" \` \$ \\ undone, reserved characters refused outside quotes,
// then %% as a literal percent sign and any other field code refused.
inline std::optional<std::vector<std::string>> parseExec(const std::string& exec)
{
    const std::string reserved = "\t\n\"'\\><~|&;$*?#()`";
    std::vector<std::string> arguments;
    std::size_t i = 0;
    while (i < exec.size()) {
        if (exec[i] == ' ') {
            ++i;
            continue;
        }
        std::string argument;
        if (exec[i] == '"') {
            ++i;
            while (true) {
                if (i == exec.size()) {
                    return std::nullopt; // unterminated quote
                }
                if (exec[i] == '"') {
                    ++i;
                    break;
                }
                if (exec[i] == '\\') {
                    if (i + 1 == exec.size() ||
                        std::string("\"`$\\").find(exec[i + 1]) == std::string::npos) {
                        return std::nullopt; // a backslash that quotes nothing it may
                    }
                    ++i;
                } else if (exec[i] == '`' || exec[i] == '$') {
                    return std::nullopt; // must be escaped inside quotes
                }
                argument += exec[i++];
            }
            if (i < exec.size() && exec[i] != ' ') {
                return std::nullopt; // text glued to a quoted argument
            }
        } else {
            while (i < exec.size() && exec[i] != ' ') {
                if (reserved.find(exec[i]) != std::string::npos) {
                    return std::nullopt;
                }
                argument += exec[i++];
            }
        }
        std::string expanded;
        for (std::size_t k = 0; k < argument.size(); ++k) {
            if (argument[k] != '%') {
                expanded += argument[k];
            } else if (k + 1 < argument.size() && argument[k + 1] == '%') {
                expanded += '%';
                ++k;
            } else {
                return std::nullopt; // a field code the entry must not hold
            }
        }
        arguments.push_back(expanded);
    }
    return arguments;
}

} // namespace tarnwell::testing
