// The Linux updater end to end, against a loopback HTTP server and a key pair made by the test:
// a feed is checked, a release downloaded, verified, staged beside the installed folder and swapped
// in when the application quits, and every failure leaves the installed copy as it was.
#include "store/update/FeedUpdateBackend.h"

#include "UpdaterTestSupport.h"
#include "store/PreferenceKeys.h"
#include "store/desktop/SettingsPreferences.h"
#include "store/update/AppUpdater.h"
#include "store/update/UpdateArchive.h"
#include "store/update/UpdateInstaller.h"
#include "store/update/UpdateMessages.h"
#include "testsupport/TestFiles.h"
#include "testsupport/qt/Fakes.h"

#include <QProcess>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwell::testing {

using namespace tarnwell::store;

namespace {

namespace fs = std::filesystem;
using tarnwell::testing::eventually;
using tarnwell::testing::LoopbackServer;
using tarnwell::testing::SigningKey;

// What the server publishes; every field has the value of a good release unless a case changes it.
struct Plan
{
    // The feed announces this version. `publish` keeps the archive's route at the 2.0.0 name, so
    // changing the version alone leaves the download address valid.
    std::string version = "2.0.0";
    std::string packedVersion; // the version inside the archive's Info.json; empty: `version`
    // False packs a folder without `Contents/Helpers/tarnwell`, which the updater must refuse as
    // an incomplete package even though its signature and checksum match.
    bool withHelper = true;
    // Length, checksum and signature are worked out from these bytes, so they pass those checks
    // and the failure comes at unpacking.
    std::optional<QByteArray> archiveBytes; // served in place of the packed archive
    // Relative to the feed's own address: with the feed at `/feed.json` it leads to
    // `/Tarnwell-2.0.0.tar.gz`.
    std::string url = "Tarnwell-2.0.0.tar.gz";
    // Empty announces the real size of the archive; a value puts a false size in the feed while
    // the bytes served stay the same.
    std::optional<std::int64_t> length;
    std::optional<std::string> sha256;
    // The signature then comes from a fresh key pair, while length and checksum still match, so
    // the signature check alone can refuse the archive.
    bool archiveSignedByOther = false;
    int archiveStatus = 200;
    QByteArray archiveHeaders;           // further header lines sent with the archive
    // The replacement is signed with the test's key like a generated feed, so it passes the
    // signature check and is judged on its size or content.
    std::optional<std::string> feedText; // the feed's JSON, replacing the generated one
    bool feedSignedByOther = false;
    bool feedSignatureMissing = false;
};

// Each test publishes a `Plan` on the loopback server, builds the updater with `startUpdater`,
// queues button answers in the fake prompter and starts a check. The work runs asynchronously, so
// tests wait with `eventually` for an alert, a staged copy or `canCheck()`. Calling
// `applicationWillQuit()` stands for the application quitting and is the point where a staged copy
// replaces the live folder.
class FeedUpdateBackendTest : public testing::ScratchFolderTest
{
protected:
    FeedUpdateBackendTest() : ScratchFolderTest("tw-updater-") {}

    // Lays out an installed 1.0.0 and the entries that point the updater at the loopback feed and
    // the test's public key. Tests that need other entries change `m_installation` before
    // `startUpdater`, since the backend is built from it there.
    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        m_apps = scratch() / "Apps";
        m_live = m_apps / "Tarnwell";
        makeApp(m_live, "1.0.0", true);
        m_installation.installed = true;
        m_installation.bundle = m_live.string();
        m_installation.infoEntries = {{"CFBundleShortVersionString", "1.0.0"},
                                      {"TWUpdateFeedURL", m_server.url("/feed.json")},
                                      {"TWUpdatePublicKey", m_key.publicBase64()},
                                      {"TWReleaseNotesBaseURL", "https://tarnwell.example/notes/"}};
    }

    // The updater was built on the backend and the backend on the preferences, so they go in that
    // order, and before the base class ends the test's scratch folder.
    void TearDown() override
    {
        m_updater.reset();
        m_backend.reset();
        m_preferences.reset();
        ScratchFolderTest::TearDown();
    }

    [[nodiscard]] FeedUpdateBackend::Options options() const
    {
        FeedUpdateBackend::Options options;
        options.cacheFolder = (scratch() / "cache" / "tarnwell-app" / "updates").string();
        // Long enough that the scheduled check does not fire by itself during a test; a test that
        // wants it sets the delay to zero, the others start a check by hand.
        options.firstCheckDelay = std::chrono::hours(1);
        // The loopback server speaks plain http, which is refused without this switch, as
        // `OnlyHttpsAddressesAreFetched` shows.
        options.allowLoopbackHttp = true;
        return options;
    }

    [[nodiscard]] fs::path preferencesFile() const
    {
        return scratch() / "config" / "tarnwell-app" / "preferences.ini";
    }

    // Starts as the application does, with `preferences`, or by default with the preference file
    // read afresh.
    void startUpdater(const FeedUpdateBackend::Options& options, AppPreferences* preferences = nullptr)
    {
        // The old objects go before new ones are made, dependents first, so a second call acts as
        // a restart: what the new updater knows has to come from stored preferences. With
        // `preferences` given, `m_preferences` stays null.
        m_updater.reset();
        m_backend.reset();
        m_preferences.reset();
        if (preferences == nullptr) {
            m_preferences = std::make_unique<SettingsPreferences>(preferencesFile().string());
            preferences = m_preferences.get();
        }
        m_backend = std::make_unique<FeedUpdateBackend>(
            FeedUpdateBackend::Services{m_installation, *preferences, m_prompter, m_focus, m_opener, m_scene,
                                        nullptr},
            options);
        m_updater = std::make_unique<AppUpdater>(m_installation, m_backend.get());
    }
    void startUpdater() { startUpdater(options()); }

    // A Tarnwell folder whose tarnwell-app writes its version into the marker file.
    void makeApp(const fs::path& app, const std::string& version, bool withHelper) const
    {
        // `liveVersion` returns this file's whole text and tests compare it with `infoOf`, so both
        // must build the same string, spacing included: for 2.0.0 it is
        // {"CFBundleShortVersionString": "2.0.0"}.
        testing::writeText(app / "Contents" / "Info.json",
                           R"({"CFBundleShortVersionString": ")" + version + "\"}");
        // The script has to be executable for a relaunch to run it. `echo` ends the version with a
        // newline, hence the "2.0.0\n" the relaunch test expects, and the quotes keep a marker
        // path with spaces in one piece.
        testing::writeText(app / "Contents" / "bin" / "tarnwell-app",
                           "#!/bin/sh\necho " + version + " > '" + marker().string() + "'\n",
                           fs::perms(0755));
        if (withHelper) {
            testing::writeText(app / "Contents" / "Helpers" / "tarnwell", "#!/bin/sh\nexit 0\n",
                               fs::perms(0755));
        }
    }

    [[nodiscard]] fs::path marker() const { return scratch() / "started"; }

    // The release artefact: a gzip'd tar holding Tarnwell/Contents/…
    QByteArray pack(const std::string& version, bool withHelper)
    {
        // A new numbered folder for each call (`release-1`, `release-2`) keeps files of an earlier
        // release out of the next archive. Reusing one folder would leave the helper in place for
        // the case that packs without it.
        const fs::path source = scratch() / ("release-" + std::to_string(++m_releases));
        makeApp(source / "Tarnwell", version, withHelper);
        const fs::path archive = source / "release.tar.gz";
        // `-C` makes the entries start at `Tarnwell/` instead of carrying the scratch folder's
        // path, which is the layout the updater unpacks.
        EXPECT_EQ(QProcess::execute(QStringLiteral("tar"),
                                    {QStringLiteral("-czf"), QString::fromStdString(archive.string()),
                                     QStringLiteral("-C"), QString::fromStdString(source.string()),
                                     QStringLiteral("Tarnwell")}),
                  0);
        return QByteArray::fromStdString(testing::readText(archive));
    }

    // Serves archive, feed and feed signature in step. The archive is packed first because the
    // feed holds its length, checksum and signature, and the feed text must be final before it is
    // signed. Calling it again replaces what an earlier case published.
    void publish(const Plan& plan)
    {
        // The argument of `value_or` is evaluated even when `archiveBytes` is set, so `tar` runs
        // in that case too and its result is dropped.
        const QByteArray archive = plan.archiveBytes.value_or(
            pack(plan.packedVersion.empty() ? plan.version : plan.packedVersion, plan.withHelper));
        const std::string bytes = archive.toStdString();
        m_server.serve("/Tarnwell-2.0.0.tar.gz", archive, plan.archiveStatus, plan.archiveHeaders);
        const std::string signature =
            plan.archiveSignedByOther ? SigningKey().sign(bytes) : m_key.sign(bytes);
        // An override changes what the feed says and not what is served: with `length` 100 the
        // feed announces 100 bytes while the full archive is sent.
        const std::string feed = plan.feedText.value_or(
            R"({"version": ")" + plan.version + R"(", "url": ")" + plan.url + R"(", "length": )" +
            std::to_string(plan.length.value_or(static_cast<std::int64_t>(bytes.size()))) +
            R"(, "sha256": ")" + plan.sha256.value_or(UpdateArchive::sha256(bytes)) + R"(", "signature": ")" +
            signature + R"("})");
        m_server.serve("/feed.json", QByteArray::fromStdString(feed));
        // Signed over the exact text served, so a changed space in the feed would break it. The
        // newline added to the served signature is not part of what was signed, and the updater
        // has to put up with it.
        const std::string feedSignature = plan.feedSignedByOther ? SigningKey().sign(feed) : m_key.sign(feed);
        m_server.serve("/feed.json.sig", QByteArray::fromStdString(feedSignature + "\n"),
                       plan.feedSignatureMissing ? 404 : 200);
    }

    // The whole text of the live `Info.json`, not a bare version; compare it with `infoOf`.
    [[nodiscard]] std::string liveVersion() const
    {
        return testing::readText(m_live / "Contents" / "Info.json");
    }
    [[nodiscard]] static std::string infoOf(const std::string& version)
    {
        return R"({"CFBundleShortVersionString": ")" + version + "\"}";
    }

    // Everything beside the live folder, and every file in the download folder.
    [[nodiscard]] std::vector<std::string> leftovers() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(m_apps)) {
            if (entry.path() != m_live) {
                found.push_back(entry.path().filename().string());
            }
        }
        std::error_code ignored;
        // The cache folder may not exist, for instance when nothing was downloaded. The overload
        // with an error code then leaves the loop unentered instead of throwing, and the result
        // simply has no `cache/` names.
        for (fs::directory_iterator it(fs::path(options().cacheFolder), ignored), end; !ignored && it != end;
             it.increment(ignored)) {
            found.push_back("cache/" + it->path().filename().string());
        }
        return found;
    }
    // Looks for an unpacked `Info.json`, so a staging folder that is still empty does not count.
    // The file can be there while the backend is still busy, which is why tests that go on to quit
    // after a window also wait for `canCheck()`.
    [[nodiscard]] bool staged() const
    {
        for (const auto& entry : fs::directory_iterator(m_apps)) {
            if (entry.path().filename().string().starts_with(UpdateInstaller::stagingPrefix) &&
                fs::exists(entry.path() / "Tarnwell" / "Contents" / "Info.json")) {
                return true;
            }
        }
        return false;
    }

    // Joins message and detail with " | " so that one comparison covers both; expected texts such
    // as `availableText` are written in that form.
    [[nodiscard]] std::vector<std::string> alertMessages() const
    {
        std::vector<std::string> messages;
        messages.reserve(m_prompter.alerts.size());
        for (const uimodel::Prompter::Alert& alert : m_prompter.alerts) {
            messages.push_back(alert.message + " | " + alert.informative);
        }
        return messages;
    }

    fs::path m_apps;
    fs::path m_live;
    // Its public half goes into the installation's entries and its private half signs what
    // `publish` serves. A "signed by other" case uses a temporary key instead.
    SigningKey m_key;
    LoopbackServer m_server;
    FakeInstallation m_installation;
    FakePrompter m_prompter;
    FakeFocusQuery m_focus;
    FakeUrlOpener m_opener;
    FakeScene m_scene;
    // Members are destroyed in reverse order of declaration, so keep these three in this order and
    // after the fakes: the updater then goes before the backend, and the backend before the
    // preferences and services it was given.
    std::unique_ptr<SettingsPreferences> m_preferences;
    std::unique_ptr<FeedUpdateBackend> m_backend;
    std::unique_ptr<AppUpdater> m_updater;
    int m_releases = 0;
};

// The offer as `alertMessages` joins it, for a feed with 2.0.0 over an installed 1.0.0.
const std::string availableText = "Tarnwell 2.0.0 is available. | You have version 1.0.0. It installs when "
                                  "Tarnwell quits, or now with a relaunch.";

TEST_F(FeedUpdateBackendTest, AScheduledFindInTheBackgroundBecomesThePendingVersion)
{
    publish({});
    // The local variable hides the fixture's function of the same name, so the call needs
    // `this->`.
    FeedUpdateBackend::Options options = this->options();
    options.firstCheckDelay = std::chrono::milliseconds(0);
    startUpdater(options);
    EXPECT_TRUE(m_updater->enabled());
    EXPECT_TRUE(m_updater->canCheck());

    // Without focus the find is kept as a pending version instead of opening a window, which the
    // empty alert list below confirms.
    ASSERT_TRUE(
        eventually([&] { return m_updater->pendingVersion() == std::optional<std::string>("2.0.0"); }));
    EXPECT_TRUE(m_prompter.alerts.empty());
    EXPECT_EQ(m_server.requests("/Tarnwell-2.0.0.tar.gz"), 0); // downloads are off by default
    EXPECT_FALSE(staged());
    ASSERT_TRUE(eventually([&] { return m_updater->lastChecked().has_value(); }));
    EXPECT_TRUE(m_updater->canCheck());

    // The settings and the time of the check are in the [updater] group of the preference file.
    QSettings settings(QString::fromStdString(preferencesFile().string()), QSettings::IniFormat);
    // The INI file holds the time as text, so it is compared within a small tolerance instead of
    // exactly.
    EXPECT_NEAR(settings.value(QStringLiteral("updater/lastChecked")).toDouble(), *m_updater->lastChecked(),
                0.01);
    EXPECT_TRUE(m_updater->automaticChecks());
    EXPECT_FALSE(m_updater->automaticDownloads());

    // Nothing was staged, so quitting changes nothing.
    m_backend->applicationWillQuit();
    EXPECT_EQ(liveVersion(), infoOf("1.0.0"));
}

TEST_F(FeedUpdateBackendTest, InFocusItShowsItsWindowAndLaterInstallsWhenTheApplicationQuits)
{
    publish({});
    startUpdater();
    // With focus, a background find opens the window at once instead of becoming a pending
    // version.
    m_focus.focused = true;
    // "What’s New" opens the notes and brings the window back; "Later" keeps the update for quitting.
    m_prompter.answers = {{2, false}, {1, false}};
    m_backend->checkInBackground();

    // "Later" still downloads and stages the release. Waiting for `canCheck()` as well makes sure
    // the whole check has ended before the alerts are counted.
    ASSERT_TRUE(eventually([&] { return staged(); }));
    ASSERT_TRUE(eventually([&] { return m_updater->canCheck(); }));
    // The first answer, button 2, opens the notes and brings the window up again; the second,
    // button 1, closes it.
    ASSERT_EQ(m_prompter.alerts.size(), 2U);
    const uimodel::Prompter::Alert& window = m_prompter.alerts[0];
    EXPECT_EQ(alertMessages()[0], availableText);
    EXPECT_EQ(window.buttons, (std::vector<std::string>{"Install and Relaunch", "Later", "What’s New"}));
    EXPECT_EQ(window.defaultButton, 0);
    EXPECT_EQ(window.cancelButton, std::optional<int>(1));
    EXPECT_EQ(m_opener.opened,
              (std::vector<std::string>{"https://tarnwell.example/notes/Tarnwell-2.0.0.html"}));
    // The user has seen this version, so it is no longer announced as pending, although it stays
    // staged for quitting.
    EXPECT_FALSE(m_updater->pendingVersion().has_value());
    EXPECT_EQ(liveVersion(), infoOf("1.0.0"));

    // Staging left the live folder at 1.0.0; the swap happens here. Afterwards neither the staging
    // folder, the replaced copy nor the download may remain.
    m_backend->applicationWillQuit();
    EXPECT_EQ(liveVersion(), infoOf("2.0.0"));
    EXPECT_TRUE(fs::exists(m_live / "Contents" / "bin" / "tarnwell-app"));
    EXPECT_TRUE(fs::exists(m_live / "Contents" / "Helpers" / "tarnwell"));
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    // "Later" must neither ask the application to quit nor start the new copy; the marker file
    // would betray a start.
    EXPECT_EQ(m_scene.quits, 0);
    EXPECT_FALSE(fs::exists(marker()));
}

TEST_F(FeedUpdateBackendTest, InstallAndRelaunchQuitsSwapsAndStartsTheNewCopyAfterTheProcessEnds)
{
    publish({});
    // The relaunch waits for this stand-in of the application's process.
    QProcess running;
    // The sleep only has to outlast the checks made while the process is meant to be running; the
    // test kills it long before it would end by itself.
    running.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(running.waitForStarted());
    FeedUpdateBackend::Options options = this->options();
    options.relaunchAfterPid = running.processId();
    const tarnwell::testing::CountingSleep sleeps(scratch() / "sleep");
    startUpdater(options);
    // Button 0 is "Install and Relaunch".
    m_prompter.answers = {{0, false}};
    m_updater->checkForUpdates();

    // The backend only asks the scene to quit. The fake scene counts the request and does nothing
    // more, so the test makes the `applicationWillQuit()` call itself.
    ASSERT_TRUE(eventually([&] { return m_scene.quits == 1; }));
    EXPECT_EQ(alertMessages(), std::vector<std::string>{availableText});
    m_backend->applicationWillQuit();
    EXPECT_EQ(liveVersion(), infoOf("2.0.0"));
    EXPECT_EQ(leftovers(), std::vector<std::string>{});

    // Still waiting while the process runs: the hand-over has looked at it twice, and slept after
    // each look rather than starting the new copy.
    ASSERT_TRUE(eventually([&] { return sleeps.count() >= 2; }));
    EXPECT_FALSE(fs::exists(marker()));
    running.kill();
    // Waiting also reaps the child. A killed child that has not been reaped keeps its process id,
    // and a look at that id could still find it.
    running.waitForFinished();
    // The shell creates the marker when it opens the redirection and `echo` fills it a moment
    // later, so the file may be seen empty; the content is awaited as well as the file.
    ASSERT_TRUE(
        eventually([&] { return fs::exists(marker()) && testing::readText(marker()) == "2.0.0\n"; }, 10000));
}

TEST_F(FeedUpdateBackendTest, AutomaticDownloadsStageAScheduledFindBeforeItIsOffered)
{
    publish({});
    startUpdater();
    m_updater->setAutomaticDownloads(true);
    m_backend->checkInBackground();

    ASSERT_TRUE(
        eventually([&] { return m_updater->pendingVersion() == std::optional<std::string>("2.0.0"); }));
    // The pending version appears after staging is done, so no further wait is needed here.
    EXPECT_TRUE(staged());
    EXPECT_TRUE(m_prompter.alerts.empty());

    // Asking later finds it ready: the window comes without a second download.
    m_prompter.answers = {{1, false}};
    m_updater->checkForUpdates();
    ASSERT_TRUE(eventually([&] { return m_prompter.alerts.size() == 1U; }));
    ASSERT_TRUE(eventually([&] { return m_updater->canCheck(); }));
    // One request in total: the check asked for by hand reused the staged copy.
    EXPECT_EQ(m_server.requests("/Tarnwell-2.0.0.tar.gz"), 1);
    // Showing the window takes the version off the pending list, while the staged copy stays and
    // is swapped in below.
    ASSERT_TRUE(eventually([&] { return !m_updater->pendingVersion().has_value(); }));
    m_backend->applicationWillQuit();
    EXPECT_EQ(liveVersion(), infoOf("2.0.0"));
}

TEST_F(FeedUpdateBackendTest, AnArchiveLabelledAsGzipEncodedIsTakenAsSent)
{
    // Servers often label a .tar.gz with the encoding it is compressed in. The bytes signed are
    // the bytes sent, so nothing may inflate them on the way.
    Plan plan;
    // These lines go into the response head as they are, so each needs its own CRLF.
    plan.archiveHeaders = "Content-Encoding: gzip\r\nContent-Type: application/gzip\r\n";
    publish(plan);
    startUpdater();
    m_prompter.answers = {{1, false}};
    m_updater->checkForUpdates();
    // Also stops at a second alert, which would be the failure window; the comparison below then
    // prints its reason instead of the wait running out.
    ASSERT_TRUE(eventually([&] { return staged() || m_prompter.alerts.size() == 2U; }));
    EXPECT_EQ(alertMessages(), std::vector<std::string>{availableText});
    for (const char* path : {"/feed.json", "/feed.json.sig", "/Tarnwell-2.0.0.tar.gz"}) {
        SCOPED_TRACE(path);
        // Qt asks for compressed answers by itself and inflates them, unless the request sets
        // `Accept-Encoding`. Asking for "identity" keeps the received bytes equal to the signed
        // ones.
        EXPECT_EQ(m_server.requestHeader(path, "Accept-Encoding").toStdString(), "identity");
    }
    ASSERT_TRUE(eventually([&] { return m_updater->canCheck(); }));
    m_backend->applicationWillQuit();
    EXPECT_EQ(liveVersion(), infoOf("2.0.0"));
}

TEST_F(FeedUpdateBackendTest, AServerThatTricklesIsGivenUpAtTheDeadline)
{
    // A byte now and then never trips the inactivity limit; each transfer has a deadline too.
    struct Case
    {
        const char* name;
        const char* slowPath;
        std::string alert; // the failure window's message
    };
    const Case cases[] = {
        {"the feed", "/feed.json", std::string(UpdateMessages::checkFailed)},
        {"the feed's signature", "/feed.json.sig", std::string(UpdateMessages::checkFailed)},
        {"the archive", "/Tarnwell-2.0.0.tar.gz", std::string(UpdateMessages::installFailed)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Published anew in each round so that one address trickles at a time; otherwise the slow
        // feed of the first case would hide the slow signature of the second.
        publish({});
        // The filler is no valid feed, signature or archive, so the `tooSlow` reason expected
        // below shows that the deadline ended the transfer and not a check of the content.
        m_server.serveTrickling(c.slowPath, QByteArray(100000, 'x'), 20);
        m_prompter.alerts.clear();
        // The archive case is the one that reaches the offer, where button 1 is "Later"; the other
        // two fail before it.
        m_prompter.answers = {{1, false}};
        FeedUpdateBackend::Options options = this->options();
        options.checkDeadline = std::chrono::milliseconds(300);
        options.downloadDeadline = std::chrono::milliseconds(300);
        startUpdater(options);
        m_updater->checkForUpdates();
        // Waits for a warning as the last alert and not for a number of alerts: the feed cases
        // show one window, the archive case shows the offer first and then the failure.
        ASSERT_TRUE(eventually([&] {
            return !m_prompter.alerts.empty() &&
                   m_prompter.alerts.back().icon == uimodel::Prompter::Icon::warning;
        }));
        EXPECT_EQ(alertMessages().back(), c.alert + " | " + std::string(UpdateMessages::tooSlow));
        ASSERT_TRUE(eventually([&] { return m_updater->canCheck(); }));
        EXPECT_FALSE(staged());
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
    }
}

TEST_F(FeedUpdateBackendTest, AFailedSwapLeavesTheInstalledFolderAsItWas)
{
    publish({});
    startUpdater();
    m_prompter.answers = {{1, false}};
    m_updater->checkForUpdates();
    ASSERT_TRUE(eventually([&] { return staged(); }));
    ASSERT_TRUE(eventually([&] { return m_updater->canCheck(); }));

    // The staged copy vanishes (a cleaner, a full disk): the swap fails.
    for (const auto& entry : fs::directory_iterator(m_apps)) {
        if (entry.path().filename().string().starts_with(UpdateInstaller::stagingPrefix)) {
            // The staging folder itself stays, now without a copy to swap in, so the empty
            // `leftovers()` below also shows that a failed swap clears it away.
            fs::remove_all(entry.path() / "Tarnwell");
        }
    }
    m_backend->applicationWillQuit();
    EXPECT_EQ(liveVersion(), infoOf("1.0.0"));
    EXPECT_TRUE(fs::exists(m_live / "Contents" / "bin" / "tarnwell-app"));
    EXPECT_TRUE(fs::exists(m_live / "Contents" / "Helpers" / "tarnwell"));
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(FeedUpdateBackendTest, ABadFeedOrAFeedWithNothingNewerStagesNothing)
{
    struct Case
    {
        const char* name;
        // Takes the installation too, because a bad key or an uncomparable running version lies on
        // the installed side and not in what is published.
        std::function<void(Plan&, FakeInstallation&)> change;
        std::string message;
        std::string reason;
    };
    const std::string checkFailed(UpdateMessages::checkFailed);
    const std::string upToDate(UpdateMessages::upToDate);
    // Each case fails for one reason. "1.0" equals the installed 1.0.0, so versions are compared
    // by their numbers and not as text. The oversized feed pads with 70000 bytes, above the limit
    // of 65536. The feed that is not a feed carries a good signature, so it is refused for its
    // content.
    const Case cases[] = {
        {"an older version", [](Plan& p, FakeInstallation&) { p.version = "0.9.9"; }, upToDate,
         "You have version 1.0.0."},
        {"the same version", [](Plan& p, FakeInstallation&) { p.version = "1.0"; }, upToDate,
         "You have version 1.0.0."},
        {"a feed signed by another key", [](Plan& p, FakeInstallation&) { p.feedSignedByOther = true; },
         checkFailed, std::string(UpdateMessages::badSignature)},
        {"no feed signature", [](Plan& p, FakeInstallation&) { p.feedSignatureMissing = true; }, checkFailed,
         UpdateMessages::serverStatus(404)},
        {"a feed over 64 KiB",
         [](Plan& p, FakeInstallation&) { p.feedText = "{\"pad\": \"" + std::string(70000, 'x') + "\"}"; },
         checkFailed, std::string(UpdateMessages::feedTooLarge)},
        {"a signed feed that is not a feed", [](Plan& p, FakeInstallation&) { p.feedText = "[\"2.0.0\"]"; },
         checkFailed, std::string(UpdateMessages::unreadableFeed)},
        {"a key that is not a key",
         [](Plan&, FakeInstallation& i) { i.infoEntries["TWUpdatePublicKey"] = "c2hvcnQ="; }, checkFailed,
         std::string(UpdateMessages::badKey)},
        {"a running version that is not a plain number",
         [](Plan&, FakeInstallation& i) { i.infoEntries["CFBundleShortVersionString"] = "1.0.0-beta"; },
         checkFailed, std::string(UpdateMessages::uncomparableVersion)},
    };
    // Restored before each case, so that a changed key or running version does not reach the next
    // one.
    const FakeInstallation original = m_installation;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plan plan;
        m_installation = original;
        c.change(plan, m_installation);
        publish(plan);
        m_prompter.alerts.clear();
        startUpdater();
        m_updater->checkForUpdates();
        ASSERT_TRUE(eventually([&] { return m_prompter.alerts.size() == 1U; }));
        EXPECT_EQ(alertMessages()[0], c.message + " | " + c.reason);
        EXPECT_FALSE(m_updater->pendingVersion().has_value());
        // The server's count runs on across the cases, so zero here means that no case so far has
        // fetched the archive.
        EXPECT_EQ(m_server.requests("/Tarnwell-2.0.0.tar.gz"), 0);
        // Quitting after a failed or empty check must be harmless: nothing is staged, so the live
        // folder keeps 1.0.0.
        m_backend->applicationWillQuit();
        EXPECT_EQ(liveVersion(), infoOf("1.0.0"));
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
    }
}

TEST_F(FeedUpdateBackendTest, ADownloadThatDoesNotCheckOutIsDeletedAndNothingIsUnpacked)
{
    struct Case
    {
        const char* name;
        std::function<void(Plan&)> change;
        std::string reason;
    };
    // One property is wrong in each case and the rest stays good, so the reason names the check
    // that caught it. 600 MiB is 629145600 bytes, over the limit of 536870912. The bytes "not a
    // tarball" have matching length, checksum and signature and fail at unpacking; the archive
    // packed as 2.0.1 unpacks well and fails against the announced 2.0.0.
    const Case cases[] = {
        {"a wrong checksum", [](Plan& p) { p.sha256 = std::string(64, '0'); },
         std::string(UpdateMessages::checksumMismatch)},
        {"an archive signed by another key", [](Plan& p) { p.archiveSignedByOther = true; },
         std::string(UpdateMessages::badSignature)},
        {"more bytes than announced", [](Plan& p) { p.length = 100; },
         std::string(UpdateMessages::longerThanAnnounced)},
        {"fewer bytes than announced", [](Plan& p) { p.length = 1'000'000; },
         std::string(UpdateMessages::incomplete)},
        {"an announced size over 512 MiB", [](Plan& p) { p.length = std::int64_t{600} * 1024 * 1024; },
         std::string(UpdateMessages::archiveTooLarge)},
        {"a missing archive", [](Plan& p) { p.archiveStatus = 404; }, UpdateMessages::serverStatus(404)},
        {"an archive over http elsewhere",
         [](Plan& p) { p.url = "http://example.org/Tarnwell-2.0.0.tar.gz"; },
         std::string(UpdateMessages::insecureAddress)},
        {"signed bytes that are not an archive",
         [](Plan& p) { p.archiveBytes = QByteArray("not a tarball"); },
         std::string(UpdateMessages::unpackFailed)},
        {"an archive of another version", [](Plan& p) { p.packedVersion = "2.0.1"; },
         UpdateMessages::wrongVersion("2.0.1", "2.0.0")},
        {"an archive without the engine", [](Plan& p) { p.withHelper = false; },
         std::string(UpdateMessages::incompletePackage)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plan plan;
        c.change(plan);
        publish(plan);
        m_prompter.alerts.clear();
        // Answers the offer with "Later", which is enough to start the download.
        m_prompter.answers = {{1, false}};
        startUpdater();
        m_updater->checkForUpdates();
        // The offer comes first, because the feed itself is good; the failure window follows once
        // the archive is refused.
        ASSERT_TRUE(eventually([&] { return m_prompter.alerts.size() == 2U; }));
        EXPECT_EQ(alertMessages()[0], availableText);
        EXPECT_EQ(alertMessages()[1], std::string(UpdateMessages::installFailed) + " | " + c.reason);
        EXPECT_EQ(m_prompter.alerts[1].icon, uimodel::Prompter::Icon::warning);
        EXPECT_FALSE(staged());
        // Covers both the download in the cache folder and the staging folder beside the live one.
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
        m_backend->applicationWillQuit();
        EXPECT_EQ(liveVersion(), infoOf("1.0.0"));
        EXPECT_EQ(m_scene.quits, 0);
    }
}

TEST_F(FeedUpdateBackendTest, OnlyHttpsAddressesAreFetched)
{
    struct Case
    {
        const char* name;
        std::string feed;
        bool loopbackAllowed;
    };
    const Case cases[] = {
        {"http on loopback without the test flag", m_server.url("/feed.json"), false},
        {"http elsewhere", "http://example.org/feed.json", true},
        {"another scheme", "ftp://127.0.0.1/feed.json", true},
        {"no address at all", "feed.json", true},
    };
    // A good feed is there to be fetched, so a request let through in the first case would succeed
    // and be counted.
    publish({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_installation.infoEntries["TWUpdateFeedURL"] = c.feed;
        m_prompter.alerts.clear();
        FeedUpdateBackend::Options options = this->options();
        options.allowLoopbackHttp = c.loopbackAllowed;
        startUpdater(options);
        m_updater->checkForUpdates();
        ASSERT_TRUE(eventually([&] { return m_prompter.alerts.size() == 1U; }));
        EXPECT_EQ(alertMessages()[0], std::string(UpdateMessages::checkFailed) + " | " +
                                          std::string(UpdateMessages::insecureAddress));
    }
    // The first case alone points at this server, so the count speaks for that one; the others
    // rest on the `insecureAddress` message.
    EXPECT_EQ(m_server.requests("/feed.json"), 0);
}

TEST_F(FeedUpdateBackendTest, AFolderThatCannotBeWrittenFailsWithAMessage)
{
    // Root ignores permissions, so as root the folder is made immutable instead.
    const bool root = ::geteuid() == 0;
    const auto lock = [&](bool on) {
        if (root) {
            // `QProcess::execute` returns the exit code, or a negative value when the program
            // cannot be started. A missing `chattr` therefore counts as a failed lock and the test
            // is skipped.
            return QProcess::execute(QStringLiteral("chattr"),
                                     {on ? QStringLiteral("+i") : QStringLiteral("-i"),
                                      QString::fromStdString(m_apps.string())}) == 0;
        }
        // 0555 still allows listing and entering the folder, so the installed copy can be read and
        // only changes to the folder's entries fail.
        return ::chmod(m_apps.c_str(), on ? 0555 : 0755) == 0;
    };
    if (!lock(true)) {
        GTEST_SKIP() << "the folder cannot be made read-only here";
    }
    // Unlocks in a destructor because a failing `ASSERT` returns from the test early. Locals are
    // destroyed before `TearDown`, so the folder can be changed again by the time the fixture
    // cleans up.
    struct Unlock
    {
        std::function<bool(bool)> lock;
        ~Unlock() { lock(false); }
    } unlock{lock};

    // Works despite the lock, since releases are packed beside `Apps` and not inside it.
    publish({});
    startUpdater();
    m_prompter.answers = {{0, false}};
    m_updater->checkForUpdates();
    ASSERT_TRUE(eventually([&] { return m_prompter.alerts.size() == 2U; }));
    EXPECT_EQ(alertMessages()[1], std::string(UpdateMessages::installFailed) + " | " +
                                      UpdateMessages::folderNotWritable(m_apps.string()));
    EXPECT_EQ(m_scene.quits, 0);
    // The folder is tested before the transfer, so a release that could not be staged is not
    // downloaded at all.
    EXPECT_EQ(m_server.requests("/Tarnwell-2.0.0.tar.gz"), 0);
}

TEST_F(FeedUpdateBackendTest, KeepsItsSwitchesInTheUpdaterGroupOfThePreferenceFile)
{
    const FeedUpdateBackend::Options options = this->options();
    // Values that cannot be read count as absent and the defaults apply: checks on, downloads off,
    // no last check.
    testing::writeText(preferencesFile(), "[updater]\nautomaticChecks=maybe\nlastChecked=soon\n");
    startUpdater(options);
    EXPECT_TRUE(m_updater->automaticChecks());
    EXPECT_FALSE(m_updater->automaticDownloads());
    EXPECT_FALSE(m_updater->lastChecked().has_value());

    m_updater->setAutomaticDownloads(true);
    // The order matters: switching checks off also switches downloads off, which is why the `true`
    // set just before reads back as `false` after the restart.
    m_updater->setAutomaticChecks(false);
    startUpdater(options);
    EXPECT_FALSE(m_updater->automaticChecks());
    EXPECT_FALSE(m_updater->automaticDownloads());
    // Read as plain text to pin down the group and key names in the file, which a round trip
    // through the same class would not show.
    const std::string file = testing::readText(preferencesFile());
    EXPECT_NE(file.find("[updater]"), std::string::npos) << file;
    EXPECT_NE(file.find("automaticChecks=false"), std::string::npos) << file;
    EXPECT_NE(file.find("automaticDownloads=false"), std::string::npos) << file;
}

TEST_F(FeedUpdateBackendTest, ItsSwitchesAndLastCheckRoundTripThroughTheApplicationsPreferences)
{
    // The same preferences object the rest of the application uses, under the table's keys.
    const std::string_view checks = PreferenceKeys::updaterAutomaticChecks.name;
    const std::string_view downloads = PreferenceKeys::updaterAutomaticDownloads.name;
    const std::string_view lastChecked = PreferenceKeys::updaterLastChecked.name;
    FakePreferences preferences;
    preferences.setBoolean(checks, false);
    preferences.setNumber(lastChecked, 1'790'000'000.0);
    startUpdater(options(), &preferences);
    EXPECT_FALSE(m_updater->automaticChecks());
    // Nothing was stored for downloads, so this is the default.
    EXPECT_FALSE(m_updater->automaticDownloads());
    EXPECT_EQ(m_updater->lastChecked(), std::optional<double>(1'790'000'000.0));

    m_updater->setAutomaticChecks(true);
    m_updater->setAutomaticDownloads(true);
    EXPECT_EQ(preferences.boolean(checks), std::optional<bool>(true));
    EXPECT_EQ(preferences.boolean(downloads), std::optional<bool>(true));
    // A new backend on the same object: the values must come from the preferences and not from the
    // old updater's memory.
    startUpdater(options(), &preferences);
    EXPECT_TRUE(m_updater->automaticChecks());
    EXPECT_TRUE(m_updater->automaticDownloads());

    // Checks off takes downloads with it, in the preferences too.
    m_updater->setAutomaticChecks(false);
    EXPECT_EQ(preferences.boolean(checks), std::optional<bool>(false));
    EXPECT_EQ(preferences.boolean(downloads), std::optional<bool>(false));

    // A check that reads a verified feed keeps its time there.
    Plan plan;
    // Older than the installed 1.0.0, so the check reads a verified feed, ends with a single "up
    // to date" window and downloads nothing.
    plan.version = "0.9.9";
    publish(plan);
    m_updater->checkForUpdates();
    ASSERT_TRUE(eventually([&] { return m_prompter.alerts.size() == 1U; }));
    // Any value other than the one stored at the start shows that the check wrote its own time.
    ASSERT_TRUE(
        eventually([&] { return m_updater->lastChecked() != std::optional<double>(1'790'000'000.0); }));
    EXPECT_EQ(preferences.number(lastChecked), m_updater->lastChecked());
    EXPECT_EQ(m_preferences, nullptr); // no preference file of its own
}

TEST_F(FeedUpdateBackendTest, StartRemovesWhatAnEarlierRunLeftBehind)
{
    // The names ending in `AbCd1234` are to be removed. `.Tarnwell-update-other` shares the prefix
    // and must stay, so the clean-up has to look at the rest of the name too.
    testing::writeText(m_apps / ".Tarnwell-update-AbCd1234" / "Tarnwell" / "x", "x");
    testing::writeText(m_apps / ".Tarnwell-old-AbCd1234" / "x", "x");
    testing::writeText(m_apps / ".Tarnwell-update-other" / "x", "kept: not one of ours");
    testing::writeText(m_apps / "Notes" / "x", "kept");
    testing::writeText(fs::path(options().cacheFolder) / "download-AbCd1234", "partial");
    startUpdater();
    // The two that stay are `.Tarnwell-update-other` and `Notes`; a partial download left behind
    // would be listed as a third. There is no wait, so the clean-up must be done when
    // `startUpdater` returns.
    EXPECT_EQ(leftovers().size(), 2U);
    EXPECT_TRUE(fs::exists(m_apps / ".Tarnwell-update-other"));
    EXPECT_TRUE(fs::exists(m_apps / "Notes"));
}

TEST(FeedUpdateSchedule, AScheduledCheckIsDueOnceADay)
{
    struct Case
    {
        double now;
        std::optional<double> last;
        bool due;
    };
    const double day = FeedUpdateBackend::checkInterval;
    // With the last check at 1000, `day + 1000` is exactly one interval later and due, while `day
    // + 999` is one short and not. A last check 3600 ahead of now counts as due, since waiting for
    // the clock to catch up could put checks off for long.
    const Case cases[] = {
        {1000, std::nullopt, true}, {day + 1000, 1000, true},  {day + 999, 1000, false},
        {1000, 1000, false},        {1000, 1000 + 3600, true}, // the clock went back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        EXPECT_EQ(FeedUpdateBackend::checkIsDue(c.now, c.last), c.due);
    }
}

} // namespace

} // namespace tarnwell::testing
