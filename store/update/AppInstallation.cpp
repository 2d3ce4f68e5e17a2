/*
 * Works out from the executable's path whether this copy sits in a bundle, and keeps that answer,
 * with the text entries of Info.json, for the object's lifetime. The constructor does all the
 * deciding; info then answers from memory, while stillPresent goes back to disk with the
 * remembered path. The launcher entry functions work on one desktop file per user and compare what
 * it holds with this copy before they change it.
 */
#include "store/update/AppInstallation.h"

#include "core/FileUtil.h"
#include "core/JSONValue.h"
#include "store/desktop/DesktopEntry.h"

#include <QFile>
#include <array>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwell::store {

namespace {

namespace fs = std::filesystem;

// Info.json of the bundle that would hold an executable in `executableFolder`.
fs::path infoFileOf(const fs::path& bundle)
{
    return bundle / "Contents" / "Info.json";
}

bool isRegularFile(const fs::path& path)
{
    struct stat status
    {
    };
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

std::string AppInstallation::runningExecutable()
{
    std::array<char, 4096> buffer{};
    // readlink writes no terminating zero; the path is built from the returned length instead.
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) {
        return {};
    }
    std::string path(buffer.data(), static_cast<std::size_t>(length));
    constexpr std::string_view deleted = " (deleted)";
    // "/a/app (deleted)" has 16 characters, the suffix 10, so the first 6, "/a/app", remain.
    if (path.size() > deleted.size() && path.ends_with(deleted)) {
        path.resize(path.size() - deleted.size());
    }
    return path;
}

AppInstallation::AppInstallation() : AppInstallation(runningExecutable()) {}

AppInstallation::AppInstallation(const std::string& executablePath) : m_executablePath(executablePath)
{
    // Normalising works on the text alone and follows no symbolic link. "/opt/T/Contents/bin/app"
    // gives the folder "/opt/T/Contents/bin", then "/opt/T/Contents", and so the bundle "/opt/T".
    const fs::path executable = fs::path(executablePath).lexically_normal();
    const fs::path folder = executable.parent_path();
    m_executableFolder = folder.string();
    m_bundlePath = m_executableFolder;

    const fs::path contents = folder.parent_path();
    if (contents.filename() != "Contents" || !isRegularFile(contents / "Info.json")) {
        return;
    }
    m_installed = true;
    m_bundlePath = contents.parent_path().string();

    // A malformed or unreadable Info.json leaves the copy installed but without entries: the
    // version reads as absent and updating stays off.
    const auto bytes = core::FileUtil::readWholeFile(contents / "Info.json");
    if (!bytes) {
        return;
    }
    try {
        const core::JSONValue document = core::JSON::parse(*bytes);
        // A document that is not an object adds nothing, and a number or other non-text value is
        // skipped, so info reports such a key as absent.
        if (const core::JSONObject* object = document.objectValue()) {
            for (const auto& [key, value] : *object) {
                if (const std::string* text = value.stringValue()) {
                    m_info.emplace(key, *text);
                }
            }
        }
    } catch (const core::JSONParseError&) {
        // Tolerated as above.
    }
}

std::optional<std::string> AppInstallation::info(std::string_view key) const
{
    const auto found = m_info.find(key);
    if (found == m_info.end()) {
        return std::nullopt;
    }
    return found->second;
}

bool AppInstallation::stillPresent() const
{
    // Asks the disk on each call, with the path fixed at start: once the folder is moved away the
    // answer turns false.
    return isRegularFile(infoFileOf(m_bundlePath));
}

std::string AppInstallation::launcherEntryPath()
{
    return DesktopEntry::baseFolder("XDG_DATA_HOME", "/.local/share") + "/applications/tarnwell.desktop";
}

std::optional<std::string> AppInstallation::launcherEntryText() const
{
    if (!m_installed) {
        return std::nullopt;
    }
    return DesktopEntry::applicationEntry(m_executablePath,
                                          m_bundlePath + "/Contents/Resources/icons/tarnwell.svg",
                                          "Terminal=false\n"
                                          "Categories=Development;Utility;\n");
}

bool AppInstallation::writeLauncherEntry() const
{
    const std::optional<std::string> text = launcherEntryText();
    if (!text) {
        return false;
    }
    const std::string path = launcherEntryPath();
    // A missing or unreadable file reads as absent, which never equals the text held here, so it
    // leads to a write.
    if (core::FileUtil::readWholeFile(path) == text) {
        return true;
    }
    return DesktopEntry::write(path, *text);
}

void AppInstallation::removeLauncherEntry()
{
    const std::string path = launcherEntryPath();
    const auto keys = DesktopEntry::read(path);
    if (!keys) {
        return;
    }
    const auto exec = keys->find("Exec");
    // The path must match exactly as text; an entry without Exec is left alone too.
    if (exec == keys->end() || DesktopEntry::execProgram(exec->second) != m_executablePath) {
        return;
    }
    // Failure tolerated: a launcher entry left behind only lists a program that is gone.
    static_cast<void>(QFile::remove(QString::fromStdString(path)));
}

} // namespace tarnwell::store
