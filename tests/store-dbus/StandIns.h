#pragma once
// Stand-in desktop services for the D-Bus adapters' tests: a notification server, a file manager
// and the settings portal, each on its own connection to the private session bus, so the adapter
// under test talks to them over the bus exactly as it would to the real ones.

#include "testsupport/qt/BusPresence.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QVariantMap>
#include <vector>

namespace tarnwell::testing {

class NotificationServer final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Received
    {
        QString signature;
        QString appName;
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };

    explicit NotificationServer(QStringList capabilities) : m_capabilities(std::move(capabilities)) {}

    [[nodiscard]] const std::vector<Received>& received() const { return m_received; }
    [[nodiscard]] int informationRequests() const { return m_informationRequests; }

    // The D-Bus interface names these methods and signals; QtDBus exports them under their C++ names.
    // NOLINTBEGIN(readability-identifier-naming)
public slots:
    QStringList GetCapabilities() { return m_capabilities; }
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);
    void CloseNotification(uint id);

    // NOLINTEND(readability-identifier-naming)

private:
    QStringList m_capabilities;
    std::vector<Received> m_received;
    int m_informationRequests = 0;
};

class FileManager final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // A file manager that refuses every request with an error.
    explicit FileManager(bool failing = false) : m_failing(failing) {}

    [[nodiscard]] const std::vector<QStringList>& shown() const { return m_shown; }
    [[nodiscard]] const std::vector<QString>& startupIds() const { return m_startupIds; }

    // The D-Bus interface names these methods and signals; QtDBus exports them under their C++ names.
    // NOLINTBEGIN(readability-identifier-naming)
public slots:
    void ShowItems(const QStringList& uris, const QString& startupId);
    void ShowFolders(const QStringList& uris, const QString& startupId);
    void ShowItemProperties(const QStringList& uris, const QString& startupId);

    // NOLINTEND(readability-identifier-naming)

private:
    bool m_failing;
    std::vector<QStringList> m_shown;
    std::vector<QString> m_startupIds;
};

// The settings portal (org.freedesktop.portal.Settings): answers "Read" with the value wrapped
// twice, as the portal does, and emits "SettingChanged" when a setting is changed here.
class SettingsPortal final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    static constexpr const char* service = "org.freedesktop.portal.Desktop";
    static constexpr const char* path = "/org/freedesktop/portal/desktop";

    // Sets a setting and announces the change to the portal's listeners.
    void change(const QString& group, const QString& key, const QVariant& value);
    // How many "Read" calls arrived.
    [[nodiscard]] int reads() const { return m_reads; }

    // The D-Bus interface names these methods and signals; QtDBus exports them under their C++ names.
    // NOLINTBEGIN(readability-identifier-naming)
public slots:
    QDBusVariant Read(const QString& group, const QString& key);
    QDBusVariant ReadOne(const QString& group, const QString& key);

signals:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

    // NOLINTEND(readability-identifier-naming)

private:
    [[nodiscard]] QVariant value(const QString& group, const QString& key);

    QMap<QPair<QString, QString>, QVariant> m_settings;
    int m_reads = 0;
};

} // namespace tarnwell::testing
