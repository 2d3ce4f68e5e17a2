// The notification adapter against a stand-in notification server on the private bus: what
// arrives, and the permission answer with and without a server.

#include "store/desktop/DBusNotifier.h"

#include "StandIns.h"
#include "testsupport/qt/PostedEvents.h"

#include <QDBusPendingCallWatcher>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace tarnwell::testing {

namespace {

using tarnwell::store::DBusNotifier;
using tarnwell::testing::BusPresence;
using tarnwell::testing::NotificationServer;

// Registers the server under the notifier's own service name and object path, so both sides meet
// at the same address. The presence keeps a pointer to the server, so callers declare the server
// first and it outlives the registration.
std::unique_ptr<BusPresence> serve(NotificationServer& server)
{
    auto presence = std::make_unique<BusPresence>(
        QStringLiteral("notification-server"), QString::fromLatin1(DBusNotifier::serviceName),
        QString::fromLatin1(DBusNotifier::objectPath), &server, QDBusConnection::ExportAllSlots);
    EXPECT_TRUE(presence->registered());
    return presence;
}

TEST(DBusNotifierTest, TheNotificationArrivesWithItsExactTextsAndHints)
{
    const std::string title = "Shift ending soon";
    // The ampersand and angle brackets must become entities for a server that takes markup, while
    // the en dash and the curly apostrophe must pass through unchanged in all three cases.
    const std::string body = "Claude & Codex <stop> at 6:00 PM – it’s > 5 min";
    struct Case
    {
        const char* name;
        QStringList capabilities;
        QString body;
        bool sound;
    };
    // Escaping depends on the capabilities the server reports: with "body-markup" the text
    // "<stop>" arrives as "&lt;stop&gt;", and without it as written, since a plain server would
    // show the entities literally.
    const Case cases[] = {
        {"plain", {QStringLiteral("body")}, QString::fromStdString(body), false},
        {"markup",
         {QStringLiteral("body"), QStringLiteral("body-markup")},
         QStringLiteral("Claude &amp; Codex &lt;stop&gt; at 6:00 PM – it’s &gt; 5 min"),
         false},
        {"sound", {QStringLiteral("body"), QStringLiteral("sound")}, QString::fromStdString(body), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotificationServer server(c.capabilities);
        const auto presence = serve(server);
        DBusNotifier notifier(QDBusConnection::sessionBus(), QStringLiteral("/opt/Tarnwell/icon.svg"));
        notifier.post(title, body);
        // The server lives in this thread, so its slots run only while the wait turns the event
        // loop; reading the received list straight after the post would find it empty.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !server.received().empty(); }, 10'000));
        const NotificationServer::Received& got = server.received().front();
        // Reads as app name (s), replaced id (u), icon, summary and body (sss), actions (as),
        // hints (a{sv}) and timeout (i).
        EXPECT_EQ(got.signature, QStringLiteral("susssasa{sv}i"));
        EXPECT_EQ(got.appName, QStringLiteral("Tarnwell"));
        EXPECT_EQ(got.replacesId, 0U);
        EXPECT_EQ(got.icon, QStringLiteral("/opt/Tarnwell/icon.svg"));
        EXPECT_EQ(got.summary, QString::fromStdString(title));
        EXPECT_EQ(got.body, c.body);
        EXPECT_TRUE(got.actions.isEmpty());
        // In the notification protocol -1 leaves the display time to the server, whereas 0 would
        // mean that it never expires.
        EXPECT_EQ(got.timeout, -1);
        EXPECT_EQ(got.hints.value(QStringLiteral("desktop-entry")), QVariant(QStringLiteral("tarnwell")));
        const QVariant urgency = got.hints.value(QStringLiteral("urgency"));
        // The type is checked apart from the value: an int 1 would convert to the same uchar and
        // pass the next check, yet travel as an int32 instead of the byte the protocol asks for.
        EXPECT_EQ(urgency.metaType(), QMetaType::fromType<uchar>());
        EXPECT_EQ(urgency.value<uchar>(), 1);
        EXPECT_EQ(got.hints.contains(QStringLiteral("sound-name")), c.sound);
        if (c.sound) {
            EXPECT_EQ(got.hints.value(QStringLiteral("sound-name")),
                      QVariant(QStringLiteral("message-new-instant")));
        }
        // Desktop entry and urgency make two hints, the sound name a third, so an unexpected extra
        // hint fails here.
        EXPECT_EQ(got.hints.size(), c.sound ? 3 : 2);
    }
}

TEST(DBusNotifierTest, NotificationsArriveInTheOrderPosted)
{
    NotificationServer server({QStringLiteral("body")});
    const auto presence = serve(server);
    DBusNotifier notifier;
    // Posted back to back without turning the event loop, so the later ones are handed over before
    // the server has handled the first.
    notifier.post("first", "1");
    notifier.post("second", "2");
    notifier.post("third", "3");
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.received().size() == 3; }, 10'000));
    EXPECT_EQ(server.received()[0].summary, QStringLiteral("first"));
    EXPECT_EQ(server.received()[1].summary, QStringLiteral("second"));
    EXPECT_EQ(server.received()[2].summary, QStringLiteral("third"));
}

TEST(DBusNotifierTest, PermissionFollowsWhetherAServerAnswers)
{
    // Empty means no answer yet, which a plain bool could not tell from a refusal.
    std::optional<bool> granted;
    bool answeredInsideCall = false;
    {
        NotificationServer server({});
        const auto presence = serve(server);
        DBusNotifier notifier;
        // True only while requestPermission is still running. The callback copies it, so an answer
        // given before the call returns would leave answeredInsideCall true.
        bool inside = true;
        notifier.requestPermission([&](bool answer) {
            answeredInsideCall = inside;
            granted = answer;
        });
        inside = false;
        ASSERT_TRUE(QTest::qWaitFor([&] { return granted.has_value(); }, 10'000));
        EXPECT_TRUE(*granted);
        EXPECT_EQ(server.informationRequests(), 1);
        EXPECT_FALSE(answeredInsideCall);
    }

    // The server is gone: refused, and a post goes nowhere without harm.
    granted.reset();
    DBusNotifier notifier;
    notifier.post("unseen", "nobody listens");
    // A second answer with the same value would not show in granted, so the calls are counted.
    int answers = 0;
    notifier.requestPermission([&](bool answer) {
        ++answers;
        granted = answer;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return granted.has_value(); }, 10'000));
    EXPECT_FALSE(*granted);
    // Once the call's watcher is gone nothing is left to answer again, and an answer already on
    // its way is ahead of the marker.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return notifier.findChildren<QDBusPendingCallWatcher*>().isEmpty(); }, 10'000));
    ASSERT_TRUE(tarnwell::testing::deliverPostedEvents(notifier));
    EXPECT_EQ(answers, 1);
}

TEST(DBusNotifierTest, WithoutABusPermissionIsRefusedLater)
{
    // A connection that never reached a bus: the call fails at once, the answer still comes
    // through the event loop.
    const QDBusConnection nowhere = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nowhere"));
    ASSERT_FALSE(nowhere.isConnected());
    DBusNotifier notifier(nowhere);
    std::optional<bool> granted;
    notifier.requestPermission([&](bool answer) { granted = answer; });
    // The failure is already known here, but callers rely on the callback not running before
    // requestPermission returns.
    EXPECT_FALSE(granted.has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return granted.has_value(); }, 10'000));
    EXPECT_FALSE(*granted);
    // QtDBus keeps connections by name for the whole process, so the name is given up for the next
    // test that connects under it.
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

} // namespace

} // namespace tarnwell::testing
