// Light and dark from the settings portal on the private bus: the value the portal holds when the
// application starts, then every change it announces while the application runs. Settings of
// other groups or keys change nothing, and a forced mode wins until it is lifted.

#include "ui/theme/Appearance.h"

#include "StandIns.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace tarnwell::testing {

namespace {

using tarnwell::testing::BusPresence;
using tarnwell::testing::SettingsPortal;
using tarnwell::ui::Appearance;
using tarnwell::ui::AppearanceMode;

const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

TEST(AppearanceTest, FollowsThePortalsColorSchemeWhileRunning)
{
    SettingsPortal portal;
    portal.change(appearanceGroup, colorScheme, QVariant::fromValue(1U));
    BusPresence presence(QStringLiteral("settings-portal"), QString::fromLatin1(SettingsPortal::service),
                         QString::fromLatin1(SettingsPortal::path), &portal,
                         QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
    ASSERT_TRUE(presence.registered());

    Appearance& appearance = Appearance::instance();
    ASSERT_FALSE(appearance.forced().has_value()) << "TARNWELL_APPEARANCE is set";
    std::vector<AppearanceMode> seen;
    QObject::connect(&appearance, &Appearance::changed, [&](AppearanceMode mode) { seen.push_back(mode); });
    appearance.followDesktop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return appearance.isDark(); }, 10'000)) << "the value at start";
    EXPECT_EQ(portal.reads(), 1);

    // Changes arrive in the order the portal sends them; the last one of the table is a real one,
    // so once it has been taken every change before it has been looked at.
    struct Change
    {
        const char* name;
        QString group;
        QString key;
        QVariant value;
    };
    const Change changes[] = {
        {"no preference", appearanceGroup, colorScheme, QVariant::fromValue(0U)},
        {"another group", QStringLiteral("org.gnome.desktop.interface"), colorScheme,
         QStringLiteral("prefer-dark")},
        {"another key", appearanceGroup, QStringLiteral("contrast"), QVariant::fromValue(1U)},
        {"prefers dark", appearanceGroup, colorScheme, QVariant::fromValue(1U)},
        {"prefers light", appearanceGroup, colorScheme, QVariant::fromValue(2U)},
        {"dark again", appearanceGroup, colorScheme, QVariant::fromValue(1U)},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        portal.change(change.group, change.key, change.value);
    }
    const std::vector<AppearanceMode> expected = {AppearanceMode::dark, AppearanceMode::light,
                                                  AppearanceMode::dark, AppearanceMode::light,
                                                  AppearanceMode::dark};
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() >= expected.size(); }, 10'000))
        << "changes taken: " << seen.size();
    EXPECT_EQ(seen, expected);

    // A forced mode holds while the desktop changes; lifted, the desktop's latest choice applies.
    appearance.setForced(AppearanceMode::light);
    EXPECT_FALSE(appearance.isDark());
    portal.change(appearanceGroup, colorScheme, QVariant::fromValue(0U));
    portal.change(appearanceGroup, colorScheme, QVariant::fromValue(1U));
    // The portal answers a call after the signals it sent before it, so once the answer is in,
    // so are they.
    QDBusMessage barrier = QDBusMessage::createMethodCall(
        QString::fromLatin1(SettingsPortal::service), QString::fromLatin1(SettingsPortal::path),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("ReadOne"));
    barrier << appearanceGroup << colorScheme;
    // The portal lives in this process: its answer needs this thread's events turning.
    const QDBusPendingCall answer = QDBusConnection::sessionBus().asyncCall(barrier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.isFinished(); }, 10'000));
    ASSERT_EQ(answer.reply().type(), QDBusMessage::ReplyMessage);
    QCoreApplication::processEvents();
    EXPECT_FALSE(appearance.isDark());
    appearance.setForced(std::nullopt);
    EXPECT_TRUE(appearance.isDark());
    EXPECT_EQ(portal.reads(), 2) << "changes come from the signal, not from asking again";
}

} // namespace

} // namespace tarnwell::testing
