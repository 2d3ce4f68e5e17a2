#pragma once
// Where the running application comes from, decided once at start. An installed copy is the
// folder two levels above the executable, when the executable's folder sits in a folder named
// "Contents" that holds Info.json; anything else (the build tree) is a development build, whose
// "bundle" is simply the executable's folder. Deciding at start matters: /proc/self/exe follows
// the folder when someone moves it, and the application must notice the move, not follow it.

#include "store/Platform.h"

#include <map>
#include <string>

namespace tarnwell::store {

class AppInstallation final : public Installation
{
public:
    // The running executable, from /proc/self/exe.
    AppInstallation();
    // The given executable path, as if it were running (tests).
    explicit AppInstallation(const std::string& executablePath);

    [[nodiscard]] bool isInstalledApp() const override { return m_installed; }
    [[nodiscard]] std::string bundlePath() const override { return m_bundlePath; }
    [[nodiscard]] std::string executableFolder() const override { return m_executableFolder; }
    [[nodiscard]] std::optional<std::string> info(std::string_view key) const override;
    [[nodiscard]] bool stillPresent() const override;
    // Removes the launcher entry when it starts this copy; one naming another copy is left to
    // that copy.
    void removeLauncherEntry() override;

    // Lists an installed copy in the desktop's application launcher:
    // ($XDG_DATA_HOME or ~/.local/share)/applications/tarnwell.desktop, whose name also ties the
    // windows and notifications to the icon. Written only when its text changed; nothing for a
    // development build. False when it could not be written.
    bool writeLauncherEntry() const;
    [[nodiscard]] static std::string launcherEntryPath();
    // The launcher entry's text for this copy; absent for a development build or a path no entry
    // can hold.
    [[nodiscard]] std::optional<std::string> launcherEntryText() const;

    // The executable as it was at start.
    [[nodiscard]] const std::string& executablePath() const { return m_executablePath; }

    // The running executable's path: /proc/self/exe without the " (deleted)" the kernel adds
    // once the file is gone; empty when it cannot be read.
    [[nodiscard]] static std::string runningExecutable();

private:
    std::string m_executablePath;
    std::string m_executableFolder;
    std::string m_bundlePath;
    bool m_installed = false;
    // Info.json's text entries, read at start.
    std::map<std::string, std::string, std::less<>> m_info;
};

} // namespace tarnwell::store
