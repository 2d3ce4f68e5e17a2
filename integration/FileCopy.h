#pragma once
// Copying the engine executable: file contents (links followed), flushed to storage and made
// executable before anyone can see the file under its final name. The agent side's names for the
// core file helpers (core::FileUtil), which do the work.

#include <string>

namespace tarnwell::integration::FileCopy {

// Copies source's contents into a new file at target (which must not exist), fsyncs it and sets
// mode 0755. On failure nothing is left at target and false is returned.
[[nodiscard]] bool copyToFile(const std::string& source, const std::string& target);

// Copies source into folder/<prefix><8 random characters>, created exclusively; returns its path,
// or "" on failure (nothing left behind).
[[nodiscard]] std::string copyToUniqueFile(const std::string& source, const std::string& folder,
                                           const std::string& prefix);

// Creates folder/<prefix><8 random characters> (mode 0700); returns its path, or "" on failure.
[[nodiscard]] std::string makeUniqueFolder(const std::string& folder, const std::string& prefix);

} // namespace tarnwell::integration::FileCopy
