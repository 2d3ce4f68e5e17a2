#include "integration/PathNames.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tarnwell::integration;

namespace {

class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "tw-paths-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
        m_path = PathNames::resolved(m_path);
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace

TEST(PathNames, LastComponentAndParentIgnoreTrailingSlashes)
{
    struct Case
    {
        const char* path;
        const char* last;
        const char* parent;
    };
    const Case cases[] = {
        {"/a/b", "b", "/a"}, {"/a/b/", "b", "/a"}, {"/a", "a", "/"},    {"/", "/", "/"},
        {"a", "a", ""},      {"", "", ""},         {"a/b//", "b", "a"}, {"/x/tarnwell/", "tarnwell", "/x"},
        {"//a", "a", "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PathNames::lastComponent(c.path), c.last);
        EXPECT_EQ(PathNames::deletingLastComponent(c.path), c.parent);
    }
}

TEST(PathNames, StandardizedRemovesDotsAndTrailingSlash)
{
    EXPECT_EQ(PathNames::standardized("/a/./b/../c/"), "/a/c");
    EXPECT_EQ(PathNames::standardized("/.."), "/");
    EXPECT_EQ(PathNames::standardized("//a//b"), "/a/b");
    char* cwd = getcwd(nullptr, 0);
    EXPECT_EQ(PathNames::standardized("x/y"), PathNames::standardized(std::string(cwd) + "/x/y"));
    std::free(cwd);
}

TEST(PathNames, ResolvedFollowsLinksAndAppendsMissingNames)
{
    ScratchFolder scratch;
    const std::string real = scratch.path() + "/real";
    fs::create_directories(real + "/inner");
    fs::create_directory_symlink(real, scratch.path() + "/link");
    fs::create_symlink(scratch.path() + "/nowhere", scratch.path() + "/dangling");

    EXPECT_EQ(PathNames::resolved(scratch.path() + "/link/inner"), real + "/inner");
    EXPECT_EQ(PathNames::resolved(scratch.path() + "/link/new/deeper"), real + "/new/deeper");
    EXPECT_EQ(PathNames::resolved(scratch.path() + "/link/./inner/../inner/"), real + "/inner");
    EXPECT_EQ(PathNames::resolved("/"), "/");
    // A dangling link does not exist for access(), so it stays as a missing name.
    EXPECT_EQ(PathNames::resolved(scratch.path() + "/dangling"), scratch.path() + "/dangling");
}

TEST(PathNames, ExecutableFileNeedsARegularExecutableFile)
{
    ScratchFolder scratch;
    const std::string script = scratch.path() + "/tool";
    std::ofstream(script) << "#!/bin/sh\n";
    EXPECT_FALSE(PathNames::isExecutableFile(script));
    fs::permissions(script, fs::perms::owner_all);
    EXPECT_TRUE(PathNames::isExecutableFile(script));
    fs::create_symlink(script, scratch.path() + "/alias");
    EXPECT_TRUE(PathNames::isExecutableFile(scratch.path() + "/alias"));
    EXPECT_FALSE(PathNames::isExecutableFile(scratch.path()));
    EXPECT_FALSE(PathNames::isExecutableFile(scratch.path() + "/missing"));
}

TEST(PathNames, ContentsDifferTreatsUnreadableFilesAsEmptyOfContents)
{
    ScratchFolder scratch;
    const std::string a = scratch.path() + "/a", b = scratch.path() + "/b", c = scratch.path() + "/c";
    const std::string big(200000, 'x');
    std::ofstream(a) << big;
    std::ofstream(b) << big;
    std::ofstream(c) << big.substr(1) << 'y';
    fs::create_directory(scratch.path() + "/folder");
    struct Case
    {
        std::string first, second;
        bool differ;
    };
    const Case cases[] = {
        {a, b, false},
        {a, c, true},
        {a, scratch.path() + "/missing", true},
        {scratch.path() + "/missing", scratch.path() + "/gone", false},
        {scratch.path() + "/folder", scratch.path() + "/missing", false},
        {a, scratch.path() + "/folder", true},
    };
    for (const auto& c0 : cases) {
        SCOPED_TRACE(c0.first + " / " + c0.second);
        EXPECT_EQ(PathNames::contentsDiffer(c0.first, c0.second), c0.differ);
    }
    std::ofstream(b, std::ios::app) << "z";
    EXPECT_TRUE(PathNames::contentsDiffer(a, b));
}
