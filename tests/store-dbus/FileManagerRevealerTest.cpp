// The reveal adapter against a stand-in file manager on the private bus, and its fallback to the
// URL opener when no file manager answers.

#include "store/desktop/FileManagerRevealer.h"

#include "StandIns.h"
#include "testsupport/qt/Fakes.h"
#include "testsupport/qt/PostedEvents.h"

#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace tarnwell::testing {

namespace {

using tarnwell::store::FileManagerRevealer;
using tarnwell::testing::BusPresence;
using tarnwell::testing::FakeUrlOpener;
using tarnwell::testing::FileManager;

// Gives each test a fresh folder whose name needs percent-encoding, and the URI expected for it.
// Tests differ in who answers on the bus: a working file manager, a failing one, or nobody.
class FileManagerRevealerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its folder.
        ASSERT_TRUE(m_temporary.isValid());
        // An awkward data folder: a space, a percent sign and a non-ASCII letter.
        m_folder = m_temporary.path() + QStringLiteral("/data 100% é");
        ASSERT_TRUE(QDir().mkpath(m_folder));
    }

    // The presence points at the manager without owning it, so the manager has to be declared
    // before the result and outlive it.
    static std::unique_ptr<BusPresence> serve(FileManager& manager)
    {
        auto presence = std::make_unique<BusPresence>(
            QStringLiteral("file-manager"), QString::fromLatin1(FileManagerRevealer::serviceName),
            QString::fromLatin1(FileManagerRevealer::objectPath), &manager, QDBusConnection::ExportAllSlots);
        EXPECT_TRUE(presence->registered());
        return presence;
    }

    [[nodiscard]] std::string folderUri() const
    {
        // Slashes stay as they are and the rest is encoded as UTF-8 bytes: "/data 100% é" ends up
        // as "/data%20100%25%20%C3%A9". The path's own leading slash gives the third slash after
        // "file:".
        return "file://" + QUrl::toPercentEncoding(m_folder, "/").toStdString();
    }

    QTemporaryDir m_temporary;
    QString m_folder;
};

TEST_F(FileManagerRevealerTest, TheFileManagerShowsTheFolderSelected)
{
    FileManager manager;
    const auto presence = serve(manager);
    FakeUrlOpener opener;
    // Declared after the opener it points to, so it is destroyed first.
    FileManagerRevealer revealer(&opener);
    revealer.reveal(m_folder.toStdString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.shown().empty(); }, 10'000));
    EXPECT_EQ(manager.shown().front(), QStringList{QString::fromStdString(folderUri())});
    // ShowItems stores the URIs and the startup id together, so both front entries belong to the
    // same call.
    EXPECT_EQ(manager.startupIds().front(), QString());
    // The answer has been taken in once the call's watcher is gone; a fallback it started would be
    // ahead of the marker.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return revealer.findChildren<QDBusPendingCallWatcher*>().isEmpty(); }, 10'000));
    ASSERT_TRUE(tarnwell::testing::deliverPostedEvents(revealer));
    EXPECT_TRUE(opener.opened.empty());
}

TEST_F(FileManagerRevealerTest, FallsBackToOpeningTheFolder)
{
    struct Case
    {
        const char* name;
        bool fileManager;
        bool failing;
    };
    // No file manager on the bus; one that answers with an error.
    for (const Case c : {Case{"none", false, false}, Case{"failing", true, true}}) {
        SCOPED_TRACE(c.name);
        FileManager manager(c.failing);
        std::unique_ptr<BusPresence> presence;
        // Without a presence the manager object exists but has no name on the bus, so the call
        // finds no receiver.
        if (c.fileManager) {
            presence = serve(manager);
        }
        FakeUrlOpener opener;
        FileManagerRevealer revealer(&opener);
        revealer.reveal(m_folder.toStdString());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.opened.empty(); }, 10'000));
        // Comparing the whole list also catches a folder opened twice.
        EXPECT_EQ(opener.opened, std::vector<std::string>{folderUri()});
        // The failing manager replies with its error before recording anything, so its list stays
        // empty as well.
        EXPECT_TRUE(manager.shown().empty());
    }
}

TEST_F(FileManagerRevealerTest, WithoutABusTheFolderIsOpened)
{
    const QDBusConnection nowhere = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nowhere"));
    ASSERT_FALSE(nowhere.isConnected());
    FakeUrlOpener opener;
    {
        FileManagerRevealer revealer(&opener, nowhere);
        revealer.reveal(m_folder.toStdString());
        // Even with no bus to wait for, the fallback runs from the event loop and not inside
        // reveal.
        EXPECT_TRUE(opener.opened.empty());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.opened.empty(); }, 10'000));
        EXPECT_EQ(opener.opened, std::vector<std::string>{folderUri()});
    }
    // Runs after the inner scope has destroyed the revealer that was using this connection, and
    // frees the name for other tests.
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

TEST_F(FileManagerRevealerTest, TheFallbackOpensTheFolderHoldingAFile)
{
    const QString file = m_folder + QStringLiteral("/state.json");
    // The temporary QFile closes at the end of the statement and leaves an empty file on disk.
    QFile(file).open(QIODevice::WriteOnly);
    // A file maps to its parent and a folder to itself, so both calls give the same URI.
    EXPECT_EQ(FileManagerRevealer::fallbackUrl(file.toStdString()), folderUri());
    EXPECT_EQ(FileManagerRevealer::fallbackUrl(m_folder.toStdString()), folderUri());
}

} // namespace

} // namespace tarnwell::testing
