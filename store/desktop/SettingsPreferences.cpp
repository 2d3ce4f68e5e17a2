#include "store/desktop/SettingsPreferences.h"

#include "core/FileUtil.h"
#include "core/JSONValue.h"
#include "store/PreferenceKeys.h"
#include "store/desktop/DesktopEntry.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <cerrno>
#include <cmath>
#include <filesystem>

namespace tarnwell::store {

namespace {

QString keyName(std::string_view key)
{
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

// Whether the table lets a value of `kind` live under the name. Names outside the table take the
// kind they are asked for.
bool keyHolds(std::string_view key, std::initializer_list<PreferenceType> kinds)
{
    const std::optional<PreferenceKey> entry = PreferenceKeys::find(key);
    if (!entry) {
        return true;
    }
    for (const PreferenceType kind : kinds) {
        if (entry->type == kind) {
            return true;
        }
    }
    return false;
}

// The stored value as one text; absent for a list of several or anything that is not text.
std::optional<QString> singleText(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QString>()) {
        return value.toString();
    }
    return std::nullopt;
}

} // namespace

SettingsPreferences::SettingsPreferences(const std::string& path)
    : m_settings(std::make_unique<QSettings>(settingsPath(path), QSettings::IniFormat))
{
}

QString SettingsPreferences::settingsPath(const std::string& path)
{
    const auto bytes = core::FileUtil::readFile(path, limit);
    if (bytes || bytes.error().code == ENOENT || bytes.error().code == ENOTDIR) {
        return QString::fromStdString(path);
    }
    const std::filesystem::path file(path);
    const std::string base =
        file.stem().string() + ".unreadable-" + std::to_string(QDateTime::currentSecsSinceEpoch());
    const auto aside = core::FileUtil::moveAside(file, base, file.extension().string());
    if (!aside) {
        qWarning("Tarnwell: %s is not a preference file (%s) and could not be moved aside; preferences "
                 "are kept in memory until Tarnwell quits",
                 path.c_str(), bytes.error().message.c_str());
        return {};
    }
    qWarning("Tarnwell: %s was not a preference file (%s); moved it to %s and started with fresh "
             "preferences",
             path.c_str(), bytes.error().message.c_str(), aside->c_str());
    return QString::fromStdString(path);
}

std::string SettingsPreferences::defaultPath()
{
    return DesktopEntry::baseFolder("XDG_CONFIG_HOME", "/.config") + "/tarnwell-app/preferences.ini";
}

std::optional<std::string> SettingsPreferences::string(std::string_view key) const
{
    if (!keyHolds(key, {PreferenceType::text, PreferenceType::jsonText})) {
        return std::nullopt;
    }
    const std::optional<QString> text = singleText(m_settings->value(keyName(key)));
    if (!text) {
        return std::nullopt;
    }
    std::string value = text->toStdString();
    const std::optional<PreferenceKey> entry = PreferenceKeys::find(key);
    if (entry && entry->type == PreferenceType::jsonText) {
        // Text that is not a JSON object is not what this key holds.
        try {
            if (!core::JSON::parse(value).isObject()) {
                return std::nullopt;
            }
        } catch (const core::JSONParseError&) {
            return std::nullopt;
        }
    }
    return value;
}

std::optional<bool> SettingsPreferences::boolean(std::string_view key) const
{
    if (!keyHolds(key, {PreferenceType::boolean})) {
        return std::nullopt;
    }
    const QVariant value = m_settings->value(keyName(key));
    if (value.metaType() == QMetaType::fromType<bool>()) {
        return value.toBool();
    }
    const std::optional<QString> text = singleText(value);
    if (text == QStringLiteral("true")) {
        return true;
    }
    if (text == QStringLiteral("false")) {
        return false;
    }
    return std::nullopt;
}

std::optional<double> SettingsPreferences::number(std::string_view key) const
{
    if (!keyHolds(key, {PreferenceType::number})) {
        return std::nullopt;
    }
    const std::optional<QString> text = singleText(m_settings->value(keyName(key)));
    if (!text) {
        return std::nullopt;
    }
    bool ok = false;
    // QString reads numbers the same way in every locale.
    const double value = text->toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::vector<std::string>> SettingsPreferences::stringList(std::string_view key) const
{
    if (!keyHolds(key, {PreferenceType::textList})) {
        return std::nullopt;
    }
    const QString name = keyName(key);
    if (!m_settings->contains(name)) {
        return std::nullopt;
    }
    const QVariant value = m_settings->value(name);
    std::vector<std::string> list;
    if (!value.isValid()) {
        // The file writes an empty list as "@Invalid()".
        return list;
    }
    if (value.metaType() == QMetaType::fromType<QString>()) {
        // The file cannot tell a list of one from a text: under a list key it is a list of one.
        list.push_back(value.toString().toStdString());
        return list;
    }
    if (value.metaType() != QMetaType::fromType<QStringList>()) {
        return std::nullopt;
    }
    for (const QString& item : value.toStringList()) {
        list.push_back(item.toStdString());
    }
    return list;
}

void SettingsPreferences::setString(std::string_view key, const std::string& value)
{
    store(key, QString::fromStdString(value));
}

void SettingsPreferences::setBoolean(std::string_view key, bool value)
{
    store(key, value);
}

void SettingsPreferences::setNumber(std::string_view key, double value)
{
    // The shortest text that reads back as exactly this double.
    store(key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

void SettingsPreferences::setStringList(std::string_view key, const std::vector<std::string>& value)
{
    QStringList list;
    for (const std::string& item : value) {
        list.append(QString::fromStdString(item));
    }
    store(key, list);
}

void SettingsPreferences::remove(std::string_view key)
{
    m_settings->remove(keyName(key));
    m_settings->sync();
}

void SettingsPreferences::store(std::string_view key, const QVariant& value)
{
    m_settings->setValue(keyName(key), value);
    // Written now, not when the application quits: a crash must not lose it, and the values
    // it keeps (the last engine migrated to, the agents seen) decide what the next start does.
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        qWarning("Tarnwell could not save its preferences to %s", qPrintable(m_settings->fileName()));
    }
}

} // namespace tarnwell::store
