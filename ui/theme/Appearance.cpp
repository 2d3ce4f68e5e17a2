#include "ui/theme/Appearance.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

namespace tarnwell::ui {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// The portal wraps the value in one variant ("ReadOne" style) or two ("Read"); unwrap all.
std::optional<unsigned> colorSchemeValue(QVariant value)
{
    for (int depth = 0; depth < 4 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth) {
        value = value.value<QDBusVariant>().variant();
    }
    bool ok = false;
    const unsigned number = value.toUInt(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return number;
}

} // namespace

Appearance& Appearance::instance()
{
    static auto* appearance = new Appearance;
    return *appearance;
}

Appearance::Appearance()
{
    // The palette the desktop gave the application, read before anything of ours replaces it.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        const QColor window = QGuiApplication::palette().color(QPalette::Window);
        m_paletteGuess = window.lightness() < 128 ? AppearanceMode::dark : AppearanceMode::light;
    }
    m_forced = fromName(qEnvironmentVariable("TARNWELL_APPEARANCE"));
    m_mode = m_forced.value_or(m_paletteGuess);
}

AppearanceMode Appearance::fromColorScheme(unsigned value)
{
    return value == 1 ? AppearanceMode::dark : AppearanceMode::light;
}

std::optional<AppearanceMode> Appearance::fromName(const QString& name)
{
    const QString lower = name.trimmed().toLower();
    if (lower == QLatin1String("light")) {
        return AppearanceMode::light;
    }
    if (lower == QLatin1String("dark")) {
        return AppearanceMode::dark;
    }
    return std::nullopt;
}

void Appearance::setForced(std::optional<AppearanceMode> mode)
{
    m_forced = mode;
    update();
}

void Appearance::followDesktop()
{
    if (m_following) {
        return;
    }
    m_following = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    if (!bus.connect(portalService, portalPath, portalInterface, QStringLiteral("SettingChanged"), this,
                     SLOT(portalSettingChanged(QDBusMessage)))) {
        // The start's reading below still applies; only later changes are missed.
        qWarning("Tarnwell: cannot follow the desktop's light and dark changes: %s",
                 qPrintable(bus.lastError().message()));
    }

    QDBusMessage read =
        QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, QStringLiteral("Read"));
    read << appearanceGroup << colorSchemeKey;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, 3000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        const QDBusPendingReply<QVariant> reply = *call;
        if (!reply.isError()) {
            if (const auto value = colorSchemeValue(reply.value())) {
                setDesktop(fromColorScheme(*value));
            }
        }
        call->deleteLater();
    });
}

void Appearance::portalSettingChanged(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 3 || arguments.at(0).toString() != appearanceGroup ||
        arguments.at(1).toString() != colorSchemeKey) {
        return;
    }
    if (const auto scheme = colorSchemeValue(arguments.at(2))) {
        setDesktop(fromColorScheme(*scheme));
    }
}

void Appearance::setDesktop(std::optional<AppearanceMode> mode)
{
    m_desktop = mode;
    update();
}

void Appearance::update()
{
    const AppearanceMode next = m_forced.value_or(m_desktop.value_or(m_paletteGuess));
    if (next == m_mode) {
        return;
    }
    m_mode = next;
    emit changed(m_mode);
}

} // namespace tarnwell::ui
