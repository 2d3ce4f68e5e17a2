#pragma once
// Stand-ins for the desktop services the application looks for on the session bus, each on a
// connection of its own to the private test bus: a tray host's status-notifier watcher (with its
// properties in the introspection data, which is where Qt looks for them), and the accessibility
// bus with its registry, which turn on the application's accessibility tree on the same bus so a
// test can find and press its controls by name, as a screen reader does.

#include "testsupport/qt/BusPresence.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVirtualObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace tarnwell::testing {

class StatusNotifierWatcher final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    static constexpr const char* service = "org.kde.StatusNotifierWatcher";
    static constexpr const char* path = "/StatusNotifierWatcher";

    [[nodiscard]] QStringList registeredItems() const { return m_items; }
    [[nodiscard]] bool hostRegistered() const { return true; }
    [[nodiscard]] int protocolVersion() const { return 0; }

    // The bus name and object path of the first item registered; empty before one registered.
    [[nodiscard]] const QString& itemService() const { return m_itemService; }
    [[nodiscard]] const QString& itemPath() const { return m_itemPath; }

    // The D-Bus interface names these methods and signals; QtDBus exports them under their C++ names.
    // NOLINTBEGIN(readability-identifier-naming)
public slots:
    void RegisterStatusNotifierItem(const QString& serviceOrPath);
    void RegisterStatusNotifierHost(const QString& service);

signals:
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierItemUnregistered(const QString& item);
    void StatusNotifierHostRegistered();

    // NOLINTEND(readability-identifier-naming)

private:
    QStringList m_items;
    QString m_itemService;
    QString m_itemPath;
};

// A tray host's watcher that takes every call and never answers, as a hung tray host does.
class SilentWatcher final : public QDBusVirtualObject
{
public:
    [[nodiscard]] QString introspect(const QString& /*path*/) const override { return {}; }
    // Taken, and never answered.
    bool handleMessage(const QDBusMessage& /*message*/, const QDBusConnection& /*connection*/) override
    {
        return true;
    }
};

// The desktop's accessibility switch: on.
class AccessibilityStatus final : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Status")
    Q_PROPERTY(bool IsEnabled READ on)
    Q_PROPERTY(bool ScreenReaderEnabled READ on)

public:
    explicit AccessibilityStatus(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    [[nodiscard]] bool on() const { return true; }
};

// The address of its accessibility bus: here the test's
// own session bus, with accessibility on.
class AccessibilityBus final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Bus")

public:
    static constexpr const char* service = "org.a11y.Bus";
    static constexpr const char* path = "/org/a11y/bus";
    explicit AccessibilityBus(QString address);

    // The D-Bus interface names these methods and signals; QtDBus exports them under their C++ names.
    // NOLINTBEGIN(readability-identifier-naming)
public slots:
    QString GetAddress() { return m_address; }

    // NOLINTEND(readability-identifier-naming)

private:
    QString m_address;
};

// The registry an application announces its accessibility tree to; it records who announced.
class AccessibilityRegistry final : public QDBusVirtualObject
{
public:
    static constexpr const char* service = "org.a11y.atspi.Registry";
    static constexpr const char* path = "/org/a11y/atspi/accessible/root";

    [[nodiscard]] QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    // The bus names of the applications that announced themselves, in order.
    [[nodiscard]] const QStringList& applications() const { return m_applications; }

private:
    QStringList m_applications;
};

// The stand-ins at once: the watcher only when a tray is wanted, the accessibility bus and
// registry unless left out (a screen reader makes every application export its widget tree).
class DesktopServices
{
public:
    explicit DesktopServices(bool tray, bool accessibility = true);
    ~DesktopServices();

    [[nodiscard]] bool ready() const;
    [[nodiscard]] StatusNotifierWatcher* watcher() const { return m_watcher.get(); }
    // Null without the accessibility stand-ins.
    [[nodiscard]] const AccessibilityRegistry* registry() const { return m_registry.get(); }

private:
    std::unique_ptr<StatusNotifierWatcher> m_watcher;
    std::unique_ptr<BusPresence> m_watcherPresence;
    std::unique_ptr<AccessibilityBus> m_accessibility;
    std::unique_ptr<BusPresence> m_accessibilityPresence;
    std::unique_ptr<AccessibilityRegistry> m_registry;
    std::unique_ptr<BusPresence> m_registryPresence;
};

} // namespace tarnwell::testing
