#pragma once
// File helpers and the scratch-folder fixture shared by every test program.

#include "core/FileUtil.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace tarnwell::testing {

// The whole file as bytes; empty when it cannot be read.
inline std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Replaces the file with exactly `text`, creating missing parent folders.
inline void writeText(const std::filesystem::path& path, std::string_view text)
{
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// As above, then sets the permissions exactly.
inline void writeText(const std::filesystem::path& path, std::string_view text, std::filesystem::perms perms)
{
    writeText(path, text);
    std::filesystem::permissions(path, perms);
}

// The names in a folder, sorted; empty when it cannot be listed.
inline std::vector<std::string> fileNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh folder per test under the temporary folder (TMPDIR honoured), named after `prefix`.
// It is removed after a passing test and kept, with its path printed, after a failing one.
class ScratchFolderTest : public ::testing::Test
{
protected:
    explicit ScratchFolderTest(std::string prefix) : m_prefix(std::move(prefix)) {}

    void SetUp() override
    {
        // The engine's own unique-folder maker, so every fixture exercises it too.
        auto folder = core::FileUtil::createUniqueDirectory(std::filesystem::temp_directory_path(), m_prefix);
        ASSERT_TRUE(folder.ok()) << folder.error().message;
        m_scratch = std::move(*folder);
    }

    void TearDown() override
    {
        if (HasFailure()) {
            std::cerr << "kept the folder of the failed test: " << m_scratch << '\n';
        } else {
            std::error_code ignored;
            std::filesystem::remove_all(m_scratch, ignored);
        }
    }

    [[nodiscard]] const std::filesystem::path& scratch() const { return m_scratch; }

private:
    std::string m_prefix;
    std::filesystem::path m_scratch;
};

} // namespace tarnwell::testing
