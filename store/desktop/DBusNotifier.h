#pragma once
// Desktop notifications through the freedesktop notification service on the session bus. Every
// call is asynchronous and its errors are ignored: a missing or stuck service never blocks the
// application. The service has no permission model of its own, so "permission" means that a
// service answers at all.

#include "store/Platform.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace tarnwell::store {

class DBusNotifier final : public QObject, public Notifier
{
    Q_OBJECT

public:
    static constexpr const char* serviceName = "org.freedesktop.Notifications";
    static constexpr const char* objectPath = "/org/freedesktop/Notifications";
    static constexpr const char* interfaceName = "org.freedesktop.Notifications";
    // The sound asked for when the service can play one.
    static constexpr const char* soundName = "message-new-instant";

    // `icon` is an icon name or an absolute path to an image; empty for none.
    explicit DBusNotifier(QDBusConnection connection = QDBusConnection::sessionBus(), QString icon = {},
                          QObject* parent = nullptr);

    // Asks the service for its capabilities first, so the body is escaped only where the service
    // reads markup and a sound is asked for only where it can play one.
    void post(const std::string& title, const std::string& body) override;
    // Granted when the service answers GetServerInformation; refused when there is none.
    void requestPermission(std::function<void(bool granted)> answer) override;

    // The body as the service shows it: &, < and > escaped when it reads markup.
    [[nodiscard]] static QString bodyText(const QString& body, const QStringList& capabilities);

private:
    void send(const QString& title, const QString& body, const QStringList& capabilities);

    QDBusConnection m_connection;
    QString m_icon;
};

} // namespace tarnwell::store
