#pragma once
// Reading and writing the desktop's entry files (the autostart entry, the launcher entry): the
// string escapes of their values, the quoting of the program in an Exec line, and the keys of the
// main group. Only what the application's own two entries need.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwell::store::DesktopEntry {

// Whether an entry can carry the text at all: valid UTF-8 without control characters other than
// newline, tab and carriage return (which have escapes).
[[nodiscard]] bool writable(std::string_view text);

// The string escapes of entry values: \\ \n \t \r.
[[nodiscard]] std::string escapeString(std::string_view text);

// The Exec value that runs exactly `program` with no arguments: the path in double quotes, with a
// backslash before " ` $ and backslash; then the string escapes (which double every backslash
// again); then every % doubled so it is not read as a field code. Absent for a path no entry can
// hold.
[[nodiscard]] std::optional<std::string> execValue(const std::string& program);

// The text of an application entry named Tarnwell that runs `program` with `icon`, followed by
// `extraLines` (whole lines, each ending in a newline). Absent when the program or the icon
// cannot be written in an entry.
[[nodiscard]] std::optional<std::string> applicationEntry(const std::string& program, const std::string& icon,
                                                          std::string_view extraLines);

// The program an Exec value (as written in the file) runs: its first argument with the escapes,
// the quoting and the %% field code undone. Absent for an empty value or an unterminated quote.
[[nodiscard]] std::optional<std::string> execProgram(std::string_view value);

// The keys of the file's [Desktop Entry] group, values as written (the first of a repeated key).
// Absent when the file cannot be read, is no regular file (a FIFO is never waited on) or holds
// more than 64 KiB.
[[nodiscard]] std::optional<std::map<std::string, std::string>> read(const std::string& path);

// Replaces the file atomically with `text`, creating its folder first. False on any failure.
[[nodiscard]] bool write(const std::string& path, const std::string& text);

// An XDG base folder: the variable's value when it is an absolute path, else home + `fallback`
// (a relative or empty value is ignored, as the base-directory rules say).
[[nodiscard]] std::string baseFolder(const char* variable, const std::string& fallback);

} // namespace tarnwell::store::DesktopEntry
