/*
 * Plays the desktop's side of D-Bus for tests: a tray watcher that records items, and an
 * accessibility bus with a registry that records applications. DesktopServices creates the chosen
 * objects and hands each to a BusPresence, which puts it on the bus under its service name and
 * path. Callers then reach the objects through D-Bus calls, and ready() tells whether every
 * requested presence is registered.
 */
#include "testsupport/desktop/StandIns.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QProcessEnvironment>

namespace tarnwell::testing {

void StatusNotifierWatcher::RegisterStatusNotifierItem(const QString& serviceOrPath)
{
    // An item names either its bus name (its object then lives at /StatusNotifierItem) or its
    // object path on the caller's connection.
    const bool isPath = serviceOrPath.startsWith(QLatin1Char('/'));
    // For a path, the bus name comes from the call being handled: "/Item" sent by ":1.42" is
    // recorded as ":1.42/Item". A plain name "org.example.Item" becomes
    // "org.example.Item/StatusNotifierItem".
    const QString itemService = isPath ? message().service() : serviceOrPath;
    const QString itemPath = isPath ? serviceOrPath : QStringLiteral("/StatusNotifierItem");
    m_items.append(itemService + itemPath);
    // The first item registered stays the remembered one; later ones only join the list and are
    // announced.
    if (m_itemService.isEmpty()) {
        m_itemService = itemService;
        m_itemPath = itemPath;
    }
    emit StatusNotifierItemRegistered(itemService + itemPath);
}

void StatusNotifierWatcher::RegisterStatusNotifierHost(const QString& /*service*/)
{
    emit StatusNotifierHostRegistered();
}

AccessibilityBus::AccessibilityBus(QString address) : m_address(std::move(address))
{
    new AccessibilityStatus(this);
}

QString AccessibilityRegistry::introspect(const QString& /*path*/) const
{
    // "(so)" is a structure of a string and an object path. It must agree with the reply that
    // handleMessage() builds by hand.
    return QStringLiteral("<interface name=\"org.a11y.atspi.Socket\">"
                          "<method name=\"Embed\"><arg direction=\"in\" type=\"(so)\"/>"
                          "<arg direction=\"out\" type=\"(so)\"/></method></interface>");
}

bool AccessibilityRegistry::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    // Returning false tells QtDBus the call was not handled here, so it answers the caller with an
    // error itself.
    if (message.member() != QLatin1String("Embed")) {
        return false;
    }
    m_applications.append(message.service());
    QDBusArgument socket;
    // The structure brackets make name and path one argument of type (so); without them the reply
    // would not match the declared signature.
    socket.beginStructure();
    // The name is this connection's own unique one, so the application is directed back to this
    // registry.
    socket << connection.baseService() << QDBusObjectPath(QString::fromLatin1(path));
    socket.endStructure();
    QDBusMessage reply = message.createReply();
    reply << QVariant::fromValue(socket);
    return connection.send(reply);
}

DesktopServices::DesktopServices(bool tray, bool accessibility)
{
    if (tray) {
        // Each object is made before its presence, which takes a raw pointer to it; ownership
        // stays with the unique_ptr here.
        m_watcher = std::make_unique<StatusNotifierWatcher>();
        m_watcherPresence =
            std::make_unique<BusPresence>(QStringLiteral("tw-watcher"), StatusNotifierWatcher::service,
                                          StatusNotifierWatcher::path, m_watcher.get());
    }
    if (!accessibility) {
        return;
    }
    // The accessibility bus is given the session bus's own address, so no second bus is started.
    // The string is empty when the variable is unset.
    const QString address =
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    m_accessibility = std::make_unique<AccessibilityBus>(address);
    m_accessibilityPresence =
        std::make_unique<BusPresence>(QStringLiteral("tw-a11y-bus"), AccessibilityBus::service,
                                      AccessibilityBus::path, m_accessibility.get());
    m_registry = std::make_unique<AccessibilityRegistry>();
    m_registryPresence =
        std::make_unique<BusPresence>(QStringLiteral("tw-a11y-registry"), AccessibilityRegistry::service,
                                      AccessibilityRegistry::path, m_registry.get());
}

DesktopServices::~DesktopServices() = default;

bool DesktopServices::ready() const
{
    // A presence never requested is null and counts as ready: with tray and accessibility both
    // false this is true at once, with the tray alone it depends on the watcher.
    return (!m_watcherPresence || m_watcherPresence->registered()) &&
           (!m_accessibilityPresence || m_accessibilityPresence->registered()) &&
           (!m_registryPresence || m_registryPresence->registered());
}

} // namespace tarnwell::testing
