#pragma once
// Launch at login through the desktop's autostart folder: the entry
// ($XDG_CONFIG_HOME or ~/.config)/autostart/tarnwell.desktop starts the installed tarnwell-app
// when the user signs in. Only an installed copy has a path stable enough to register; a
// development build reports the item as unavailable and never touches the entry.

#include "store/Platform.h"

#include <optional>
#include <string>

namespace tarnwell::uimodel {
class UrlOpener;
} // namespace tarnwell::uimodel

namespace tarnwell::store {

class AutostartLoginItem final : public LoginItem
{
public:
    // The program registered is `installation.executableFolder()`/tarnwell-app. An installed copy
    // repoints an enabled entry that names another program (the folder was moved, or another
    // copy registered itself) at once. `opener` (not owned; may be null) shows the folder.
    AutostartLoginItem(const Installation& installation, uimodel::UrlOpener* opener);

    // Enabled when the entry exists and neither hides itself (Hidden=true) nor is switched off
    // (X-GNOME-Autostart-enabled=false); disabled otherwise; unavailable in a development build.
    // Approval is never needed on this desktop, so requiresApproval never comes back.
    [[nodiscard]] uimodel::PlatformInfo::LoginStatus status() const override;
    // Writes the entry atomically, or deletes it. False when that failed, in a development build,
    // or when the program's path cannot be written in an entry (control characters, invalid
    // UTF-8).
    [[nodiscard]] bool setEnabled(bool enabled) override;
    // Opens the autostart folder, created first, in the file manager.
    void openSettings() override;
    [[nodiscard]] std::string folder() const override { return autostartFolder(); }

    // ($XDG_CONFIG_HOME, when set to an absolute path, or ~/.config)/autostart.
    [[nodiscard]] static std::string autostartFolder();
    [[nodiscard]] static std::string entryPath();
    [[nodiscard]] const std::string& programPath() const { return m_programPath; }

    // The whole entry for `program`; absent for a path no entry can hold (see
    // DesktopEntry::execValue).
    [[nodiscard]] static std::optional<std::string> entryText(const std::string& program,
                                                              const std::string& icon);

    // Rewrites an enabled entry whose program is not ours. True when it did.
    bool repointMovedEntry();

private:
    bool m_installed;
    std::string m_programPath;
    std::string m_iconPath;
    uimodel::UrlOpener* m_opener;
};

} // namespace tarnwell::store
