/*
 * Checks the path helpers that the agent side builds on: splitting and cleaning up path text,
 * resolving links, testing for an executable and comparing file contents. The first two tests work
 * on text and need no files of their own, while the others build small trees in a scratch folder.
 * Expected paths there start from the resolved scratch folder, because a link above it would
 * otherwise make every comparison fail.
 */
#include "integration/PathNames.h"

#include "testsupport/TestFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace tarnwell::testing {

using namespace tarnwell::integration;

namespace fs = std::filesystem;

namespace {

// A fresh folder per test, by its resolved path (the temporary folder may be reached through a link).
class PathNamesFolder : public tarnwell::testing::ScratchFolderTest
{
protected:
    PathNamesFolder() : ScratchFolderTest("tw-paths-") {}
    [[nodiscard]] std::string path() const { return PathNames::resolved(scratch().string()); }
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
    // The edge cases are the root, which is its own name and parent, and a bare name, whose parent
    // is empty and not ".". For "//a" the doubled slash shrinks to the root.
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
    // The "." is dropped, ".." cancels "b", and the last slash goes, which leaves /a/c. At the
    // root, ".." has nowhere to go and stays there.
    EXPECT_EQ(PathNames::standardized("/a/./b/../c/"), "/a/c");
    EXPECT_EQ(PathNames::standardized("/.."), "/");
    EXPECT_EQ(PathNames::standardized("//a//b"), "/a/b");
    // Called with a null buffer, getcwd allocates the result with malloc, hence the free below. A
    // relative path counts from this folder.
    char* cwd = getcwd(nullptr, 0);
    EXPECT_EQ(PathNames::standardized("x/y"), PathNames::standardized(std::string(cwd) + "/x/y"));
    std::free(cwd);
}

TEST_F(PathNamesFolder, ResolvedFollowsLinksAndAppendsMissingNames)
{
    const std::string real = path() + "/real";
    fs::create_directories(real + "/inner");
    fs::create_directory_symlink(real, path() + "/link");
    fs::create_symlink(path() + "/nowhere", path() + "/dangling");

    EXPECT_EQ(PathNames::resolved(path() + "/link/inner"), real + "/inner");
    // The link is followed as far as the path exists, and the two missing names are then added
    // unchanged.
    EXPECT_EQ(PathNames::resolved(path() + "/link/new/deeper"), real + "/new/deeper");
    EXPECT_EQ(PathNames::resolved(path() + "/link/./inner/../inner/"), real + "/inner");
    EXPECT_EQ(PathNames::resolved("/"), "/");
    // A dangling link does not exist for access(), so it stays as a missing name.
    EXPECT_EQ(PathNames::resolved(path() + "/dangling"), path() + "/dangling");
}

TEST_F(PathNamesFolder, ExecutableFileNeedsARegularExecutableFile)
{
    const std::string script = path() + "/tool";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is checked. It is created without execute permission.
    std::ofstream(script) << "#!/bin/sh\n";
    EXPECT_FALSE(PathNames::isExecutableFile(script));
    fs::permissions(script, fs::perms::owner_all);
    EXPECT_TRUE(PathNames::isExecutableFile(script));
    fs::create_symlink(script, path() + "/alias");
    EXPECT_TRUE(PathNames::isExecutableFile(path() + "/alias"));
    // A folder usually has execute permission too, so a check of permission alone would accept it.
    EXPECT_FALSE(PathNames::isExecutableFile(path()));
    EXPECT_FALSE(PathNames::isExecutableFile(path() + "/missing"));
}

TEST_F(PathNamesFolder, ContentsDifferTreatsUnreadableFilesAsEmptyOfContents)
{
    const std::string a = path() + "/a", b = path() + "/b", c = path() + "/c";
    const std::string big(200000, 'x');
    std::ofstream(a) << big;
    std::ofstream(b) << big;
    // This file is as long as the other two and differs only in its last byte, so the comparison
    // must read to the very end.
    std::ofstream(c) << big.substr(1) << 'y';
    fs::create_directory(path() + "/folder");
    struct Case
    {
        std::string first, second;
        bool differ;
    };
    // A missing file and a folder both count as having no contents: two of them do not differ, but
    // either differs from a real file with text.
    const Case cases[] = {
        {a, b, false},
        {a, c, true},
        {a, path() + "/missing", true},
        {path() + "/missing", path() + "/gone", false},
        {path() + "/folder", path() + "/missing", false},
        {a, path() + "/folder", true},
    };
    for (const auto& c0 : cases) {
        SCOPED_TRACE(c0.first + " / " + c0.second);
        EXPECT_EQ(PathNames::contentsDiffer(c0.first, c0.second), c0.differ);
    }
    // The file now has 200001 bytes and begins with all of the first one, so only the extra byte
    // at the end tells them apart.
    std::ofstream(b, std::ios::app) << "z";
    EXPECT_TRUE(PathNames::contentsDiffer(a, b));
}

} // namespace tarnwell::testing
