/*
 * Reads the previous folder in the initializer list, before the constructor body changes it, so
 * the destructor has an absolute path to return to.
 */
#include "testsupport/ScopedCurrentFolder.h"

#include <iostream>
#include <system_error>

namespace tarnwell::testing {

ScopedCurrentFolder::ScopedCurrentFolder(const std::filesystem::path& folder)
    : m_previous(std::filesystem::current_path())
{
    std::filesystem::current_path(folder);
}

ScopedCurrentFolder::~ScopedCurrentFolder()
{
    // The error-code overload does not throw; an exception leaving a destructor would terminate
    // the program.
    std::error_code error;
    std::filesystem::current_path(m_previous, error);
    if (error) {
        std::cerr << "could not go back to the folder " << m_previous << ": " << error.message() << '\n';
    }
}

} // namespace tarnwell::testing
