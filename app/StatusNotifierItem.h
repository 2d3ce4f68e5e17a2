#pragma once
// The application's StatusNotifierItem: its icon, tooltip and menu as a desktop's tray host reads
// them over D-Bus (org.kde.StatusNotifierItem at /StatusNotifierItem, the menu over dbusmenu at
// /MenuBar), registered with the tray's watcher (org.kde.StatusNotifierWatcher), and whether a
// tray shows it. That question never blocks: the watcher's name owner is followed as the bus
// announces it, and the watcher is asked, with a time limit, whether a host is there and whether
// it took the item; it is asked again when it announces a host, when its owner changes, and on
// check() while no answer said yes. A watcher that does not answer counts as no tray. Main thread
// only.

#include "app/DBusMenuExporter.h"
#include "app/TrayBusTypes.h"

#include <QDBusConnection>
#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QString>
#include <memory>

class QDBusServiceWatcher;

namespace tarnwell::app {

class StatusNotifierItemAdaptor;

class StatusNotifierItem final : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";
    static constexpr const char* watcherPath = "/StatusNotifierWatcher";
    static constexpr const char* itemPath = "/StatusNotifierItem";
    static constexpr const char* menuPath = "/MenuBar";
    // How long a question to the watcher waits for its answer.
    static constexpr int answerLimitMs = 5'000;
    // The icon sizes offered; the tray picks one.
    static constexpr int iconSizes[] = {16, 22, 24, 32, 48, 64};

    enum class Host
    {
        unknown, // not known yet
        absent,  // no watcher, no host, or the item was not taken
        present, // a host shows the item
    };

    // Serves the item and its menu on `connection` and looks for a watcher; without a connection
    // there is no host.
    explicit StatusNotifierItem(const QDBusConnection& connection, QObject* parent = nullptr);
    ~StatusNotifierItem() override;
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    [[nodiscard]] Host host() const { return m_host; }
    // Whether a watcher is on the bus (it may still show no host, or not answer).
    [[nodiscard]] bool watcherOnBus() const { return m_ownerKnown && !m_owner.isEmpty(); }
    // Asks the watcher again unless a host already shows the item or a question is waiting.
    void check();

    void setIcon(const QIcon& icon);
    void setToolTip(const QString& text);
    [[nodiscard]] DBusMenuExporter& menu() const { return *m_menu; }

    [[nodiscard]] const StatusNotifierPixmapList& pixmaps() const { return m_pixmaps; }
    [[nodiscard]] const QString& toolTip() const { return m_toolTip; }

signals:
    void hostChanged(tarnwell::app::StatusNotifierItem::Host host);
    // The tray's primary action on the icon (a left click).
    void activated();
    // A tray that shows no dbusmenu asks the application to show its menu at this place.
    void contextMenuRequested(const QPoint& position);

private slots:
    // StatusNotifierHostRegistered or StatusNotifierHostUnregistered from the watcher.
    void watcherChanged();

private:
    struct Round;

    void ownerChanged(const QString& owner);
    void ask();
    void finish(const std::shared_ptr<Round>& round);
    void setHost(Host host);

    QDBusConnection m_connection;
    StatusNotifierItemAdaptor* m_adaptor = nullptr;
    DBusMenuExporter* m_menu = nullptr;
    QDBusServiceWatcher* m_serviceWatcher = nullptr;
    bool m_served = false;
    StatusNotifierPixmapList m_pixmaps;
    QString m_toolTip;

    Host m_host = Host::unknown;
    bool m_ownerKnown = false;
    QString m_owner;
    // Counts the watchers seen, so that answers of one that has gone are ignored.
    int m_generation = 0;
    bool m_asking = false;
    bool m_askAgain = false;
    // The current watcher took the item.
    bool m_registered = false;
    bool m_failureLogged = false;
};

} // namespace tarnwell::app
