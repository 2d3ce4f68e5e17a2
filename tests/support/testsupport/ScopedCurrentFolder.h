#pragma once
// Makes a folder the process's current folder for one scope and goes back to the previous one at
// its end, also when an assertion leaves the test early: a test that resolves relative paths
// never leaves the rest of the program writing into the folder it chose.

#include <filesystem>

namespace tarnwell::testing {

class ScopedCurrentFolder
{
public:
    // Changes to `folder`; throws std::filesystem::filesystem_error when it cannot.
    explicit ScopedCurrentFolder(const std::filesystem::path& folder);
    // Back to the folder current at construction. A failure (that folder removed meanwhile) is
    // reported on standard error and tolerated: a destructor cannot fail the test.
    ~ScopedCurrentFolder();
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    std::filesystem::path m_previous;
};

} // namespace tarnwell::testing
