// The outside-change log file: newest first, at most 50 entries, all-or-nothing decoding, atomic
// 0600 saves, and a damaged log set aside instead of overwritten.

#include "testsupport/TestFiles.h"
#include "ui-model/Upkeep.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace tarnwell::testing {

using namespace tarnwell::uimodel;

namespace {

// Gives each test its own scratch folder with the log path inside it. The log does not exist until
// a test writes, saves or plants something there.
class NoticeLogTest : public tarnwell::testing::ScratchFolderTest
{
protected:
    NoticeLogTest() : ScratchFolderTest("tw-notices-") {}

    void SetUp() override
    {
        // A fatal failure in the base SetUp returns only from that function. The wrapper makes
        // this one return too, so no paths are built on a folder that was not set up.
        ASSERT_NO_FATAL_FAILURE(ScratchFolderTest::SetUp());
        m_folder = scratch().string();
        m_path = m_folder + "/notices.json";
    }

    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the next call reads it. An existing file is replaced.
    void write(const std::string& name, const std::string& contents) const
    {
        std::ofstream(m_folder + "/" + name, std::ios::binary) << contents;
    }
    // Returns the raw bytes, so line ends and the final newline count in comparisons. A file that
    // cannot be opened gives an empty string.
    [[nodiscard]] std::string contents(const std::string& name) const
    {
        std::ifstream in(m_folder + "/" + name, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }
    // Lists folders as well as files, and the tests compare the list whole, so a leftover
    // temporary file makes them fail.
    [[nodiscard]] std::vector<std::string> names() const { return tarnwell::testing::fileNames(m_folder); }
    // Follows links, so it reports on the file a link points to. The mask drops the file type and
    // keeps the permission bits with setuid, setgid and sticky.
    [[nodiscard]] static unsigned mode(const std::string& path)
    {
        struct stat info
        {
        };
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }

    std::string m_folder;
    std::string m_path;
};

// Makes entries oldest first: entry 0 has date 1000 and "change 0", entry 49 has date 1049. Tests
// that need the log's own order reverse the result.
std::vector<OutsideChange> numbered(int count)
{
    std::vector<OutsideChange> changes;
    changes.reserve(count);
    for (int index = 0; index < count; ++index) {
        changes.push_back({1000.0 + index, "change " + std::to_string(index)});
    }
    return changes;
}

} // namespace

TEST_F(NoticeLogTest, MissingFileGivesAnEmptyLog)
{
    const NoticeLog::Loaded loaded = NoticeLog::read(m_path);
    EXPECT_TRUE(loaded.changes.empty());
    EXPECT_EQ(loaded.outcome, NoticeLog::LoadOutcome::missing);
    // A missing parent folder counts as missing too, not as damaged.
    EXPECT_EQ(NoticeLog::read(m_folder + "/no/such/notices.json").outcome, NoticeLog::LoadOutcome::missing);
}

TEST_F(NoticeLogTest, LoadKeepsTheFiftyNewestInStableOrder)
{
    std::string json = "[";
    // 60 entries in mixed order: dates 1000..1059 interleaved, plus a tie at the top.
    for (int index = 0; index < 60; ++index) {
        // 37 and 60 share no factor, so each date from 1000 to 1059 turns up once, in the order
        // 1000, 1037, 1014 and so on. The log must therefore sort before it cuts.
        const int date = (index * 37) % 60 + 1000;
        json += (index ? "," : "") + std::string(R"({"date":)") + std::to_string(date) + R"(,"summary":"s)" +
                std::to_string(date) + R"(","extra":true})";
    }
    // Two more entries tie with the newest date, one of them written as 1059.0 to show that both
    // spellings compare equal. That makes 62 entries, of which 12 must go.
    json += R"(,{"date":1059,"summary":"tie after"},{"date":1059.0,"summary":"tie last"}])";
    write("notices.json", json);

    const NoticeLog::Loaded loaded = NoticeLog::read(m_path);
    EXPECT_EQ(loaded.outcome, NoticeLog::LoadOutcome::loaded);
    ASSERT_EQ(loaded.changes.size(), 50u);
    EXPECT_EQ(loaded.changes[0], (OutsideChange{1059, "s1059"}));
    EXPECT_EQ(loaded.changes[1], (OutsideChange{1059, "tie after"}));
    EXPECT_EQ(loaded.changes[2], (OutsideChange{1059, "tie last"}));
    EXPECT_EQ(loaded.changes[3], (OutsideChange{1058, "s1058"}));
    // Three entries share 1059 and the rest step down by one, so index 3 is 1058 and index 49 is
    // 1012. The tied entries above keep their file order.
    EXPECT_EQ(loaded.changes[49].date, 1012);
}

TEST_F(NoticeLogTest, OneMalformedEntryGivesAnEmptyDamagedLog)
{
    // Several of these lists hold a good entry beside the bad one, and the good one must not come
    // through alone. The last case is an empty file, which is damaged and not missing.
    const char* files[] = {
        R"([{"date":1,"summary":"ok"},{"date":true,"summary":"bool date"}])",
        R"([{"date":1,"summary":"ok"},{"date":2}])",
        R"([{"date":1,"summary":"ok"},{"date":"2","summary":"text date"}])",
        R"([{"date":1,"summary":5}])",
        R"([{"date":1,"summary":"ok"},7])",
        R"([{"date":null,"summary":"x"}])",
        R"({"date":1,"summary":"not a list"})",
        R"([{"date":1,"summary":"ok"})",
        "",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        write("notices.json", file);
        const NoticeLog::Loaded loaded = NoticeLog::read(m_path);
        EXPECT_TRUE(loaded.changes.empty());
        EXPECT_EQ(loaded.outcome, NoticeLog::LoadOutcome::damaged);
        // load gives just the entries, so a damaged log looks like an empty one there; read is
        // needed to tell them apart.
        EXPECT_TRUE(NoticeLog::load(m_path).empty());
    }
}

// A FIFO in place of the log is never waited on: it reads as damaged, and the next save sets it
// aside and writes a log.
TEST_F(NoticeLogTest, AFifoInPlaceOfTheLogIsDamagedNotWaitedOn)
{
    ASSERT_EQ(::mkfifo(m_path.c_str(), 0600), 0);
    // Opening a FIFO for reading normally blocks until a writer appears, and there is none here,
    // so a plain open would hang the test instead of failing it.
    EXPECT_EQ(NoticeLog::read(m_path).outcome, NoticeLog::LoadOutcome::damaged);
    NoticeLog::save({{1, "x"}}, m_path, 1700000000);
    EXPECT_EQ(NoticeLog::load(m_path), (std::vector<OutsideChange>{{1, "x"}}));
    EXPECT_EQ(names(), (std::vector<std::string>{"notices.json", "notices.unreadable-1700000000.json"}));
}

// Works on lists in memory, so it needs no scratch folder. At equal dates an added entry goes
// before the ones already there.
TEST(NoticeLogAppendTest, NewEntriesWinTiesAndTheLimitHolds)
{
    const std::vector<OutsideChange> current{{300, "newest"}, {200, "older"}};
    const auto merged = NoticeLog::appending({{300, "added"}}, current);
    EXPECT_EQ(merged, (std::vector<OutsideChange>{{300, "added"}, {300, "newest"}, {200, "older"}}));

    std::vector<OutsideChange> full = numbered(50);
    std::reverse(full.begin(), full.end()); // newest first, as the store keeps it
    // 999 is older than the 50 dates from 1049 down to 1000, so the added entry lands in place 51
    // and is cut.
    const auto capped = NoticeLog::appending({{999, "oldest yet"}}, full);
    ASSERT_EQ(capped.size(), 50u);
    EXPECT_EQ(capped.front().summary, "change 49");
    EXPECT_EQ(capped.back().summary, "change 0"); // the added entry is the oldest and falls off
    // 2000 goes to the front and pushes out "change 0", which leaves "change 1" last.
    const auto newest = NoticeLog::appending({{2000, "newest yet"}}, full);
    ASSERT_EQ(newest.size(), 50u);
    EXPECT_EQ(newest.front().summary, "newest yet");
    EXPECT_EQ(newest.back().summary, "change 1");
}

TEST_F(NoticeLogTest, SaveWritesTheFirstFiftyInGivenOrderPrivately)
{
    // Under this mask a file created with the usual 0666 would end up as 0644, so 0600 below has
    // to come from save. The mask belongs to the whole process and is put back right after the
    // save.
    const mode_t previous = ::umask(022);
    const std::vector<OutsideChange> changes = numbered(60); // oldest first: save does not sort
    NoticeLog::save(changes, m_path, 5000);
    ::umask(previous);

    EXPECT_EQ(mode(m_path), 0600u);
    EXPECT_EQ(names(), std::vector<std::string>{"notices.json"}); // no temporary file left

    // Read back without sorting to check the written order.
    const std::string text = contents("notices.json");
    // The closing quote is part of the search text, so "change 1" cannot match "change 10".
    EXPECT_LT(text.find("\"change 0\""), text.find("\"change 1\""));
    EXPECT_EQ(text.find("\"change 50\""), std::string::npos);
    EXPECT_EQ(NoticeLog::read(m_path).changes.size(), 50u);
}

TEST_F(NoticeLogTest, SavedFileFormat)
{
    NoticeLog::save(
        {{1765800000.5, "Codex hooks were removed outside Tarnwell"}, {12, "Agents paused; “x” ’"}}, m_path,
        0);
    // Pins the exact bytes: two-space indent, date before summary, a whole date written as 12.0, a
    // large date without an exponent, curly quotes left unescaped and a newline at the end.
    EXPECT_EQ(contents("notices.json"), "[\n"
                                        "  {\n"
                                        "    \"date\": 1765800000.5,\n"
                                        "    \"summary\": \"Codex hooks were removed outside Tarnwell\"\n"
                                        "  },\n"
                                        "  {\n"
                                        "    \"date\": 12.0,\n"
                                        "    \"summary\": \"Agents paused; “x” ’\"\n"
                                        "  }\n"
                                        "]\n");
    EXPECT_EQ(NoticeLog::load(m_path),
              (std::vector<OutsideChange>{{1765800000.5, "Codex hooks were removed outside Tarnwell"},
                                          {12, "Agents paused; “x” ’"}}));
}

TEST_F(NoticeLogTest, DamagedLogIsSetAsideBeforeSaving)
{
    // The first entry is good, but the file as a whole reads as empty. Saving over it would lose
    // that entry, which is why the old file has to be kept.
    const std::string damaged = R"([{"date":1,"summary":"keep me"},{"date":true,"summary":"bad"}])";
    write("notices.json", damaged);
    // Takes the name that the save would pick for this second, so the damaged log must get the
    // suffix -2 and leave this file alone.
    write("notices.unreadable-1700000000.json", "an earlier one");
    ASSERT_EQ(NoticeLog::read(m_path).outcome, NoticeLog::LoadOutcome::damaged);

    // The fraction is cut off for the file name: 1700000000.9 gives 1700000000, where rounding
    // would give 1700000001.
    NoticeLog::save({{2, "new"}}, m_path, 1700000000.9);

    EXPECT_EQ(names(), (std::vector<std::string>{"notices.json", "notices.unreadable-1700000000-2.json",
                                                 "notices.unreadable-1700000000.json"}));
    EXPECT_EQ(contents("notices.unreadable-1700000000-2.json"), damaged);
    EXPECT_EQ(contents("notices.unreadable-1700000000.json"), "an earlier one");
    EXPECT_EQ(mode(m_folder + "/notices.unreadable-1700000000-2.json"), 0600u);
    EXPECT_EQ(NoticeLog::load(m_path), (std::vector<OutsideChange>{{2, "new"}}));

    // A good log is simply replaced.
    NoticeLog::save({{3, "newer"}}, m_path, 1700000001);
    // Still the log and the two files set aside earlier. A log that reads well is not kept under
    // another name, though the time given differs.
    EXPECT_EQ(names().size(), 3u);
}

// A link planted where the log lies: the link is set aside and replaced, and the file it points
// to is neither written nor made private.
TEST_F(NoticeLogTest, ALinkInPlaceOfTheLogIsSetAsideNotFollowed)
{
    const std::string target = m_folder + "/bashrc";
    write("bashrc", "export PATH\n");
    // Sets the mode outright, so the later check for 0644 does not depend on the process's mask.
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    ASSERT_EQ(::symlink(target.c_str(), m_path.c_str()), 0);

    NoticeLog::save({{2, "new"}}, m_path, 1700000000);

    struct stat link
    {
    };
    // lstat looks at the link itself. stat would follow it and report a regular file, and the
    // check below could not tell whether the link was moved or its target.
    ASSERT_EQ(::lstat((m_folder + "/notices.unreadable-1700000000.json").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(contents("bashrc"), "export PATH\n");
    EXPECT_EQ(mode(target), 0644u);
    EXPECT_EQ(NoticeLog::load(m_path), (std::vector<OutsideChange>{{2, "new"}}));
}

TEST_F(NoticeLogTest, FailedSavesLeaveTheOldFileAndNoTemporaryFile)
{
    NoticeLog::save({{1, "old"}}, m_path, 0);
    const std::string before = contents("notices.json");

    // JSON has no number for NaN or infinity, so such a date is refused with an exception, and the
    // old log must keep its bytes.
    EXPECT_THROW(NoticeLog::save({{std::numeric_limits<double>::quiet_NaN(), "not a date"}}, m_path, 0),
                 std::invalid_argument);
    EXPECT_THROW(NoticeLog::save({{std::numeric_limits<double>::infinity(), "not a date"}}, m_path, 0),
                 std::invalid_argument);
    EXPECT_EQ(contents("notices.json"), before);
    EXPECT_EQ(names(), std::vector<std::string>{"notices.json"});

    // The parent folder is not created by save; its absence is reported as a system error.
    EXPECT_THROW(NoticeLog::save({{1, "x"}}, m_folder + "/missing/notices.json", 0), std::system_error);

    // The target is a folder: replacing fails, the temporary file is removed.
    ASSERT_EQ(::mkdir((m_folder + "/taken.json").c_str(), 0700), 0);
    EXPECT_THROW(NoticeLog::save({{1, "x"}}, m_folder + "/taken.json", 0), std::system_error);
    // The folder keeps its name and is not set aside, unlike a FIFO or a link in the same place.
    EXPECT_EQ(names(), (std::vector<std::string>{"notices.json", "taken.json"}));
    ::rmdir((m_folder + "/taken.json").c_str());
}

} // namespace tarnwell::testing
