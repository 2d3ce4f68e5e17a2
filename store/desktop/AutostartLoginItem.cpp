/*
 * Turns launch at login on and off by writing or deleting one desktop entry. That file is the only
 * record of the setting: the object keeps just the paths and the installed flag, so status() reads
 * the entry again on each call. Construction also repairs an enabled entry that names another
 * program, going through the same setEnabled() as a user's switch.
 */
#include "store/desktop/AutostartLoginItem.h"

#include "store/desktop/DesktopEntry.h"
#include "ui-model/Desktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace tarnwell::store {

namespace {

using LoginStatus = uimodel::PlatformInfo::LoginStatus;

// Only the exact values "true" and "false" switch an entry off. A missing key or another spelling,
// such as "True" for Hidden, leaves it on.
bool isOn(const std::map<std::string, std::string>& keys)
{
    const auto hidden = keys.find("Hidden");
    const auto enabled = keys.find("X-GNOME-Autostart-enabled");
    return !(hidden != keys.end() && hidden->second == "true") &&
           !(enabled != keys.end() && enabled->second == "false");
}

} // namespace

AutostartLoginItem::AutostartLoginItem(const Installation& installation, uimodel::UrlOpener* opener)
    : m_installed(installation.isInstalledApp()),
      m_programPath(installation.executableFolder() + "/tarnwell-app"),
      m_iconPath(installation.bundlePath() + "/Contents/Resources/icons/tarnwell.svg"), m_opener(opener)
{
    // Failure tolerated: the entry then still names the old path, and status() reports it as
    // it is.
    static_cast<void>(repointMovedEntry());
}

std::string AutostartLoginItem::autostartFolder()
{
    return DesktopEntry::baseFolder("XDG_CONFIG_HOME", "/.config") + "/autostart";
}

std::string AutostartLoginItem::entryPath()
{
    return autostartFolder() + "/tarnwell.desktop";
}

std::optional<std::string> AutostartLoginItem::entryText(const std::string& program, const std::string& icon)
{
    return DesktopEntry::applicationEntry(program, icon, "X-GNOME-Autostart-enabled=true\n");
}

LoginStatus AutostartLoginItem::status() const
{
    if (!m_installed) {
        return LoginStatus::unavailable;
    }
    const auto keys = DesktopEntry::read(entryPath());
    return keys && isOn(*keys) ? LoginStatus::enabled : LoginStatus::disabled;
}

bool AutostartLoginItem::setEnabled(bool enabled)
{
    if (!m_installed) {
        return false;
    }
    const std::string path = entryPath();
    if (!enabled) {
        const QString file = QString::fromStdString(path);
        // remove() also fails when no file exists, so the second test makes switching off twice
        // succeed both times.
        return QFile::remove(file) || !QFileInfo::exists(file);
    }
    const std::optional<std::string> text = entryText(m_programPath, m_iconPath);
    // Without a text nothing is written, and an entry already there stays as it was.
    return text && DesktopEntry::write(path, *text);
}

void AutostartLoginItem::openSettings()
{
    const QString folder = QString::fromStdString(autostartFolder());
    // Failure tolerated: the opener then shows whatever it can of a missing folder.
    static_cast<void>(QDir().mkpath(folder));
    if (m_opener != nullptr) {
        static_cast<void>(
            m_opener->open(QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded).toStdString()));
    }
}

bool AutostartLoginItem::repointMovedEntry()
{
    if (!m_installed) {
        return false;
    }
    const auto keys = DesktopEntry::read(entryPath());
    // An entry that is switched off must stay untouched: the rewrite below would turn it on again.
    if (!keys || !isOn(*keys)) {
        return false;
    }
    const auto exec = keys->find("Exec");
    // An enabled entry without an Exec key does not match either, so it is rewritten too.
    if (exec != keys->end() && DesktopEntry::execProgram(exec->second) == m_programPath) {
        return false;
    }
    return setEnabled(true);
}

} // namespace tarnwell::store
