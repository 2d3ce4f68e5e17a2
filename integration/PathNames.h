#pragma once
// Path helpers of the agent side: the canonical path form written into hook commands and compared
// against them, the executable-file test, and last-component helpers that ignore trailing slashes
// the way the hook commands' readers expect ("/a/tarnwell/" still names "tarnwell").

#include <string>
#include <string_view>

namespace tarnwell::integration::PathNames {

// The path made absolute against the current folder, with "." and ".." removed lexically and no
// trailing slash ("/" stays "/").
[[nodiscard]] std::string standardized(std::string_view path);

// The canonical path: every symbolic link of the longest existing prefix resolved, the names that
// do not exist yet appended unchanged. Never fails; an unresolvable prefix is kept as it is.
[[nodiscard]] std::string resolved(std::string_view path);

// A regular file (links followed) that this process may execute.
[[nodiscard]] bool isExecutableFile(const std::string& path);

// The last component, trailing slashes ignored: "/a/b/" gives "b", "/" gives "/", "" gives "".
[[nodiscard]] std::string lastComponent(std::string_view path);

// The path without its last component: "/a/b" gives "/a", "/a" gives "/", "a" gives "", "/" gives "/".
[[nodiscard]] std::string deletingLastComponent(std::string_view path);

// folder + "/" + name, without doubling a slash.
[[nodiscard]] std::string appending(std::string_view folder, std::string_view name);

// Whether something exists at the path (links followed).
[[nodiscard]] bool exists(const std::string& path);
// Whether the path names a folder (links followed).
[[nodiscard]] bool isFolder(const std::string& path);
// Whether something exists at the path and it is not a folder (links followed).
[[nodiscard]] bool isNonFolder(const std::string& path);
// Whether the entry itself is a symbolic link.
[[nodiscard]] bool isSymbolicLink(const std::string& path);

// Whether two files differ, an unreadable file counting as one without contents: different bytes,
// or one readable and the other not. Compares sizes first and then block by block, so equal
// engine executables of several megabytes are not read into memory.
[[nodiscard]] bool contentsDiffer(const std::string& first, const std::string& second);

} // namespace tarnwell::integration::PathNames
