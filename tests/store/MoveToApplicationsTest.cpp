// The offer to move into ~/Applications: the decision over its record, the answers, and a real
// move in a temporary home folder whose path would break any script that pasted it into its text.
#include "store/update/MoveToApplications.h"

#include "UpdaterTestSupport.h"
#include "store/desktop/DesktopTrash.h"
#include "testsupport/TestFiles.h"
#include "testsupport/qt/Fakes.h"
#include "testsupport/qt/ScopedEnvironment.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

namespace tarnwell::testing {

using namespace tarnwell::store;

namespace {

namespace fs = std::filesystem;
using tarnwell::testing::eventually;

// Every case starts from the same baseline, a copy in /home/u/Downloads/Tarnwell that does get an
// offer, and then changes what its name says. A case that expects none therefore shows that its
// change alone withholds the offer.
TEST(MoveToApplications, OffersOnlyForACopyOpenedFromDownloadsTheDesktopOrAReadOnlyPlace)
{
    struct Case
    {
        const char* name;
        // Edits the baseline context in place after it has been filled in, so a case states just
        // its difference; an empty lambda tests the baseline itself.
        std::function<void(MoveContext&)> change;
        MoveOffer offer;
    };
    const Case cases[] = {
        {"directly in Downloads", [](MoveContext&) {}, MoveOffer::fromDownloads},
        {"in a folder inside Downloads",
         [](MoveContext& c) { c.folder = "/home/u/Downloads/Tarnwell-1.2/Tarnwell"; },
         MoveOffer::fromDownloads},
        {"on the Desktop", [](MoveContext& c) { c.folder = "/home/u/Desktop/Tarnwell"; },
         MoveOffer::fromDownloads},
        {"a localised Downloads folder",
         [](MoveContext& c) {
             // Both paths change together, so the match has to come from the Downloads path in the
             // context and not from a folder literally called "Downloads".
             c.downloads = "/home/u/Téléchargements";
             c.folder = "/home/u/Téléchargements/Tarnwell";
         },
         MoveOffer::fromDownloads},
        {"a sibling whose name starts like Downloads",
         [](MoveContext& c) { c.folder = "/home/u/Downloads2/Tarnwell"; }, MoveOffer::none},
        {"a project folder", [](MoveContext& c) { c.folder = "/home/u/Projects/Tarnwell"; }, MoveOffer::none},
        {"already in ~/Applications", [](MoveContext& c) { c.folder = "/home/u/Applications/Tarnwell"; },
         MoveOffer::none},
        {"in ~/Applications on a read-only mount",
         [](MoveContext& c) {
             // Being in ~/Applications already outweighs the read-only mount, which would
             // otherwise bring an offer as it does for /media/u/TARNWELL below.
             c.folder = "/home/u/Applications/Tarnwell";
             c.readOnlyMount = true;
         },
         MoveOffer::none},
        {"under /opt, read-only",
         [](MoveContext& c) {
             // A read-only mount is not enough by itself: /opt is a place where software is
             // installed, so a copy there stays where it is.
             c.folder = "/opt/Tarnwell";
             c.readOnlyMount = true;
         },
         MoveOffer::none},
        {"a read-only mount",
         [](MoveContext& c) {
             c.folder = "/media/u/TARNWELL/Tarnwell";
             c.readOnlyMount = true;
         },
         MoveOffer::fromReadOnlyPlace},
        {"read-only inside Downloads", [](MoveContext& c) { c.readOnlyMount = true; },
         MoveOffer::fromReadOnlyPlace},
        {"not an installed copy", [](MoveContext& c) { c.installedApp = false; }, MoveOffer::none},
        {"TARNWELL_HOME set", [](MoveContext& c) { c.tarnwellHomeSet = true; }, MoveOffer::none},
        {"after Don’t ask again", [](MoveContext& c) { c.skip = true; }, MoveOffer::none},
        {"a Desktop that is the home folder",
         [](MoveContext& c) {
             // With the Desktop set to the home folder, a plain containment test would count
             // /home/u/Projects/Tarnwell as being on the Desktop. The trailing slash also makes
             // the text differ from home, "/home/u", so comparing the raw strings would miss that
             // they are the same folder.
             c.desktop = "/home/u/";
             c.folder = "/home/u/Projects/Tarnwell";
         },
         MoveOffer::none},
        {"no Downloads folder known",
         [](MoveContext& c) {
             // The copy still sits in /home/u/Downloads/Tarnwell here. An unknown folder is an
             // empty string, and it must match nothing, although an empty string is a prefix of
             // every path.
             c.downloads.clear();
             c.desktop.clear();
         },
         MoveOffer::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new context for each case keeps one case's change from leaking into the next. The
        // fields not assigned below rely on their defaults, which must not block the offer that
        // the first case expects.
        MoveContext context;
        context.folder = "/home/u/Downloads/Tarnwell";
        context.home = "/home/u";
        context.downloads = "/home/u/Downloads";
        context.desktop = "/home/u/Desktop";
        context.installedApp = true;
        // Runs after the baseline is filled in; earlier, the assignments above would overwrite the
        // case's change.
        c.change(context);
        EXPECT_EQ(MoveToApplications::decide(context), c.offer);
    }
}

// Builds an installed copy in the Downloads folder of a temporary home, with fakes for the
// preferences, the prompts and the scene, so that offerIfNeeded can run for real without touching
// the user's own files.
class MoveToApplicationsTest : public testing::ScratchFolderTest
{
protected:
    MoveToApplicationsTest() : ScratchFolderTest("tw-move-") {}

    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        // A home folder whose path would end the script's quoting and remove the home folder,
        // were it ever pasted into the script.
        m_home = scratch() / "home \"; rm -rf ~; echo \"";
        fs::create_directories(m_home / "Downloads");
        // The move test reads this file back at the end; it would be gone if the rm in the
        // folder's name had ever run.
        testing::writeText(m_home / "canary", "still here");
        m_environment.set("HOME", m_home.string());
        // Keeps the user's own configuration out, where a user-dirs.dirs file could put Downloads
        // or the Desktop somewhere else.
        m_environment.set("XDG_CONFIG_HOME", (scratch() / "config").string());
        // Qt 6.4 cannot make the Trash when the data folder itself is missing.
        fs::create_directories(scratch() / "data");
        m_environment.set("XDG_DATA_HOME", (scratch() / "data").string());
        // A value inherited from the shell running the tests would suppress the offer in every
        // test here.
        m_environment.unset("TARNWELL_HOME");

        m_original = m_home / "Downloads" / "Tarnwell";
        const fs::path contents = m_original / "Contents";
        testing::writeText(contents / "Info.json", R"({"CFBundleShortVersionString": "1.2.0"})",
                           fs::perms(0644));
        testing::writeText(contents / "bin" / "tarnwell-app",
                           "#!/bin/sh\nprintf '%s' \"$0\" > '" + marker().string() + "'\n", fs::perms(0755));
        testing::writeText(contents / "Helpers" / "tarnwell", "#!/bin/sh\n", fs::perms(0755));
        // An unusual mode, so that a copy made with default permissions would be noticed.
        testing::writeText(contents / "Resources" / "private.txt", "mode 0640", fs::perms(0640));
        fs::create_symlink("../Info.json", contents / "Resources" / "Info-link.json");

        m_installation.installed = true;
        m_installation.bundle = m_original.string();
    }

    [[nodiscard]] fs::path marker() const { return scratch() / "started"; }
    [[nodiscard]] fs::path applications() const { return m_home / "Applications"; }

    // The pid names the process whose end the hand-over waits for. The default of 0 serves the
    // tests in which offerIfNeeded is expected to return false.
    MoveToApplications relocator(Trash& trash, qint64 pid = 0)
    {
        return MoveToApplications(m_installation, m_preferences, m_prompter, trash, m_scene, pid);
    }

    fs::path m_home;
    fs::path m_original;
    testing::ScopedEnvironment m_environment;
    FakeInstallation m_installation;
    FakePreferences m_preferences;
    FakePrompter m_prompter;
    FakeTrash m_fakeTrash;
    FakeScene m_scene;
};

TEST_F(MoveToApplicationsTest, AsksWithItsTextsAndRemembersOnlyADeclineWithTheBoxTicked)
{
    MoveToApplications move = relocator(m_fakeTrash);
    const MoveContext context = move.currentContext();
    // The context holds resolved paths, so the expected values are resolved too; they would differ
    // wherever the temporary folder is reached through a symlink.
    EXPECT_EQ(context.folder, fs::canonical(m_original).string());
    EXPECT_EQ(context.downloads, fs::canonical(m_home / "Downloads").string());
    EXPECT_FALSE(context.tarnwellHomeSet);
    EXPECT_FALSE(context.readOnlyMount);

    // Each answer is a button index and the state of the check box. Index 1 is "Not Now", declined
    // first with the box clear and then with it ticked.
    m_prompter.answers = {{1, false}, {1, true}};
    EXPECT_FALSE(move.offerIfNeeded());
    EXPECT_FALSE(m_preferences.boolean(MoveToApplications::skipKey).has_value());
    EXPECT_FALSE(move.offerIfNeeded());
    EXPECT_EQ(m_preferences.boolean(MoveToApplications::skipKey), std::optional<bool>(true));
    EXPECT_FALSE(move.offerIfNeeded()); // not asked again
    // Three offers but two alerts: the stored skip silences the third. The check is fatal because
    // the first alert is indexed next.
    ASSERT_EQ(m_prompter.alerts.size(), 2U);

    const uimodel::Prompter::Alert& alert = m_prompter.alerts[0];
    EXPECT_EQ(alert.message, "Move Tarnwell to Applications?");
    EXPECT_EQ(alert.informative, "In Applications, Tarnwell can start at login and keep itself up to date. "
                                 "It will reopen from there.");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Move to Applications", "Not Now"}));
    EXPECT_EQ(alert.defaultButton, 0);
    EXPECT_EQ(alert.checkBox, std::optional<std::string>("Don’t ask again"));
    // Declining leaves no trace, not even an empty Applications folder.
    EXPECT_FALSE(fs::exists(applications()));
    EXPECT_EQ(m_scene.quits, 0);

    // An empty TARNWELL_HOME still counts as set.
    m_preferences.remove(MoveToApplications::skipKey);
    // The skip record was removed just before; had it stayed, it would suppress the offer by
    // itself and this check would prove nothing about the variable.
    m_environment.set("TARNWELL_HOME", "");
    EXPECT_FALSE(relocator(m_fakeTrash).offerIfNeeded());
    EXPECT_EQ(m_prompter.alerts.size(), 2U);
}

TEST_F(MoveToApplicationsTest, MovesIntoApplicationsAndStartsTheCopyAfterThisProcessEnds)
{
    testing::writeText(applications() / "Tarnwell" / "Contents" / "Info.json", "an old copy");
    DesktopTrash trash;
    QProcess running;
    // Stands in for the running application: its pid goes to the relocator, so the test decides
    // when "this process" ends.
    running.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(running.waitForStarted());
    // Accepts with the box ticked. The tick must not be stored, since it counts only with a
    // decline.
    m_prompter.answers = {{0, true}};
    const tarnwell::testing::CountingSleep sleeps(scratch() / "sleep");

    MoveToApplications move = relocator(trash, running.processId());
    ASSERT_TRUE(move.offerIfNeeded());
    EXPECT_EQ(m_scene.quits, 1);
    EXPECT_EQ(m_prompter.alerts.size(), 1U);
    EXPECT_FALSE(m_preferences.boolean(MoveToApplications::skipKey).has_value());

    const fs::path contents = applications() / "Tarnwell" / "Contents";
    EXPECT_EQ(testing::readText(contents / "Info.json"), R"({"CFBundleShortVersionString": "1.2.0"})");
    EXPECT_EQ(fs::status(contents / "bin" / "tarnwell-app").permissions(), fs::perms(0755));
    EXPECT_EQ(fs::status(contents / "Resources" / "private.txt").permissions(), fs::perms(0640));
    // Fatal, because read_symlink throws on anything that is not a link. The link text must stay
    // relative so that it points into the new copy.
    ASSERT_TRUE(fs::is_symlink(contents / "Resources" / "Info-link.json"));
    EXPECT_EQ(fs::read_symlink(contents / "Resources" / "Info-link.json"), "../Info.json");
    // The old copy and the downloaded original are in the Trash.
    std::multiset<std::string> trashed;
    // Both trashed folders were called Tarnwell, so one has to be renamed in the Trash. They are
    // told apart by their Info.json, and the multiset would also show a folder that arrived twice.
    for (const auto& entry : fs::directory_iterator(scratch() / "data" / "Trash" / "files")) {
        trashed.insert(testing::readText(entry.path() / "Contents" / "Info.json"));
    }
    EXPECT_EQ(trashed,
              (std::multiset<std::string>{"an old copy", R"({"CFBundleShortVersionString": "1.2.0"})"}));
    EXPECT_FALSE(fs::exists(m_original));
    // No temporary or partial folder may remain beside the finished copy.
    for (const auto& entry : fs::directory_iterator(applications())) {
        EXPECT_EQ(entry.path().filename(), "Tarnwell");
    }

    // Still waiting while the process runs: the hand-over has looked at it twice, and slept after
    // each look rather than starting the copy.
    ASSERT_TRUE(eventually([&] { return sleeps.count() >= 2; }));
    EXPECT_FALSE(fs::exists(marker()));
    running.kill();
    // Also reaps the child: until then a killed process lingers as a zombie whose pid still
    // exists, and the hand-over could go on waiting.
    running.waitForFinished();
    // The stand-in writes the path it was started as; the shell creates the file before that.
    const std::string started = (contents / "bin" / "tarnwell-app").string();
    // Equality shows that the path, quotes and semicolons included, reached the hand-over as one
    // intact argument.
    ASSERT_TRUE(eventually([&] { return testing::readText(marker()) == started; }, 10000))
        << testing::readText(marker());
    EXPECT_EQ(testing::readText(m_home / "canary"), "still here");
}

TEST_F(MoveToApplicationsTest, AnOldCopyThatCannotBeTrashedStopsTheMoveAndKeepsEverything)
{
    testing::writeText(applications() / "Tarnwell" / "Contents" / "Info.json", "an old copy");
    // Makes the step that clears the destination fail, which has to happen before anything
    // irreversible is done to either copy.
    m_fakeTrash.succeeds = false;
    m_prompter.answers = {{0, false}};

    EXPECT_FALSE(relocator(m_fakeTrash).offerIfNeeded());
    EXPECT_EQ(m_scene.quits, 0);
    // The offer comes first and the failure message second; the fatal check guards the index
    // below.
    ASSERT_EQ(m_prompter.alerts.size(), 2U);
    const uimodel::Prompter::Alert& failure = m_prompter.alerts[1];
    EXPECT_EQ(failure.message, "Tarnwell couldn’t move itself");
    EXPECT_EQ(failure.informative,
              "Move the Tarnwell folder into the Applications folder in your home folder, then "
              "open it from there.\n\nThe Tarnwell folder already in " +
                  fs::canonical(applications()).string() + " couldn’t be moved to the Trash.");
    EXPECT_TRUE(failure.buttons.empty());
    EXPECT_EQ(testing::readText(applications() / "Tarnwell" / "Contents" / "Info.json"), "an old copy");
    EXPECT_TRUE(fs::exists(m_original / "Contents" / "bin" / "tarnwell-app"));
    // A copy prepared before the failure must have been cleared away again, leaving just the old
    // folder.
    for (const auto& entry : fs::directory_iterator(applications())) {
        EXPECT_EQ(entry.path().filename(), "Tarnwell");
    }
}

} // namespace

} // namespace tarnwell::testing
