#pragma once
// What the Settings page says about launch at login and updates, computed from one snapshot.
// Pure: the moment, locale and calendar come from the caller; nothing here fails.

#include "core/Calendar.h"
#include "ui-model/LocaleInfo.h"
#include "ui-model/Models.h"

#include <string>
#include <string_view>

namespace tarnwell::uimodel::SettingsPresentation {

// The launch-at-login row's explanation: the last failure when there is one, else a sentence for
// the login item's state.
[[nodiscard]] std::string loginDetail(const PlatformInfo& platform);
// The switch shows the login item as on only when the desktop starts it (so it stays off while
// approval is pending) and can be used unless the login item cannot be managed at all.
[[nodiscard]] bool loginSwitchOn(const PlatformInfo& platform);
[[nodiscard]] bool loginSwitchEnabled(const PlatformInfo& platform);
// Whether the page offers to open the place where login items are managed: after a failed change,
// or while the desktop waits for the user's approval.
[[nodiscard]] bool showsLoginItemsButton(const PlatformInfo& platform);

// The updates row's explanation, by the first rule that holds: no updater (a development build,
// or a copy that does not update itself), an update waiting to be installed, the version this
// launch was updated from, never checked, or the last check relative to `now` ("Up to date. Last
// checked today at 9:05 AM."). A last-check moment that is not finite counts as never checked.
[[nodiscard]] std::string updateDetail(const PlatformInfo& platform, double now, const LocaleInfo& locale,
                                       const core::Calendar& calendar);

// The text with its first character in lower case and the rest unchanged; "" stays "". Only the
// letters A to Z are lowered: the words it is used on ("Today", "Yesterday") are the English day
// words of Format::relativeDateTime, and any other first character is kept as it is.
[[nodiscard]] std::string lowercasedFirst(std::string_view text);

} // namespace tarnwell::uimodel::SettingsPresentation
