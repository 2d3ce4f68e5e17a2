#pragma once
// Where the running application comes from, decided once at start. An installed copy is the
// folder two levels above the executable, when the executable's folder sits in a folder named
// "Contents" that holds Info.json; anything else (the build tree) is a development build, whose
// "bundle" is simply the executable's folder. Deciding at start matters: /proc/self/exe follows
// the folder when someone moves it, and the application must notice the move, not follow it.

#include "app/Platform.h"

#include <map>
#include <string>

namespace tarnwell::app {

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

} // namespace tarnwell::app
