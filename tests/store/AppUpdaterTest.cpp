// The update wrapper over a fake backend: when updating is on at all, what it mirrors, the two
// switches, the release-notes address, and gentle reminders that arrive from another thread.
#include "store/update/AppUpdater.h"

#include "UpdaterTestSupport.h"
#include "testsupport/qt/Fakes.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace tarnwell::testing {

using namespace tarnwell::store;

namespace {

using tarnwell::testing::eventually;
using tarnwell::testing::FakeInstallation;
using tarnwell::testing::FakeUpdateBackend;

// An installation for which updating is on: installed, with both a feed and a key. It is returned
// by value, so a test can take one part away without touching the others' data.
FakeInstallation configured()
{
    FakeInstallation installation;
    installation.installed = true;
    installation.bundle = "/home/u/Applications/Tarnwell";
    installation.infoEntries = {{"TWUpdateFeedURL", "https://example.org/feed.json"},
                                {"TWUpdatePublicKey", "AAAA"},
                                {"CFBundleShortVersionString", "1.2.0"}};
    return installation;
}

// Updating needs four things at once: an installed copy, a feed entry, a key entry and a backend.
// Each row takes away just one, so a condition dropped from the rule makes its own row fail.
TEST(AppUpdater, IsOffUnlessAnInstalledCopyNamesTheFeedAndTheKey)
{
    struct Case
    {
        const char* name;
        bool installed;
        bool feed;
        bool key;
        bool backend;
    };
    const Case cases[] = {
        {"a development build", false, true, true, true},
        {"no feed entry", true, false, true, true},
        {"no key entry", true, true, false, true},
        {"no backend", true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInstallation installation = configured();
        installation.installed = c.installed;
        if (!c.feed) {
            installation.infoEntries.erase("TWUpdateFeedURL");
        }
        if (!c.key) {
            installation.infoEntries.erase("TWUpdatePublicKey");
        }
        // Made even for the row that passes no backend, so the counters can be read in every row.
        // It is declared before the updater and therefore destroyed after it.
        FakeUpdateBackend backend;
        AppUpdater updater(installation, c.backend ? &backend : nullptr);
        // Asking for a check while updating is off must do nothing: userChecks stays 0 below, and
        // the row without a backend must not dereference the null pointer.
        updater.checkForUpdates();
        EXPECT_FALSE(updater.enabled());
        EXPECT_EQ(backend.starts, 0);
        EXPECT_EQ(backend.userChecks, 0);
        EXPECT_FALSE(updater.canCheck());
        EXPECT_FALSE(updater.lastChecked().has_value());
        EXPECT_FALSE(updater.info("1.2.0").enabled);
    }
}

// The constructor both starts the backend and copies its state. No event loop runs between
// construction and the checks, so a mirror filled by a queued call would still be empty here.
TEST(AppUpdater, StartsTheBackendOnceAndMirrorsItAtOnce)
{
    const FakeInstallation installation = configured();
    FakeUpdateBackend backend;
    // Set before the updater is built, because the constructor takes the first copy.
    backend.lastCheck = 1'780'000'000.0;
    AppUpdater updater(installation, &backend);
    EXPECT_TRUE(updater.enabled());
    EXPECT_EQ(backend.starts, 1);
    EXPECT_TRUE(updater.canCheck());
    EXPECT_EQ(updater.lastChecked(), backend.lastCheck);
    EXPECT_TRUE(updater.automaticChecks());
    EXPECT_FALSE(updater.automaticDownloads());
    updater.checkForUpdates();
    EXPECT_EQ(backend.userChecks, 1);

    const uimodel::UpdateInfo info = updater.info("1.2.0");
    EXPECT_TRUE(info.enabled);
    EXPECT_TRUE(info.canCheck);
    EXPECT_EQ(info.lastChecked, backend.lastCheck);
    EXPECT_FALSE(info.updatedFrom.has_value());
}

// Automatic downloads depend on automatic checks. Switching checks off clears downloads in the
// backend too, and the earlier setting is not remembered: after off and on again, downloads stay
// off until they are switched on by themselves.
TEST(AppUpdater, TurningChecksOffTurnsDownloadsOffAndTurningThemOnLeavesDownloadsOff)
{
    const FakeInstallation installation = configured();
    FakeUpdateBackend backend;
    backend.downloads = true;
    AppUpdater updater(installation, &backend);
    // Attached after construction, so only the changes made below are counted.
    QSignalSpy changed(&updater, &AppUpdater::changed);
    ASSERT_TRUE(updater.automaticDownloads());

    updater.setAutomaticChecks(false);
    EXPECT_FALSE(updater.automaticChecks());
    EXPECT_FALSE(updater.automaticDownloads());
    EXPECT_FALSE(backend.downloads);
    // Two settings changed, but listeners are told once, after a single call.
    EXPECT_EQ(changed.count(), 1);

    updater.setAutomaticChecks(true);
    EXPECT_TRUE(updater.automaticChecks());
    EXPECT_FALSE(updater.automaticDownloads());

    updater.setAutomaticDownloads(true);
    EXPECT_TRUE(updater.automaticDownloads());
    EXPECT_TRUE(backend.downloads);
}

// The address is the base plus one component, Tarnwell-, the version and .html, with a slash put
// between them where the base lacks one. The version is percent-encoded first: 1.2 beta becomes
// 1.2%20beta. A base that is not an absolute address, such as notes/, gives no address at all.
TEST(AppUpdater, ReleaseNotesAddOneComponentToTheBase)
{
    struct Case
    {
        std::optional<std::string> base;
        const char* version;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {std::nullopt, "1.2.0", std::nullopt},
        {"https://tarnwell.example/notes/", "1.2.0", "https://tarnwell.example/notes/Tarnwell-1.2.0.html"},
        {"https://tarnwell.example/notes", "1.2.0", "https://tarnwell.example/notes/Tarnwell-1.2.0.html"},
        {"https://tarnwell.example", "1.2", "https://tarnwell.example/Tarnwell-1.2.html"},
        {"https://tarnwell.example/notes/", "1.2 beta",
         "https://tarnwell.example/notes/Tarnwell-1.2%20beta.html"},
        // A "/" in the version stays inside the one component.
        {"https://tarnwell.example/notes/", "1/../x",
         "https://tarnwell.example/notes/Tarnwell-1%2F..%2Fx.html"},
        {"not a url", "1.2.0", std::nullopt},
        {"notes/", "1.2.0", std::nullopt},
        {"", "1.2.0", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base.value_or("(absent)") + " + " + c.version);
        FakeInstallation installation = configured();
        // configured() has no base entry, so the first row tests a key that is really absent.
        if (c.base) {
            installation.infoEntries["TWReleaseNotesBaseURL"] = *c.base;
        }
        // The notes do not depend on updating being on.
        AppUpdater updater(installation, nullptr);
        EXPECT_EQ(updater.info(c.version).releaseNotes, c.expected);
    }
}

// The backend may call its delegate from any thread, while the updater's state changes only on the
// main thread. The test follows a reminder across that border, then each way it can end.
TEST(AppUpdater, GentleRemindersFromAnotherThreadReachPendingVersionOnTheMainThread)
{
    const FakeInstallation installation = configured();
    FakeUpdateBackend backend;
    AppUpdater updater(installation, &backend);
    // The updater has set itself as the delegate while being built. The next line dereferences the
    // pointer, so a null must stop the test.
    ASSERT_NE(backend.delegate, nullptr);
    UpdateBackend::Delegate& delegate = *backend.delegate;

    std::vector<QThread*> announcedOn;
    // With the updater as context object the lambda runs in the updater's thread, so the vector
    // needs no lock.
    QObject::connect(&updater, &AppUpdater::changed, &updater,
                     [&announcedOn] { announcedOn.push_back(QThread::currentThread()); });

    // Both flags start opposite to the expected answers, so a call that never set them would be
    // noticed.
    bool shownInFocus = false;
    bool shownInBackground = true;
    std::thread worker([&] {
        // The answer is needed at once, so this call returns directly instead of being queued.
        // True leaves the showing to the backend; false means the updater will remind gently.
        shownInFocus = delegate.shouldShowScheduledUpdate(true);
        shownInBackground = delegate.shouldShowScheduledUpdate(false);
        delegate.willShowUpdate(false, "2.0");
    });
    // The main thread is blocked here and runs no events. A delegate call that waited for it would
    // hang, so the calls must post their work and return. Joining also makes the two flags
    // readable without a race.
    worker.join();
    EXPECT_TRUE(shownInFocus);
    EXPECT_FALSE(shownInBackground);
    // Queued to the main thread: nothing changes until its event loop runs.
    EXPECT_FALSE(updater.pendingVersion().has_value());
    ASSERT_TRUE(eventually([&] { return updater.pendingVersion() == std::optional<std::string>("2.0"); }));
    EXPECT_EQ(updater.info("1.2.0").pendingVersion, std::optional<std::string>("2.0"));

    struct Ending
    {
        const char* name;
        std::function<void()> call;
    };
    // Each of these must clear the pending version. They run in turn on the same updater, so the
    // loop first sets a new reminder each time.
    const Ending endings[] = {
        {"the backend shows it itself", [&] { delegate.willShowUpdate(true, "2.0"); }},
        {"the user attended to it", [&] { delegate.didAttendToUpdate(); }},
        {"the session ended", [&] { delegate.willFinishUpdateSession(); }},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        std::thread([&] { delegate.willShowUpdate(false, "2.0"); }).join();
        // Wait for the reminder before ending it: otherwise the last wait in this loop could pass
        // on the empty value left by the pass before.
        ASSERT_TRUE(eventually([&] { return updater.pendingVersion().has_value(); }));
        std::thread(ending.call).join();
        ASSERT_TRUE(eventually([&] { return !updater.pendingVersion().has_value(); }));
    }

    // The fake is changed before the worker starts, so the thread sees both values. stateChanged()
    // carries no data; the updater reads the backend again.
    backend.checkable = false;
    backend.lastCheck = 1'790'000'000.0;
    std::thread([&] { delegate.stateChanged(); }).join();
    ASSERT_TRUE(eventually([&] { return !updater.canCheck(); }));
    // Not waited for separately: both values must be refreshed in the same step as canCheck().
    EXPECT_EQ(updater.lastChecked(), std::optional<double>(1'790'000'000.0));

    for (QThread* thread : announcedOn) {
        EXPECT_EQ(thread, QCoreApplication::instance()->thread());
    }
}

} // namespace

} // namespace tarnwell::testing
