#pragma once
// Light or dark: which half of every Brand colour pair is drawn. The desktop's choice comes from
// the freedesktop settings portal ("org.freedesktop.appearance" "color-scheme": 1 prefers dark,
// anything else is light) and follows its changes; without a portal the desktop palette's
// lightness decides. TARNWELL_APPEARANCE=light or dark forces one, and so can tests and the
// gallery. Main thread only.

#include <QObject>
#include <optional>

class QDBusMessage;

namespace tarnwell::ui {

enum class AppearanceMode
{
    light,
    dark
};

class Appearance final : public QObject
{
    Q_OBJECT

public:
    static Appearance& instance();

    [[nodiscard]] AppearanceMode mode() const { return m_mode; }
    [[nodiscard]] bool isDark() const { return m_mode == AppearanceMode::dark; }

    // A forced mode wins over the desktop's; no value follows the desktop again.
    void setForced(std::optional<AppearanceMode> mode);
    [[nodiscard]] std::optional<AppearanceMode> forced() const { return m_forced; }

    // Asks the settings portal once and listens for its changes. The answer arrives later; until
    // then the desktop palette decides. Harmless without a session bus.
    void followDesktop();

    // The portal's "color-scheme" value: 1 prefers dark; 0 (no preference) and 2 are light.
    [[nodiscard]] static AppearanceMode fromColorScheme(unsigned value);
    // "light" or "dark" (any case); anything else gives no value.
    [[nodiscard]] static std::optional<AppearanceMode> fromName(const QString& name);

signals:
    // After the effective mode changed; widgets that cache colours repaint on it.
    void changed(tarnwell::ui::AppearanceMode mode);

private slots:
    // The portal's SettingChanged(group, key, value). Connected by name, as D-Bus signals are, and
    // taking the whole message: a slot with a QDBusVariant parameter fails to connect in Qt 6.4.
    void portalSettingChanged(const QDBusMessage& message);

private:
    Appearance();
    void setDesktop(std::optional<AppearanceMode> mode);
    void update();

    std::optional<AppearanceMode> m_forced;
    std::optional<AppearanceMode> m_desktop;
    AppearanceMode m_paletteGuess = AppearanceMode::light;
    AppearanceMode m_mode = AppearanceMode::light;
    bool m_following = false;
};

} // namespace tarnwell::ui
