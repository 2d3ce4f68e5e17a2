/*
 * Switches starting the installed application at login on and off through a desktop entry in the
 * user's autostart folder. The file itself holds the on/off state: status(), setEnabled() and the
 * constructor's repair each go back to disk, so changes made by other programs are seen. Writing
 * runs from execValue() through entryText() into setEnabled(); reading runs from readEntry() to
 * isOn() for the switch and to execProgram() for the path. The two directions mirror each other,
 * so a change to the quoting in one needs its counterpart in the other.
 */
#include "app/AutostartLoginItem.h"

#include "app/Desktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUrl>
#include <map>

namespace tarnwell::app {

namespace {

using LoginStatus = uimodel::PlatformInfo::LoginStatus;

// Reading, writing and removing go through this one name; after a rename, entries already written
// under the old name would no longer be found.
constexpr const char* entryName = "tarnwell.desktop";

// The characters an entry's text cannot carry, even escaped: control characters other than
// newline, tab and carriage return (which have escapes), and bytes that are not UTF-8.
bool writable(std::string_view text)
{
    for (const char c : text) {
        // Plain char may be signed: byte 0xC3, the start of "é", would then be -61, fall below
        // 0x20 and be refused as a control character.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n' && c != '\t' && c != '\r') || byte == 0x7f) {
            return false;
        }
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder returns a lazy object that decodes only when turned into a string; without this
    // conversion hasError() would have nothing to report.
    static_cast<void>(QString(decoder(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())))));
    return !decoder.hasError();
}

// The escapes of the entry format's string values.
std::string escapeString(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Undoes escapeString() in one pass from left to right, so the second half of a pair is not taken
// as the start of another: \\n gives a backslash and an n, not a newline. A lone backslash at the
// end is kept.
std::string unescapeString(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            // Not an escape the format knows: kept as written.
            out += '\\';
            out += text[i];
        }
    }
    return out;
}

// The program an Exec value runs: its first argument, with quoting and the %% field code undone.
// Absent for an empty value or an unterminated quote.
std::optional<std::string> execProgram(std::string_view rawValue)
{
    // The layers come off in the reverse order of execValue(). The stored "/opt/a\\$b%%/x" becomes
    // "/opt/a\$b%%/x" here, then the argument /opt/a$b%%/x, and at last the program /opt/a$b%/x.
    const std::string value = unescapeString(rawValue);
    std::size_t at = value.find_first_not_of(" \t");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    std::string argument;
    if (value[at] == '"') {
        ++at;
        while (at < value.size() && value[at] != '"') {
            // A backslash inside quotes makes the next character literal, so an escaped quote does
            // not end the argument.
            if (value[at] == '\\' && at + 1 < value.size()) {
                ++at;
            }
            argument += value[at++];
        }
        if (at == value.size()) {
            return std::nullopt;
        }
    } else {
        while (at < value.size() && value[at] != ' ' && value[at] != '\t') {
            argument += value[at++];
        }
    }
    std::string program;
    for (std::size_t i = 0; i < argument.size(); ++i) {
        program += argument[i];
        if (argument[i] == '%' && i + 1 < argument.size() && argument[i + 1] == '%') {
            ++i;
        }
    }
    return program;
}

// The keys of the entry's main group, values as written. Absent when the file cannot be read.
std::optional<std::map<std::string, std::string>> readEntry(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // An autostart entry is a few hundred bytes; anything past 64 KiB is not ours to read.
    const QByteArray bytes = file.read(64 * 1024);
    std::map<std::string, std::string> keys;
    bool inMainGroup = false;
    std::size_t start = 0;
    const std::string text = bytes.toStdString();
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            // Each group header sets the flag anew, so an Exec key in another group is not
            // mistaken for the entry's own.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inMainGroup || equals == std::string::npos) {
            continue;
        }
        const auto trim = [](std::string s) {
            const std::size_t first = s.find_first_not_of(" \t");
            const std::size_t last = s.find_last_not_of(" \t");
            return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
        };
        // The first of a repeated key counts.
        keys.emplace(trim(line.substr(0, equals)), trim(line.substr(equals + 1)));
    }
    return keys;
}

// Missing keys count as on, and either key alone can switch the entry off. The comparison is
// exact, so "True" is not "true".
bool isOn(const std::map<std::string, std::string>& keys)
{
    const auto hidden = keys.find("Hidden");
    const auto enabled = keys.find("X-GNOME-Autostart-enabled");
    return !(hidden != keys.end() && hidden->second == "true") &&
           !(enabled != keys.end() && enabled->second == "false");
}

} // namespace

// The opener is kept as a bare pointer, may be null, and has to outlive this object. The paths are
// set before the repair, which compares against them and writes them.
AutostartLoginItem::AutostartLoginItem(const Installation& installation, UrlOpener* opener)
    : m_installed(installation.isInstalledApp()),
      m_programPath(installation.executableFolder() + "/tarnwell-app"),
      m_iconPath(installation.bundlePath() + "/Contents/Resources/icons/tarnwell.svg"), m_opener(opener)
{
    // Failure tolerated: the entry then still names the old path, and status() reports it as
    // it is.
    static_cast<void>(repointMovedEntry());
}

// Worked out afresh from the environment on each call. With XDG_CONFIG_HOME set to /home/u/cfg/,
// cleanPath() folds the doubled slash into /home/u/cfg/autostart.
std::string AutostartLoginItem::autostartFolder()
{
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The base directory rules ignore an empty or relative value.
    const QString base = !configHome.isEmpty() && QDir::isAbsolutePath(configHome)
                             ? configHome
                             : QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/autostart")).toStdString();
}

std::string AutostartLoginItem::entryPath()
{
    return autostartFolder() + "/" + entryName;
}

// Quoting comes first, then the string escapes, then the doubling of %. A $ in the path becomes \$
// and then \\$, while a single backslash ends up as four.
std::optional<std::string> AutostartLoginItem::execValue(const std::string& program)
{
    if (!writable(program)) {
        return std::nullopt;
    }
    std::string quoted = "\"";
    for (const char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (const char c : escapeString(quoted)) {
        value += c;
        if (c == '%') {
            value += '%';
        }
    }
    return value;
}

// Escaping keeps a newline in a path from ending its line and starting a key of its own. One
// unwritable path, even just the icon's, means no entry at all.
std::optional<std::string> AutostartLoginItem::entryText(const std::string& program, const std::string& icon)
{
    const std::optional<std::string> exec = execValue(program);
    if (!exec || !writable(icon)) {
        return std::nullopt;
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tarnwell\n"
           "Exec=" +
           *exec +
           "\n"
           "Icon=" +
           escapeString(icon) +
           "\n"
           "X-GNOME-Autostart-enabled=true\n";
}

// An absent or unreadable file counts as disabled. Which program the entry names is not looked at.
LoginStatus AutostartLoginItem::status() const
{
    if (!m_installed) {
        return LoginStatus::unavailable;
    }
    const auto keys = readEntry(QString::fromStdString(entryPath()));
    return keys && isOn(*keys) ? LoginStatus::enabled : LoginStatus::disabled;
}

// Turning on writes the whole file anew, so keys added by hand are lost; turning off deletes it
// instead of marking it hidden.
bool AutostartLoginItem::setEnabled(bool enabled)
{
    if (!m_installed) {
        return false;
    }
    const QString path = QString::fromStdString(entryPath());
    if (!enabled) {
        // A file that was not there counts as removed, so switching off twice succeeds both times.
        return QFile::remove(path) || !QFileInfo::exists(path);
    }
    const std::optional<std::string> text = entryText(m_programPath, m_iconPath);
    if (!text || !QDir().mkpath(QString::fromStdString(autostartFolder()))) {
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write
    // leaves an earlier entry whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const auto size = static_cast<qint64>(text->size());
    if (file.write(text->data(), size) != size) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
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

// True only when the entry was rewritten; false covers both nothing to do and a failed write.
bool AutostartLoginItem::repointMovedEntry()
{
    if (!m_installed) {
        return false;
    }
    const auto keys = readEntry(QString::fromStdString(entryPath()));
    // An entry switched off is left alone, since setEnabled(true) would turn it back on against
    // the user's choice.
    if (!keys || !isOn(*keys)) {
        return false;
    }
    const auto exec = keys->find("Exec");
    // Only the program is compared, not its further arguments. A missing Exec, or one
    // execProgram() cannot parse, is rewritten too.
    if (exec != keys->end() && execProgram(exec->second) == m_programPath) {
        return false;
    }
    return setEnabled(true);
}

} // namespace tarnwell::app
