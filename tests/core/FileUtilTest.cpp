// The file helpers every layer uses: whole-file reads that accept only regular files up to a size
// limit, the atomic save, and the exclusive copy with its unique names.

#include "core/FileUtil.h"

#include "testsupport/TestFiles.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace tarnwell::testing {

using namespace tarnwell::core;

namespace fs = std::filesystem;
using tarnwell::testing::readText;
using tarnwell::testing::writeText;

namespace {

// The tests put ordinary and awkward entries under scratch(), call one FileUtil helper, and then
// check two things: the Result, with its errno code and message, and what the folder holds
// afterwards. A failed call must be right on both counts.
class FileUtilTest : public tarnwell::testing::ScratchFolderTest
{
protected:
    FileUtilTest() : ScratchFolderTest("tw-files-") {}

    static mode_t modeOf(const fs::path& path)
    {
        struct stat st
        {
        };
        // ASSERT_EQ cannot be used in a function that returns a value, so a failed stat carries on
        // from here. Because st starts zeroed, the caller then gets mode 0 instead of garbage.
        EXPECT_EQ(::stat(path.c_str(), &st), 0);
        // The mask drops the file type bits and keeps the permissions with setuid, setgid and
        // sticky, so a regular file of mode 0100644 gives 0644.
        return st.st_mode & 07777;
    }
};

// The cases share one path and depend on their order: "missing" clears the way for the folder, the
// FIFO case removes that still empty folder, and the link case removes the FIFO. A new case must
// start from what the one before it leaves.
TEST_F(FileUtilTest, ReadFileTakesOnlyRegularFilesUpToTheLimit)
{
    const fs::path file = scratch() / "data.json";
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        int code; // 0: read
        std::string message;
    } cases[] = {
        {"exactly at the limit", [&] { writeText(file, "0123456789"); }, 0, ""},
        {"one byte more", [&] { writeText(file, "0123456789x"); }, EFBIG,
         "Could not read data.json: the file is larger than 10 bytes"},
        {"empty", [&] { writeText(file, ""); }, 0, ""},
        {"missing", [&] { fs::remove(file); }, ENOENT, "Could not read data.json"},
        {"a folder", [&] { fs::create_directory(file); }, EISDIR, "Could not read data.json"},
        {"a FIFO",
         [&] {
             fs::remove(file);
             // Nobody ever writes to this FIFO, so a plain blocking open for reading would hang
             // the test here instead of failing it.
             ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
         },
         EINVAL, "Could not read data.json"},
        {"a link to a device",
         [&] {
             fs::remove(file);
             // /dev/null reads as empty, just like the valid empty file above, so only a check of
             // the file type can tell the two apart.
             fs::create_symlink("/dev/null", file);
         },
         EINVAL, "Could not read data.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        // The limit is inclusive: 10 bytes are read, 11 give EFBIG.
        const Result<std::string> read = FileUtil::readFile(file, 10);
        if (c.code == 0) {
            ASSERT_TRUE(read.ok()) << read.error().message;
            EXPECT_EQ(*read, readText(file));
        } else {
            ASSERT_FALSE(read.ok());
            EXPECT_EQ(read.error(), (Failure{c.code, c.message}));
        }
    }
}

TEST_F(FileUtilTest, AtomicSaveReplacesWholeWithTheModeOrLeavesEverythingAsItWas)
{
    const fs::path target = scratch() / "notices.json";
    // Under this umask a file created with 0644 would end up as 0600 (0644 & ~077), so the mode
    // check below passes only if the save sets the mode regardless of the umask.
    const mode_t previous = ::umask(077);
    ASSERT_TRUE(FileUtil::atomicSave(target, "first\n", 0644).ok());
    ::umask(previous);
    EXPECT_EQ(readText(target), "first\n");
    EXPECT_EQ(modeOf(target), 0644U);

    // A folder where the file goes: the rename fails, and no temporary file stays.
    const fs::path taken = scratch() / "taken.json";
    fs::create_directories(taken / "inside");
    const Result<void> failed = FileUtil::atomicSave(taken, "x", 0600);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message, "Could not write taken.json");
    EXPECT_EQ(tarnwell::testing::fileNames(scratch()),
              (std::vector<std::string>{"notices.json", "taken.json"}));

    // A missing parent folder is an error for the caller to see; the save does not create it.
    const Result<void> noFolder = FileUtil::atomicSave(scratch() / "missing" / "a.json", "x", 0600);
    ASSERT_FALSE(noFolder.ok());
    EXPECT_EQ(noFolder.error().code, ENOENT);
}

TEST_F(FileUtilTest, MoveAsideKeepsWhatIsThereUnderAFreeName)
{
    const fs::path state = scratch() / "state.json";
    writeText(state, "{broken");
    const auto first = FileUtil::moveAside(state, "state.unreadable-7", ".json");
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(*first, scratch() / "state.unreadable-7.json");
    EXPECT_EQ(readText(*first), "{broken");
    EXPECT_FALSE(fs::exists(state));

    // The name is taken: the next free one, never over the earlier file. A link moves as the link.
    writeText(scratch() / "target", "kept");
    fs::create_symlink(scratch() / "target", state);
    // The counter goes between the stem and the extension and starts at 2:
    // "state.unreadable-7.json" is taken, so "state.unreadable-7-2.json" is next.
    const auto second = FileUtil::moveAside(state, "state.unreadable-7", ".json");
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(*second, scratch() / "state.unreadable-7-2.json");
    EXPECT_TRUE(fs::is_symlink(*second));
    EXPECT_EQ(readText(*first), "{broken");
    EXPECT_EQ(readText(scratch() / "target"), "kept");

    // The previous move took the link away, so nothing is left at this path.
    const auto missing = FileUtil::moveAside(state, "state.unreadable-7", ".json");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, ENOENT);
    EXPECT_EQ(missing.error().message, "Could not set aside state.json");
}

TEST_F(FileUtilTest, CopiesAreExclusiveSyncedAndNeverLeftHalfDone)
{
    const fs::path source = scratch() / "engine";
    // A copy through a 64 KiB buffer needs several rounds for this size and ends on a partial one:
    // 3 × 65536 = 196608, which leaves 3392 bytes.
    const std::string contents(200000, 'e');
    writeText(source, contents);

    const fs::path copy = scratch() / "copy";
    ASSERT_TRUE(FileUtil::copyToNewFile(source, copy, 0755).ok());
    EXPECT_EQ(readText(copy), contents);
    EXPECT_EQ(modeOf(copy), 0755U);
    // Never over something that is there.
    const Result<void> again = FileUtil::copyToNewFile(source, copy, 0755);
    ASSERT_FALSE(again.ok());
    // The message names the source, although it is the destination that exists.
    EXPECT_EQ(again.error(), (Failure{EEXIST, "Could not copy engine"}));

    const fs::path folder = scratch() / "runtime";
    fs::create_directory(folder);
    const auto unique = FileUtil::copyToUniqueFile(source, folder, ".tarnwell-", 0755);
    ASSERT_TRUE(unique.ok());
    EXPECT_EQ(unique->parent_path(), folder);
    // The name is the 10-character prefix plus 8 more characters, 18 in all.
    EXPECT_EQ(unique->filename().string().size(), std::string(".tarnwell-").size() + 8);
    EXPECT_EQ(readText(*unique), contents);

    // A FIFO as the source is refused at once, and nothing is created.
    const fs::path fifo = scratch() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Result<void> fromFifo = FileUtil::copyToNewFile(fifo, scratch() / "from-fifo", 0755);
    ASSERT_FALSE(fromFifo.ok());
    EXPECT_EQ(fromFifo.error(), (Failure{EINVAL, "Could not copy fifo"}));
    EXPECT_FALSE(fs::exists(scratch() / "from-fifo"));
}

} // namespace

} // namespace tarnwell::testing
