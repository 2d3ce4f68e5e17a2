/*
 * Checks the texts and switch states behind the settings window by calling the functions in
 * settings:: with hand-built platform values and comparing exact strings. The login cases need
 * nothing but a fresh PlatformInfo, so they run as plain tests. The update cases go through a
 * fixture whose detail() hands over the platform together with the fixture model's fixed clock,
 * locale and calendar, so a phrase such as "today at 9:00 AM" does not depend on when the tests
 * run.
 */
#include "ui-model/SettingsPresentation.h"

#include "DashboardFixture.h"

#include <limits>

namespace tarnwell::testing {

using namespace tarnwell::uimodel;

namespace {

namespace settings = SettingsPresentation;
using LoginStatus = PlatformInfo::LoginStatus;

// An error replaces the detail text and brings up the Login Items button, but leaves both switch
// results to the status: unavailable with an error still gives a switch that is off and disabled.
// Approval needed shows the button without an error.
TEST(SettingsPresentationTest, LoginRowFollowsTheErrorFirstThenTheStatus)
{
    const std::string failure =
        "Tarnwell could not update launch at login. Check that ~/.config/autostart can be written.";
    struct Case
    {
        LoginStatus status;
        std::optional<std::string> error;
        std::string detail;
        bool on;
        bool enabled;
        bool loginItems;
    };
    const Case cases[] = {
        {LoginStatus::enabled, failure, failure, true, true, true},
        {LoginStatus::enabled, std::nullopt, "Tarnwell opens when you sign in.", true, true, false},
        {LoginStatus::requiresApproval, std::nullopt, "macOS needs your approval in Login Items.", false,
         true, true},
        {LoginStatus::disabled, std::nullopt, "Keep the Tarnwell menu available after you sign in.", false,
         true, false},
        {LoginStatus::unavailable, std::nullopt, "Launch at login needs an installed copy of Tarnwell.",
         false, false, false},
        {LoginStatus::unavailable, failure, failure, false, false, true},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(std::string(rawValue(entry.status)) + (entry.error ? " with an error" : ""));
        PlatformInfo platform;
        platform.loginStatus = entry.status;
        platform.loginError = entry.error;
        EXPECT_EQ(settings::loginDetail(platform), entry.detail);
        EXPECT_EQ(settings::loginSwitchOn(platform), entry.on);
        EXPECT_EQ(settings::loginSwitchEnabled(platform), entry.enabled);
        EXPECT_EQ(settings::showsLoginItemsButton(platform), entry.loginItems);
    }
}

// Inside tarnwell::testing the name testing means this namespace, not GoogleTest's.
class UpdateDetailTest : public testing::DashboardFixture
{
protected:
    PlatformInfo platform;

    UpdateDetailTest()
    {
        platform.appVersion = "1.4.2";
        platform.updates.enabled = true;
        platform.updates.canCheck = true;
    }

    std::string detail() const
    {
        return settings::updateDetail(platform, model.now, model.locale, model.calendar);
    }
};

TEST_F(UpdateDetailTest, TheFirstRuleThatHoldsGivesTheText)
{
    // All three values are set at once and then cleared from the strongest down, so each step
    // proves that the value just removed was hiding the next one. The order of these lines
    // matters.
    platform.updates.lastChecked = model.now - 3600;
    platform.updates.updatedFrom = "1.3.9";
    platform.updates.pendingVersion = "1.5.0";
    EXPECT_EQ(detail(), "Version 1.5.0 is ready. See what’s changed, then install and relaunch.");
    platform.updates.pendingVersion.reset();
    EXPECT_EQ(detail(), "Updated from 1.3.9. See what’s new in this version.");
    platform.updates.updatedFrom.reset();
    EXPECT_EQ(detail(), "Up to date. Last checked today at 9:00 AM.");
    platform.updates.lastChecked.reset();
    EXPECT_EQ(detail(), "Not checked yet.");
    // A NaN time reads like a missing one instead of reaching the date formatter.
    platform.updates.lastChecked = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(detail(), "Not checked yet.");

    // Without an updater nothing else counts: a build from the source tree says so, and an
    // installed copy without an update feed does not claim to be one.
    platform.updates.enabled = false;
    platform.updates.pendingVersion = "1.5.0";
    EXPECT_EQ(detail(),
              "This copy of Tarnwell doesn’t update itself. Install Tarnwell from the website to get "
              "updates.");
    platform.appVersion = "Development";
    EXPECT_EQ(detail(), "Development build. Install Tarnwell from the website to get updates.");
}

TEST_F(UpdateDetailTest, TheDayWordStartsSmallOnlyForTodayAndYesterday)
{
    const struct
    {
        double checked;
        const char* text;
    } cases[] = {
        {at(2026, 3, 4, 0, 5), "Up to date. Last checked today at 12:05 AM."},
        {at(2026, 3, 3, 23, 55), "Up to date. Last checked yesterday at 11:55 PM."},
        {at(2026, 3, 2, 10, 0), "Up to date. Last checked Mar 2, 2026 at 10:00 AM."},
        // A clock set back after the check: the moment lies ahead and keeps its capital.
        {at(2026, 3, 5, 9, 0), "Up to date. Last checked Tomorrow at 9:00 AM."},
    };
    // The first two times lie ten minutes apart on either side of midnight and both are under
    // eleven hours old, so the day word must come from the calendar date, not from elapsed time.
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.text);
        platform.updates.lastChecked = entry.checked;
        EXPECT_EQ(detail(), entry.text);
    }
}

TEST(SettingsPresentationTest, LowercasedFirstLowersOnlyALeadingCapital)
{
    EXPECT_EQ(settings::lowercasedFirst(""), "");
    EXPECT_EQ(settings::lowercasedFirst("Today at 9:05 AM"), "today at 9:05 AM");
    EXPECT_EQ(settings::lowercasedFirst("Yesterday"), "yesterday");
    // The helper lowers a month name too, so the caller has to decide which day words to pass
    // through it; updateDetail keeps "Mar 2, 2026" intact.
    EXPECT_EQ(settings::lowercasedFirst("Mar 2"), "mar 2");
    EXPECT_EQ(settings::lowercasedFirst("already small"), "already small");
    EXPECT_EQ(settings::lowercasedFirst("12 March"), "12 March");
}

} // namespace

} // namespace tarnwell::testing
