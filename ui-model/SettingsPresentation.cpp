/*
 * Turns one platform snapshot into the sentences and switch states for launch at login and
 * updates. The login functions read the same status and error fields and keep no state, so they
 * can be called in any order. The update text tests its cases by priority and returns at the first
 * match; only the last case formats a time and adjusts its first letter to fit inside a sentence.
 */
#include "ui-model/SettingsPresentation.h"

#include "ui-model/Format.h"

#include <cmath>

namespace tarnwell::uimodel::SettingsPresentation {

using LoginStatus = PlatformInfo::LoginStatus;

std::string loginDetail(const PlatformInfo& platform)
{
    // An error outranks the status, so a failed change is explained even while the status reads
    // enabled. showsLoginItemsButton tests the same field, which keeps the button together with
    // this text.
    if (platform.loginError) {
        return *platform.loginError;
    }
    switch (platform.loginStatus) {
    case LoginStatus::enabled:
        return "Tarnwell opens when you sign in.";
    case LoginStatus::requiresApproval:
        return "macOS needs your approval in Login Items.";
    case LoginStatus::disabled:
        return "Keep the Tarnwell menu available after you sign in.";
    case LoginStatus::unavailable:
        break;
    }
    return "Launch at login needs an installed copy of Tarnwell.";
}

bool loginSwitchOn(const PlatformInfo& platform)
{
    return platform.loginStatus == LoginStatus::enabled;
}

bool loginSwitchEnabled(const PlatformInfo& platform)
{
    return platform.loginStatus != LoginStatus::unavailable;
}

bool showsLoginItemsButton(const PlatformInfo& platform)
{
    return platform.loginError.has_value() || platform.loginStatus == LoginStatus::requiresApproval;
}

std::string updateDetail(const PlatformInfo& platform, double now, const LocaleInfo& locale,
                         const core::Calendar& calendar)
{
    const UpdateInfo& updates = platform.updates;
    if (!updates.enabled) {
        // A build from the source tree says so; an installed copy without an update feed is a
        // release all the same, so it must not call itself a development build.
        if (platform.appVersion == "Development") {
            return "Development build. Install Tarnwell from the website to get updates.";
        }
        return "This copy of Tarnwell doesn’t update itself. Install Tarnwell from the website to get "
               "updates.";
    }
    // A waiting update comes before the note about the last one: a copy that was just updated and
    // already has another version pending shows the pending one.
    if (updates.pendingVersion) {
        return "Version " + *updates.pendingVersion +
               " is ready. See what’s changed, then install and relaunch.";
    }
    if (updates.updatedFrom) {
        return "Updated from " + *updates.updatedFrom + ". See what’s new in this version.";
    }
    if (!updates.lastChecked || !std::isfinite(*updates.lastChecked)) {
        return "Not checked yet.";
    }
    const double checked = *updates.lastChecked;
    std::string when = Format::relativeDateTime(checked, now, locale, calendar);
    // The check moment is known to be finite by now, but the current moment is not, and the day
    // count needs both.
    if (std::isfinite(now)) {
        // Inside the sentence the day word starts with a small letter: "Last checked today at …".
        const std::int64_t days = calendar.civilDaysBetween(now, checked);
        // The count runs from now to the check, so today is 0 and yesterday is -1. For other days
        // the text keeps its first letter as formatted.
        if (days == 0 || days == -1) {
            when = lowercasedFirst(when);
        }
    }
    return "Up to date. Last checked " + when + ".";
}

std::string lowercasedFirst(std::string_view text)
{
    std::string lowered(text);
    // The plain range test does not depend on the C locale and leaves the lead byte of a
    // multi-byte UTF-8 character alone.
    if (!lowered.empty() && lowered.front() >= 'A' && lowered.front() <= 'Z') {
        lowered.front() = static_cast<char>(lowered.front() - 'A' + 'a');
    }
    return lowered;
}

} // namespace tarnwell::uimodel::SettingsPresentation
