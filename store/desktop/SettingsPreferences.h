#pragma once
// The application's preference file: QSettings in INI form at
// ($XDG_CONFIG_HOME or ~/.config)/tarnwell-app/preferences.ini, apart from the data folder (which
// TARNWELL_HOME may move; the preferences stay with the user). The file holds only text, so every
// read turns the text back into the kind the key table gives for that name, and text that is not
// of that kind reads as absent. Every write is flushed to the file at once.
//
// QSettings reads whatever is at its path and would wait forever on a FIFO, so the path is checked
// first (see settingsPath).

#include "store/Platform.h"

#include <QSettings>
#include <memory>

namespace tarnwell::store {

class SettingsPreferences final : public AppPreferences
{
public:
    // The file at `path`; by default the one above.
    explicit SettingsPreferences(const std::string& path = defaultPath());

    [[nodiscard]] static std::string defaultPath();

    // The name to hand QSettings for the preference file at `path`. Nothing there, or a regular
    // file (links followed) that core's read accepts (no more than `limit` bytes): the path itself.
    // Anything else (a FIFO, a device, a folder, a file far too large, one that cannot be read) is
    // first moved aside to "<name>.unreadable-<whole seconds>.ini" in the same folder, with a
    // warning, so that a fresh file takes its place; when even that fails, an empty name, and the
    // preferences live in memory for this run. Never blocks.
    [[nodiscard]] static QString settingsPath(const std::string& path);
    static constexpr std::size_t limit = std::size_t{1024} * 1024;

    // Each read answers only for the kind the key table gives the name (a name outside the table
    // is taken as the kind asked for); anything else, or text that does not read as that kind,
    // is absent.
    [[nodiscard]] std::optional<std::string> string(std::string_view key) const override;
    [[nodiscard]] std::optional<bool> boolean(std::string_view key) const override;
    [[nodiscard]] std::optional<double> number(std::string_view key) const override;
    [[nodiscard]] std::optional<std::vector<std::string>> stringList(std::string_view key) const override;

    void setString(std::string_view key, const std::string& value) override;
    void setBoolean(std::string_view key, bool value) override;
    void setNumber(std::string_view key, double value) override;
    void setStringList(std::string_view key, const std::vector<std::string>& value) override;
    void remove(std::string_view key) override;

private:
    void store(std::string_view key, const QVariant& value);

    std::unique_ptr<QSettings> m_settings;
};

} // namespace tarnwell::store
