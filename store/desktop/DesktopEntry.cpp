/*
 * Builds the text of a desktop entry, saves entry text to disk and reads entries back. On the way
 * out, applicationEntry checks and encodes its values and returns text that write can store. On
 * the way in, read returns the values still encoded, and execProgram turns an Exec value back into
 * a program path. execValue and execProgram mirror each other, so a change to the quoting or
 * escaping in one needs its counterpart in the other. The functions share no state.
 */
#include "store/desktop/DesktopEntry.h"

#include "core/FileUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace tarnwell::store::DesktopEntry {

namespace {

// Undoes escapeString in one left-to-right pass, so a doubled backslash is consumed as a pair and
// its second half never starts another escape. A lone backslash at the end is kept. It also
// accepts \s for a space, which escapeString never produces.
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

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

} // namespace

bool writable(std::string_view text)
{
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
        // characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n' && c != '\t' && c != '\r') || byte == 0x7f) {
            return false;
        }
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder returns a lazy result; converting it to QString runs the decoding that sets the
    // error flag.
    static_cast<void>(QString(decoder(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())))));
    return !decoder.hasError();
}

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

std::optional<std::string> execValue(const std::string& program)
{
    if (!writable(program)) {
        return std::nullopt;
    }
    // For the path /a$b% the quoting gives "/a\$b%", the string escapes give "/a\\$b%" and the
    // last loop gives "/a\\$b%%". A backslash in the path ends up as four.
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

std::optional<std::string> applicationEntry(const std::string& program, const std::string& icon,
                                            std::string_view extraLines)
{
    const std::optional<std::string> exec = execValue(program);
    if (!exec || !writable(icon)) {
        return std::nullopt;
    }
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Tarnwell\n";
    text += "Exec=" + *exec + "\n";
    text += "Icon=" + escapeString(icon) + "\n";
    // Appended as given, with neither the writable check nor escaping, so the caller must encode
    // these values.
    text += extraLines;
    return text;
}

std::optional<std::string> execProgram(std::string_view written)
{
    // The string escapes come off first, because the backslashes that guard quoted characters are
    // themselves doubled in the file.
    const std::string value = unescapeString(written);
    std::size_t at = value.find_first_not_of(" \t");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    std::string argument;
    if (value[at] == '"') {
        ++at;
        while (at < value.size() && value[at] != '"') {
            if (value[at] == '\\' && at + 1 < value.size()) {
                ++at;
            }
            argument += value[at++];
        }
        // Reaching the end means no closing quote was met. Text after a closing quote is ignored.
        if (at == value.size()) {
            return std::nullopt;
        }
    } else {
        while (at < value.size() && value[at] != ' ' && value[at] != '\t') {
            argument += value[at++];
        }
    }
    // Each %% pair becomes one %, so %%%% gives %%. A single % stays, along with whatever follows
    // it.
    std::string program;
    for (std::size_t i = 0; i < argument.size(); ++i) {
        program += argument[i];
        if (argument[i] == '%' && i + 1 < argument.size() && argument[i + 1] == '%') {
            ++i;
        }
    }
    return program;
}

std::optional<std::map<std::string, std::string>> read(const std::string& path)
{
    // Regular files only, never waiting on a FIFO. The application's entries are a few hundred
    // bytes; a file past 64 KiB is not one of them.
    const auto bytes = core::FileUtil::readFile(path, std::size_t{64} * 1024);
    if (!bytes) {
        return std::nullopt;
    }
    const std::string& text = *bytes;
    std::map<std::string, std::string> keys;
    bool inMainGroup = false;
    std::size_t start = 0;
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
            // Any other group header clears the flag, so keys of later groups are not mixed in.
            // The match is exact, trailing spaces included.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (inMainGroup && equals != std::string::npos) {
            // Splits at the first equals sign, so a value may contain more of them. emplace leaves
            // an existing key alone. Escapes stay in place because execProgram removes them
            // itself.
            keys.emplace(trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)));
        }
    }
    return keys;
}

bool write(const std::string& path, const std::string& text)
{
    const QString file = QString::fromStdString(path);
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        return false;
    }
    QSaveFile save(file);
    if (!save.open(QIODevice::WriteOnly)) {
        return false;
    }
    const auto size = static_cast<qint64>(text.size());
    // Returning before commit discards the temporary file and leaves an existing entry untouched.
    if (save.write(text.data(), size) != size) {
        return false;
    }
    return save.commit();
}

std::string baseFolder(const char* variable, const std::string& fallback)
{
    const QString value = qEnvironmentVariable(variable);
    // The fallback is joined to the home path without a separator, so it must start with a slash:
    // /home/u and /.config give /home/u/.config.
    const QString base = !value.isEmpty() && QDir::isAbsolutePath(value)
                             ? value
                             : QDir::homePath() + QString::fromStdString(fallback);
    return QDir::cleanPath(base).toStdString();
}

} // namespace tarnwell::store::DesktopEntry
