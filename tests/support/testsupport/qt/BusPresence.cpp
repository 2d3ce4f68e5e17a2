/*
 * Puts one object on the session bus under a connection name of the caller's choosing and takes it
 * off again. The object is registered before the service name, so a client that sees the name can
 * already reach the object.
 */
#include "testsupport/qt/BusPresence.h"

#include <QDBusConnectionInterface>

namespace tarnwell::testing {

BusPresence::BusPresence(const QString& connectionName, const QString& serviceName, const QString& objectPath,
                         QObject* object, QDBusConnection::RegisterOptions options)
    : m_connectionName(connectionName), m_serviceName(serviceName)
{
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
    // Stops at the first step that fails, so registered() is true only when all of them worked.
    m_registered = bus.isConnected() && bus.registerObject(objectPath, object, options) &&
                   bus.registerService(serviceName);
}

BusPresence::BusPresence(const QString& connectionName, const QString& serviceName, const QString& objectPath,
                         QDBusVirtualObject* object)
    : m_connectionName(connectionName), m_serviceName(serviceName)
{
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
    m_registered = bus.isConnected() && bus.registerVirtualObject(objectPath, object) &&
                   bus.registerService(serviceName);
}

BusPresence::~BusPresence()
{
    {
        // The inner scope drops this handle before the disconnect, because a connection stays open
        // while a QDBusConnection still refers to it.
        QDBusConnection bus(m_connectionName);
        bus.unregisterService(m_serviceName);
    }
    QDBusConnection::disconnectFromBus(m_connectionName);
}

QDBusConnection BusPresence::connection() const
{
    return QDBusConnection(m_connectionName);
}

} // namespace tarnwell::testing
