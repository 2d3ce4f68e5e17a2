#pragma once
// A stand-in service's place on the private test bus: a named connection of its own that serves
// one object under one service name, and drops both (and the connection) when destroyed.

#include <QDBusConnection>
#include <QString>

class QDBusVirtualObject;
class QObject;

namespace tarnwell::testing {

class BusPresence
{
public:
    static constexpr QDBusConnection::RegisterOptions everything =
        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
        QDBusConnection::ExportAllProperties | QDBusConnection::ExportAdaptors;

    BusPresence(const QString& connectionName, const QString& serviceName, const QString& objectPath,
                QObject* object, QDBusConnection::RegisterOptions options = everything);
    // A raw handler instead of an object.
    BusPresence(const QString& connectionName, const QString& serviceName, const QString& objectPath,
                QDBusVirtualObject* object);
    ~BusPresence();
    BusPresence(const BusPresence&) = delete;
    BusPresence& operator=(const BusPresence&) = delete;

    [[nodiscard]] bool registered() const { return m_registered; }
    [[nodiscard]] QDBusConnection connection() const;

private:
    QString m_connectionName;
    QString m_serviceName;
    bool m_registered = false;
};

} // namespace tarnwell::testing
