// The engine's data files: reading with a fallback, folders, atomic replacement, the activity
// lock across processes, time stamps, the default settings and the context's environment table.

#include "EngineTestSupport.h"
#include "core/AtomicFile.h"
#include "core/FileUtil.h"
#include "engine/Engine.h"
#include "testsupport/ScopedCurrentFolder.h"
#include "testsupport/ScopedTimeZone.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iomanip>
#include <pwd.h>
#include <sstream>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tarnwell::testing {

using namespace tarnwell::core;
using namespace tarnwell::engine;

namespace fs = std::filesystem;
using tarnwell::testing::readText;
using tarnwell::testing::ScopedCurrentFolder;
using tarnwell::testing::ScopedTimeZone;
using tarnwell::testing::writeText;

namespace {

using Clock = std::chrono::steady_clock;

// A fresh data folder per test, kept (and named in the output) when the test fails.
class DataFolder : public tarnwell::testing::ScratchFolderTest
{
protected:
    // The prefix names the scratch folder, so one kept after a failure can be recognised.
    DataFolder() : ScratchFolderTest("tarnwell-engine-test-") {}

    void SetUp() override
    {
        // A fatal failure in the base class returns from the base SetUp alone. This macro ends
        // this one as well, before scratch() is used.
        ASSERT_NO_FATAL_FAILURE(ScratchFolderTest::SetUp());
        m_root = scratch();
        // The data folder is a subfolder that is not created here. Tests rely on that to see
        // whether a call creates it, and have to make it themselves before they put files in it by
        // hand.
        m_engine = std::make_unique<TarnwellEngine>(EngineContext(m_root / "data", m_root, {}, "/bin/true"));
    }

    TarnwellEngine& engine() { return *m_engine; }
    fs::path data() const { return m_root / "data"; }

    static std::vector<std::string> names(const fs::path& folder)
    {
        return tarnwell::testing::fileNames(folder);
    }

    // The parent of the data folder. Tests put link targets here, outside the data folder, to see
    // whether a write escapes through a link.
    fs::path m_root;
    // A pointer because the engine can be built only once SetUp knows the scratch folder.
    std::unique_ptr<TarnwellEngine> m_engine;
};

// Runs the body and compares kind and message in full, not as a prefix. An exception of another
// type is not caught here and reaches the test framework.
template <typename Body> void expectEngineError(Body&& body, std::string_view kind, std::string_view message)
{
    try {
        body();
        ADD_FAILURE() << "no error; expected " << kind << " " << message;
    } catch (const EngineError& error) {
        EXPECT_EQ(error.kind(), kind);
        EXPECT_EQ(error.message(), message);
    }
}

// Uses lstat, so a link reports its own mode and not that of its target. The mask drops the file
// type and keeps the permission and special bits.
mode_t modeOf(const fs::path& path)
{
    struct stat st
    {
    };
    EXPECT_EQ(::lstat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

} // namespace

TEST(EngineError, DescriptionIsTheMessageAlone)
{
    const EngineError error = EngineError::os("Could not read state.json");
    EXPECT_EQ(error.kind(), "OSError");
    // The kind is not part of the text, so code that needs it has to ask kind().
    EXPECT_EQ(error.description(), "Could not read state.json");
    EXPECT_STREQ(error.what(), "Could not read state.json");
    EXPECT_EQ(EngineError::value("x").kind(), "ValueError");
}

using EngineFiles = DataFolder;

TEST_F(EngineFiles, ReadObjectCases)
{
    const fs::path file = data() / "state.json";
    // A value that none of the files below contains, so a returned fallback cannot be mistaken for
    // file content.
    const JSONObject fallback{{"fallback", JSONValue(true)}};

    // Missing: the fallback, and nothing is created.
    EXPECT_EQ(engine().readObject(file, fallback), fallback);
    EXPECT_FALSE(fs::exists(data()));

    // A dangling link counts as missing.
    fs::create_directories(data());
    // The link exists but its target does not, so opening it gives ENOENT just like an absent
    // file.
    fs::create_symlink(data() / "nowhere.json", file);
    EXPECT_EQ(engine().readObject(file, fallback), fallback);
    // The link has to go first, so that the next write makes a regular file at this path.
    fs::remove(file);

    writeText(file, "{\"b\": 1, \"a\": [true]}");
    const JSONObject object = engine().readObject(file, fallback);
    // Keys keep the order of the file, "b" before "a", and are not sorted.
    EXPECT_EQ(object.keys(), (std::vector<std::string>{"b", "a"}));

    struct Case
    {
        const char* name;
        // Puts the bad file in place. The cases share one path and run in order, so a preparation
        // has to clear away whatever the case before it left there.
        std::function<void()> prepare;
        std::string_view kind;
        std::string_view message;
    } cases[] = {
        {"empty file", [&] { writeText(file, ""); }, "JSONDecodeError", "Expecting value: char 0"},
        {"an array", [&] { writeText(file, "[1]"); }, "ValueError", "Expected a JSON object"},
        {"a folder",
         [&] {
             fs::remove(file);
             fs::create_directory(file);
         },
         "OSError", "Could not read state.json"},
        // Only ENOENT/ENOTDIR mean missing: a link loop (ELOOP) goes on to the read and fails
        // there instead of silently giving the fallback.
        {"a link loop",
         [&] {
             fs::remove(file);
             // The link points to itself, so resolving it never reaches a file.
             fs::create_symlink(file, file);
         },
         "OSError", "Could not read state.json"},
        // Never waited on, never read without end: only a regular file is read.
        {"a FIFO",
         [&] {
             fs::remove(file);
             ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
         },
         "OSError", "Could not read state.json"},
        {"a link to /dev/zero",
         [&] {
             fs::remove(file);
             fs::create_symlink("/dev/zero", file);
         },
         "OSError", "Could not read state.json"},
        {"a file above 16 MiB",
         [&] {
             // The path is still the link to /dev/zero from the case before. Without this removal
             // the write would go to the device.
             fs::remove(file);
             writeText(file, "{}");
             // Sets the length to one byte past the limit without writing the content, which keeps
             // the case fast.
             fs::resize_file(file, FileUtil::readLimit + 1);
         },
         "OSError", "Could not read state.json: the file is larger than 16 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs outside expectEngineError, so the error compared below comes from the read and not
        // from the preparation.
        c.prepare();
        expectEngineError([&] { (void)engine().readObject(file, fallback); }, c.kind, c.message);
    }
    // readJSON has no fallback.
    expectEngineError([&] { (void)engine().readJSON(data() / "absent.json"); }, "OSError",
                      "Could not read absent.json");
}

TEST_F(EngineFiles, MakeDirectory)
{
    engine().makeDirectory(data() / "a" / "b");
    EXPECT_TRUE(fs::is_directory(data() / "a" / "b"));
    engine().makeDirectory(data() / "a" / "b"); // existing is fine
    writeText(data() / "file", "x");
    // Folder errors carry the full path, unlike read and write errors, which give just the file
    // name.
    expectEngineError([&] { engine().makeDirectory(data() / "file" / "sub"); }, "OSError",
                      "Could not create " + (data() / "file" / "sub").string());
}

TEST_F(EngineFiles, AtomicWriteGivesExactModeWhateverTheUmask)
{
    struct Case
    {
        // The umask takes bits away when a file is created: a plain creation with 0755 under 077
        // would end up as 0700. The result must be the requested mode in full.
        mode_t umask;
        std::uint16_t mode;
    } cases[] = {{022, 0600}, {077, 0600}, {022, 0644}, {077, 0755}, {0, 0600}};
    const fs::path file = data() / "activity.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "umask " << std::oct << c.umask << " mode " << c.mode);
        // The umask belongs to the whole process, so the old value is kept and put back before
        // anything is compared.
        const mode_t previous = ::umask(c.umask);
        engine().atomicWrite(file, "{}\n", c.mode);
        ::umask(previous);
        EXPECT_EQ(modeOf(file), c.mode);
        EXPECT_EQ(readText(file), "{}\n");
    }
    // The folder was created on the way; only the target is left in it.
    EXPECT_EQ(names(data()), std::vector<std::string>{"activity.json"});
}

TEST_F(EngineFiles, AtomicWriteReplacesALinkAndWritesJSON)
{
    writeText(m_root / "elsewhere.json", "keep");
    fs::create_directories(data());
    fs::create_symlink(m_root / "elsewhere.json", data() / "activity.json");
    // The new file takes the place of the link itself. Writing through the link would have changed
    // elsewhere.json, outside the data folder.
    engine().atomicJSON(data() / "activity.json", JSONValue(JSONObject{}), 0600);
    EXPECT_FALSE(fs::is_symlink(data() / "activity.json"));
    EXPECT_EQ(readText(data() / "activity.json"), "{}\n");
    EXPECT_EQ(readText(m_root / "elsewhere.json"), "keep");

    engine().atomicJSON(data() / "a.json", JSONValue(JSONObject{{"t", JSONValue("caf\xC3\xA9")}}), 0600);
    EXPECT_EQ(readText(data() / "a.json"), "{\n  \"t\": \"caf\\u00e9\"\n}\n");
}

TEST_F(EngineFiles, ANumberThatIsNotFiniteIsNeverWritten)
{
    // A good file has to exist first, so that a failed write has something to spoil.
    engine().atomicJSON(engine().activityFile(), JSONValue(JSONObject{{"minutes", JSONValue(1)}}), 0600);
    const std::string before = readText(engine().activityFile());
    expectEngineError(
        [&] {
            // JSON has no form for NaN. The error has to come up before the target is replaced, or
            // the day's counts would be lost.
            engine().atomicJSON(engine().activityFile(),
                                JSONValue(JSONObject{{"minutes", JSONValue::number(std::nan(""))}}), 0600);
        },
        "ValueError", "Could not write activity.json: Number is not finite");
    EXPECT_EQ(readText(engine().activityFile()), before);
    EXPECT_EQ(names(data()), std::vector<std::string>{"activity.json"});
}

TEST_F(EngineFiles, FailedWritesLeaveTargetAndNoTemporaryFile)
{
    // Rename over a non-empty folder fails: the write fails whole, nothing else is left.
    fs::create_directories(data() / "busy.json" / "inside");
    // A file cannot be renamed over a folder, so this failure comes at the last step, when the new
    // content is already written. The temporary file must still be removed.
    expectEngineError([&] { engine().atomicWrite(data() / "busy.json", "new", 0600); }, "OSError",
                      "Could not write busy.json");
    EXPECT_EQ(names(data()), std::vector<std::string>{"busy.json"});

    // A parent that is a regular file: the folder error, unchanged.
    writeText(m_root / "plain", "x");
    // The write creates missing folders first, so the error is about the parent folder and not
    // about a.json.
    expectEngineError([&] { engine().atomicWrite(m_root / "plain" / "a.json", "x", 0600); }, "OSError",
                      "Could not create " + (m_root / "plain").string());

    // An AtomicFile that is never committed removes its temporary file.
    {
        auto abandoned = AtomicFile::create(data() / "late.json");
        ASSERT_TRUE(abandoned.ok());
        // The temporary file lies beside its target because rename works only within one file
        // system.
        EXPECT_EQ(abandoned->temporaryPath().parent_path(), data());
        const std::string name = abandoned->temporaryPath().filename().string();
        // "tmp" and eight more characters.
        EXPECT_EQ(name.size(), 11U);
        EXPECT_EQ(name.rfind("tmp", 0), 0U);
        // Some content is written before the object goes out of scope, so the clean-up is tested
        // on a file that is not empty.
        EXPECT_TRUE(abandoned->write("partial").ok());
        EXPECT_TRUE(fs::exists(abandoned->temporaryPath()));
    }
    EXPECT_EQ(names(data()), std::vector<std::string>{"busy.json"});
}

TEST_F(EngineFiles, AShortWriteLeavesTheOldFileAndNoTemporaryFile)
{
    // A file-size limit makes the write stop part-way (EFBIG), as a full disk would.
    engine().atomicWrite(engine().activityFile(), "old\n", 0600);
    // The limit is set in a child because it would stay with the test process: a lowered hard
    // limit cannot be raised again without privileges.
    const pid_t pid = ::fork();
    // SIGXFSZ would end the child by default; ignored, it lets the write fail with an error
    // instead. The child reports by exit code: 0 for the expected error, 2 for another message, 1
    // when the write succeeded. It leaves through _exit so that it does not run on into the rest
    // of the test program.
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit
        {
            4096, 4096
        };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            // 100000 bytes against a limit of 4096, so the write starts and then cannot finish.
            engine().atomicWrite(engine().activityFile(), std::string(100000, 'x'), 0600);
        } catch (const EngineError& error) {
            ::_exit(error.message() == "Could not write activity.json" ? 0 : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(readText(engine().activityFile()), "old\n");
    // _exit runs no destructors, so the temporary file must already be gone by the time the
    // child's catch block is reached.
    EXPECT_EQ(names(data()), std::vector<std::string>{"activity.json"});
}

TEST_F(EngineFiles, ReadersSeeOnlyWholeFiles)
{
    const fs::path file = data() / "activity.json";
    // The two contents differ in length and in letter, so a cut-off or mixed read equals neither
    // of them.
    const std::string small(100, 'a');
    const std::string large(300000, 'b');
    // The file must exist before the reader starts, because a failed read counts as torn too.
    engine().atomicWrite(file, small, 0600);
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        // Reads without pause while the main thread replaces the file 60 times. Replacement by
        // rename means that an open finds either the old file or the new one, whole.
        while (!stop) {
            const auto bytes = FileUtil::readFile(file);
            if (!bytes || (*bytes != small && *bytes != large)) {
                ++torn;
            }
        }
    });
    for (int i = 0; i < 60; ++i) {
        // Starts with the large content, since the small one is already in place, so that each
        // round really changes the file.
        engine().atomicWrite(file, i % 2 == 0 ? large : small, 0600);
    }
    // The flag has to be set before join(), or the reader would never end.
    stop = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

namespace {

// Takes the lock in a forked process, holds it for `holdSeconds`, then exits. Returns once the
// child holds it.
pid_t holdLockInChild(const fs::path& lockFile, double holdSeconds)
{
    // The child sends one byte through this pipe as soon as it has the lock, so the parent needs
    // no guessed delay.
    int ready[2];
    EXPECT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        int status = 0;
        try {
            // The lock lives until the end of the try block, so it is held during the sleep and
            // given up before the child exits.
            ActivityLock lock(lockFile);
            (void)!::write(ready[1], "1", 1);
            ::usleep(static_cast<useconds_t>(holdSeconds * 1e6));
        } catch (...) {
            // Reached when the lock cannot be taken. No byte has been sent then, and the caller
            // also sees the failure in the exit status.
            status = 1;
        }
        ::_exit(status);
    }
    ::close(ready[1]);
    char byte = 0;
    // If the child ends without sending its byte, read returns 0 and the expectation fails instead
    // of hanging. That works because the parent closed its own write end first; otherwise the pipe
    // would never report its end.
    EXPECT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    // The child is still running here. The caller has to pass the id to reap(), which also tells
    // whether the child got the lock.
    return pid;
}

// Returns the raw wait status, which is 0 only for a normal exit with code 0.
int reap(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

} // namespace

using ActivityLockTest = DataFolder;

TEST_F(ActivityLockTest, WaitsForAShortHolder)
{
    // The child builds an ActivityLock directly on the path and so bypasses withActivityLock(),
    // which would create the folder.
    engine().makeDirectory(data());
    const pid_t holder = holdLockInChild(engine().lockFile(), 1.0);
    // The holder's second is already running when the clock starts, so the measured wait can be a
    // little under 1.0 s. The lower bound of 0.7 leaves room for that, and the upper one stays
    // below the two-second limit.
    const auto start = Clock::now();
    // The result of the body is passed through to the caller.
    const int value = engine().withActivityLock([] { return 7; });
    const double waited = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_EQ(value, 7);
    EXPECT_GT(waited, 0.7);
    EXPECT_LT(waited, 1.9);
    EXPECT_EQ(reap(holder), 0);
}

TEST_F(ActivityLockTest, GivesUpAfterTwoSecondsAgainstALongHolder)
{
    engine().makeDirectory(data());
    // Three seconds outlast the two-second wait, so the lock cannot come free in time.
    const pid_t holder = holdLockInChild(engine().lockFile(), 3.0);
    const auto start = Clock::now();
    // Shows that the body is skipped when the lock was not obtained, and not run without it.
    bool ran = false;
    expectEngineError([&] { engine().withActivityLock([&] { ran = true; }); }, "TimeoutError",
                      "Activity is busy");
    const double waited = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_FALSE(ran);
    // Together the bounds place the end near two seconds, after the full wait and before the
    // holder lets go at about three.
    EXPECT_GT(waited, 1.9);
    EXPECT_LT(waited, 2.9); // loose: a loaded machine wakes the sleeper late
    EXPECT_EQ(reap(holder), 0);
}

TEST_F(ActivityLockTest, ReleasedWhenTheBodyThrowsAndCreatedWithTheFolder)
{
    // A type unrelated to EngineError, so the test notices if the body's exception is wrapped or
    // translated on its way out.
    struct BodyError
    {
        int code;
    };
    try {
        engine().withActivityLock([]() -> int { throw BodyError{42}; });
        ADD_FAILURE() << "the body's error did not pass through";
    } catch (const BodyError& error) {
        EXPECT_EQ(error.code, 42);
    }
    // The folder and the lock file were created; the lock is free again at once.
    ASSERT_TRUE(fs::exists(engine().lockFile()));
    // flock ties a lock to the open file, not to the process. A descriptor opened afresh therefore
    // conflicts with a lock left behind, even within this same process.
    const int fd = ::open(engine().lockFile().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // LOCK_NB makes a lock that is still held fail at once instead of blocking the test.
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
    // Taking the lock writes nothing: the file is there just to be locked.
    EXPECT_EQ(fs::file_size(engine().lockFile()), 0U);
}

TEST_F(ActivityLockTest, ChildStartedUnderTheLockDoesNotInheritIt)
{
    // The shell lists its own open descriptors while the lock is held. A flock lasts until the
    // last copy of its descriptor is closed, so a child that inherited it could keep the activity
    // locked after the engine has let go.
    const auto listing = engine().withActivityLock([&] {
        return ProcessRunner::run("/bin/sh", {"-c", "for f in /proc/$$/fd/*; do readlink \"$f\"; done"},
                                  {{"PATH", "/usr/bin:/bin"}}, 10.0);
    });
    ASSERT_TRUE(listing.has_value());
    EXPECT_EQ(listing->stdout.find("activity.lock"), std::string::npos) << listing->stdout;
}

TEST_F(ActivityLockTest, LockFileErrors)
{
    // A folder stands where the lock file belongs, so it cannot be opened as a file.
    fs::create_directories(data() / "activity.lock" / "inside");
    expectEngineError([&] { engine().withActivityLock([] {}); }, "OSError",
                      "Could not open the activity lock");
    fs::remove_all(data());
    // Now a regular file stands where the data folder belongs. The failure comes one step earlier,
    // when the folder is made.
    writeText(data(), "not a folder");
    expectEngineError([&] { engine().withActivityLock([] {}); }, "OSError",
                      "Could not create " + data().string());
}

// A link in place of the lock file is never followed: a dangling one would make the engine create
// a file wherever it points, outside the data folder.
TEST_F(ActivityLockTest, ALinkInPlaceOfTheLockFileIsRefused)
{
    fs::create_directories(data());
    fs::create_symlink(m_root / "outside.lock", engine().lockFile());
    expectEngineError([&] { engine().withActivityLock([] {}); }, "OSError",
                      "Could not open the activity lock");
    // Looks at the target of the link: it was absent before and must not have been created by the
    // attempt.
    EXPECT_FALSE(fs::exists(m_root / "outside.lock"));
}

namespace {

// How many of this process's descriptors are open on `path` (by name, as /proc shows it).
int descriptorsOn(const fs::path& path)
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // A descriptor can be closed between the listing and this read. The error is then ignored
        // and the entry not counted.
        const fs::path target = fs::read_symlink(entry.path(), error);
        // The text must match exactly. Once a file is unlinked, /proc shows its name with "
        // (deleted)" appended, so such descriptors no longer count.
        count += !error && target == path ? 1 : 0;
    }
    return count;
}

} // namespace

// The lock file deleted and made again while a process waits for it: the process must not run on
// the old file once that is free, beside whoever holds the new one.
TEST_F(ActivityLockTest, ALockFileReplacedWhileWaitingIsNotTrusted)
{
    fs::create_directories(data());
    const fs::path lockFile = engine().lockFile();
    const int oldFile = ::open(lockFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    // The main thread holds the old file, so the waiter has to wait after opening it.
    ASSERT_EQ(::flock(oldFile, LOCK_EX), 0);

    // Written by the waiter and read after the join. An EngineError other than the timeout gives
    // 3, and 0 means that nothing was reported.
    std::atomic<int> outcome{0}; // 1: locked, 2: busy
    std::thread waiter([&] {
        try {
            // A wait of one second, passed explicitly, keeps the test shorter than the usual two.
            ActivityLock lock(lockFile, std::chrono::milliseconds(1000));
            outcome = 1;
        } catch (const EngineError& error) {
            outcome = error.kind() == "TimeoutError" ? 2 : 3;
        }
    });
    // Once the waiter has the old file open, replace it with a new one that someone else holds.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    // One descriptor is oldFile, so the second one is the waiter's. Unlinking earlier would let
    // the waiter open the new file straight away, and the case would not arise. The deadline keeps
    // the loop from running forever if the waiter never opens it.
    while (descriptorsOn(lockFile) < 2 && Clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_EQ(::unlink(lockFile.c_str()), 0);
    const int newFile = ::open(lockFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    // The new file is locked before the old one is released. From then on the waiter can obtain
    // only the deleted file, which must not count as holding the lock.
    ASSERT_EQ(::flock(newFile, LOCK_EX), 0);
    ::close(oldFile);

    waiter.join();
    EXPECT_EQ(outcome, 2) << "the waiter ran on the deleted lock file";
    ::close(newFile);
}

TEST_F(EngineFiles, SetAsideMovesTheFileUnderAStampedName)
{
    writeText(engine().activityFile(), "not json");
    // Fixes the clock at the start of 1970. The hour in the name still depends on the local time
    // zone, which is why just the beginning and the end of the name are compared.
    engine().context.now = [] { return momentFromEpochSeconds(0); };
    const fs::path moved = engine().setAsideActivity();
    EXPECT_FALSE(fs::exists(engine().activityFile()));
    // The content is moved as it is, so an unreadable record stays available under the returned
    // path.
    EXPECT_EQ(readText(moved), "not json");
    EXPECT_EQ(moved.parent_path(), data());
    EXPECT_EQ(moved.filename().string().rfind("activity.unreadable-", 0), 0U);
    EXPECT_TRUE(moved.filename().string().ends_with(".json"));
    // The first call moved the file away, so there is nothing left to set aside, and that is
    // reported as an error.
    expectEngineError([&] { (void)engine().setAsideActivity(); }, "OSError",
                      "Could not set aside activity.json");
}

TEST(EngineStamps, StampAndDayString)
{
    const ScopedTimeZone zone("UTC");
    TarnwellEngine engine(EngineContext("/tmp/x", "/tmp", {}, "/bin/true"));
    // 2027-03-01 00:00:00 UTC is 1803859200.
    const Moment day = Moment{} + std::chrono::seconds(1803859200);
    EXPECT_EQ(engine.dayString(day), "2027-03-01");
    // Half a second before midnight. Rounding to whole seconds would give the next day.
    EXPECT_EQ(engine.dayString(1803859200.0 + 86399.5), "2027-03-01");
    // The last group is the microseconds, padded to six digits, so that names sort by time as
    // plain text.
    EXPECT_EQ(engine.stamp(day + std::chrono::microseconds(5)), "20270301-000000-000005");
    // 999999999 ns are cut to 999999 µs. Rounding up would carry into the next second and give
    // 130410-000000.
    EXPECT_EQ(engine.stamp(day + std::chrono::hours(13) + std::chrono::minutes(4) + std::chrono::seconds(9) +
                           std::chrono::nanoseconds(999999999)),
              "20270301-130409-999999");
    // Tokyo is nine hours ahead, so midnight UTC becomes 09:00. The engine was built under UTC,
    // which shows that the zone is looked up at the time of the call.
    const ScopedTimeZone east("Asia/Tokyo");
    EXPECT_EQ(engine.stamp(day), "20270301-090000-000000");
}

TEST(EngineDefaults, FreshIntegerObjectEveryTime)
{
    JSONObject first = TarnwellEngine::defaults();
    const JSONObject second = TarnwellEngine::defaults();
    EXPECT_EQ(first, second);
    // A change to one result must not show in another, or a caller's edits would alter the
    // defaults for everyone else.
    first.set("paused", JSONValue(true));
    EXPECT_NE(first, second);
    // The order matters too, since it is the order in which the keys are written.
    EXPECT_EQ(second.keys(),
              (std::vector<std::string>{"version", "workingEnabled", "start", "end", "days", "limitEnabled",
                                        "dailyLimit", "breaksEnabled", "breakEvery", "breakLength", "paused",
                                        "breakUntil", "snoozeUntil", "notifications"}));
    const std::string text = JSON::format(JSONValue(second));
    // The comma right after the number shows an integer: 240.0 would not match.
    EXPECT_NE(text.find("\"dailyLimit\": 240,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"breakUntil\": 0,"), std::string::npos) << text;
}

TEST(EngineContextTest, EnvironmentTable)
{
    // Needed for the relative TARNWELL_HOME, which is resolved against the current folder.
    const fs::path cwd = fs::current_path();
    const fs::path passwdHome = EngineContext::passwordDatabaseHome();
    ASSERT_FALSE(passwdHome.empty());
    // The engine reads the password file itself (it is linked statically); it must agree with
    // the C library's lookup.
    {
        struct passwd entry
        {
        };
        struct passwd* found = nullptr;
        // The strings of the entry point into this buffer, so the result is compared before the
        // block ends.
        char buffer[16384];
        ASSERT_EQ(::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found), 0);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(passwdHome, fs::path(found->pw_dir));
    }
    struct Case
    {
        const char* name;
        // The variables handed in are the whole input of a case; the real environment of the test
        // process plays no part.
        Environment environment;
        fs::path home;
        // The data folder follows from the home folder unless TARNWELL_HOME names one: "/Users/a"
        // gives "/Users/a/.config/tarnwell".
        fs::path root;
        fs::path engine;
    } cases[] = {
        {"HOME only", {{"HOME", "/Users/a"}}, "/Users/a", "/Users/a/.config/tarnwell", "/exe/tarnwell"},
        {"TARNWELL_HOME wins",
         {{"HOME", "/Users/a"}, {"TARNWELL_HOME", "/tmp/x"}},
         "/Users/a",
         "/tmp/x",
         "/exe/tarnwell"},
        {"TARNWELL_HOME unchanged, no tilde expansion",
         {{"HOME", "/h"}, {"TARNWELL_HOME", "/tmp/~x y"}},
         "/h",
         "/tmp/~x y",
         "/exe/tarnwell"},
        {"empty TARNWELL_HOME counts as unset",
         {{"HOME", "/h"}, {"TARNWELL_HOME", ""}},
         "/h",
         "/h/.config/tarnwell",
         "/exe/tarnwell"},
        {"relative TARNWELL_HOME made absolute",
         {{"HOME", "/h"}, {"TARNWELL_HOME", "rel/data"}},
         "/h",
         cwd / "rel/data",
         "/exe/tarnwell"},
        {"HOME unset", {}, passwdHome, passwdHome / ".config/tarnwell", "/exe/tarnwell"},
        {"empty HOME counts as unset",
         {{"HOME", ""}},
         passwdHome,
         passwdHome / ".config/tarnwell",
         "/exe/tarnwell"},
        {"bundled engine",
         {{"HOME", "/h"}, {"TARNWELL_BUNDLED_ENGINE", "/app/Helpers/tarnwell"}},
         "/h",
         "/h/.config/tarnwell",
         "/app/Helpers/tarnwell"},
        {"empty bundled engine",
         {{"HOME", "/h"}, {"TARNWELL_BUNDLED_ENGINE", ""}},
         "/h",
         "/h/.config/tarnwell",
         "/exe/tarnwell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EngineContext context = EngineContext::fromEnvironment(c.environment, "/exe/tarnwell");
        EXPECT_EQ(context.home, c.home);
        EXPECT_EQ(context.root, c.root);
        EXPECT_EQ(context.bundledEngine, c.engine);
        EXPECT_EQ(context.environment, c.environment);
        // This path is fixed and does not move with HOME or TARNWELL_HOME.
        EXPECT_EQ(context.managedClaudeSettings, "/etc/claude-code/managed-settings.json");
        // The environment sets neither of these two, so both stay empty whatever the case.
        EXPECT_FALSE(context.locate);
        EXPECT_FALSE(context.searchDirectories.has_value());
    }
}

TEST(EngineContextTest, CurrentReadsTheProcess)
{
    const EngineContext context = EngineContext::current("/exe/tarnwell");
    EXPECT_EQ(context.environment, EngineContext::processEnvironment());
    EXPECT_TRUE(context.root.is_absolute());
    const fs::path self = EngineContext::runningExecutable();
    EXPECT_TRUE(self.is_absolute());
    // The name of this test program's executable, so renaming the build target means changing it
    // here.
    EXPECT_EQ(self.filename(), "engine_tests");
    // The clock and the default runner are set.
    EXPECT_LT(std::chrono::abs(context.now() - std::chrono::system_clock::now()), std::chrono::seconds(5));
    // The environment is empty, so the shell is given by its full path and printf has to be the
    // shell's own.
    auto output = context.runProcess("/bin/sh", {"-c", "printf ok"}, {}, 5.0);
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ(output->stdout, "ok");
}

TEST(EngineContextTest, MomentsKeepMicroseconds)
{
    // Near 1.8e9 neighbouring doubles are about 0.24 µs apart. The value is stored as roughly
    // 5.007 µs past the second, and duration_cast cuts that to 5.
    const Moment moment = momentFromEpochSeconds(1803859200.000005);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(moment.time_since_epoch()).count() %
                  1000000,
              5);
    // Seconds to a moment and back give the same double: whole seconds and nanoseconds are converted
    // apart (as one count of nanoseconds, .25 came back one unit in the last place off).
    for (const double seconds : {1803859200.000005, 1700000000.25, 1700000000.5, 1797242400.125, 1700000000.1,
                                 1700000000.3, 0.25, 0.1, -1.5, -0.25, 1e9 + 0.75}) {
        SCOPED_TRACE(::testing::Message() << std::setprecision(17) << seconds);
        // Compared for exact equality, since EXPECT_DOUBLE_EQ would accept a difference of a few
        // units in the last place. The negative values cover times before 1970, where whole
        // seconds and fraction have to be split with care.
        EXPECT_EQ(epochSeconds(momentFromEpochSeconds(seconds)), seconds);
    }
    // Every quarter of a second across a present-day day.
    int mismatches = 0;
    // 4 * 86400 = 345600 values. Mismatches are counted, so a failure gives one line instead of
    // thousands.
    for (int quarter = 0; quarter < 4 * 86400; ++quarter) {
        // A quarter is exact in binary, so the input has no rounding error of its own.
        const double seconds = 1797242400.0 + quarter * 0.25;
        mismatches += epochSeconds(momentFromEpochSeconds(seconds)) == seconds ? 0 : 1;
    }
    EXPECT_EQ(mismatches, 0);
}

// Without HOME and without an entry in the password file there is no home folder, and so no data
// folder: nothing may fall back to ".config/tarnwell" in the current folder, which would give each
// project its own fresh counters.
TEST_F(EngineFiles, NoHomeFolderMeansNoDataFolder)
{
    // The single entry belongs to the user id one above ours, so the look-up finds a readable file
    // without a match.
    writeText(m_root / "passwd", "other:x:" + std::to_string(::getuid() + 1) + ":0::/home/other:/bin/sh\n");
    const EngineContext context = EngineContext::fromEnvironment({}, "/exe/tarnwell", m_root / "passwd");
    EXPECT_TRUE(context.home.empty());
    EXPECT_TRUE(context.root.empty());

    {
        // Makes the scratch folder the current one. A relative ".config/tarnwell" would then be
        // created there, where the check after this block would find it.
        const ScopedCurrentFolder inRoot(m_root);
        // An engine without a data folder can be built. The error comes from the calls that need
        // the folder, and it is the same for check() and snapshot().
        TarnwellEngine engine(context);
        expectEngineError([&] { (void)engine.check("claude", std::nullopt); }, "OSError",
                          std::string(TarnwellEngine::noDataFolderMessage));
        expectEngineError([&] { (void)engine.snapshot(); }, "OSError",
                          std::string(TarnwellEngine::noDataFolderMessage));
    }
    EXPECT_FALSE(fs::exists(m_root / ".config"));

    // TARNWELL_HOME still names the data folder.
    EXPECT_EQ(
        EngineContext::fromEnvironment({{"TARNWELL_HOME", "/data"}}, "/exe/tarnwell", m_root / "passwd").root,
        "/data");
}

} // namespace tarnwell::testing
