#pragma once
// The application's icon in the desktop's tray, with its menu. Where the desktop has a
// StatusNotifierItem host (KDE Plasma, Xfce, Cinnamon, MATE, LXQt, GNOME with the AppIndicator
// extension) it is our own item, its menu sent over dbusmenu with every key hint by the name the
// trays know ("comma" for ","); where the desktop has only an X11 tray, it is Qt's tray icon with
// the QMenu. Whether there is a tray is known without ever blocking on the bus (see
// StatusNotifierItem): Qt's tray icon, whose own look for a StatusNotifierItem host blocks on it,
// is used and asked only while no such host's watcher is on the bus.

#include "app/StatusNotifierItem.h"
#include "core/QuorinPolicy.h"
#include "ui-model/MenuModel.h"
#include "ui/theme/Appearance.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

class QMenu;
class QSystemTrayIcon;

namespace tarnwell::app {

class TrayIcon final : public QObject
{
    Q_OBJECT

public:
    // `menu` is the QMenu of the X11 tray and of trays that ask the application to show its menu.
    TrayIcon(QMenu& menu, const QDBusConnection& connection, QObject* parent = nullptr);
    ~TrayIcon() override;
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // The icon for the status, and the tooltip.
    void setStatus(core::QuorinStatus status, const QString& toolTip);
    // The menu's rows, in the order of their slots.
    void setRows(const std::vector<uimodel::MenuRow>& rows);

    // Whether a tray shows the icon; nothing while that is not known yet.
    [[nodiscard]] std::optional<bool> available() const;
    // Looks again, cheaply: asks a tray host that has not said yes once more, and looks for an X11
    // tray while there is no StatusNotifierItem host. The application calls it on each refresh.
    void check();

    // Whether the icon is offered to a tray (our item to its host, or Qt's icon to an X11 tray).
    [[nodiscard]] bool isVisible() const;
    [[nodiscard]] const QString& toolTip() const { return m_toolTip; }
    [[nodiscard]] StatusNotifierItem& item() const { return *m_item; }

    // The dbusmenu properties of a menu row: "type" for a divider, else "label" (an "_" doubled,
    // so it is no mnemonic), "accessible-desc" (the label as screen readers in trays that build
    // their items once read it), "enabled", "visible", "icon-data" (PNG) when there is an icon,
    // and "shortcut" with Control and the key's name ("P", "comma").
    [[nodiscard]] static QVariantMap menuProperties(const uimodel::MenuRow& row, const QByteArray& iconPng);
    // A key as dbusmenu names it: an upper-case letter, or the key's name ("comma").
    [[nodiscard]] static QString keyName(const std::string& key);

signals:
    // Something changed what available() says.
    void availabilityChanged();
    // The icon's primary action (a left click).
    void activated();
    void chosen(tarnwell::uimodel::MenuCommand command);

private:
    void hostChanged();
    void useX11Tray(bool use);
    [[nodiscard]] QByteArray iconPng(const uimodel::MenuRow& row);

    QMenu& m_menu;
    StatusNotifierItem* m_item = nullptr;
    QSystemTrayIcon* m_x11Icon = nullptr;
    std::optional<bool> m_x11Tray;
    std::optional<core::QuorinStatus> m_status;
    QString m_toolTip;
    std::array<std::optional<uimodel::MenuRow>, uimodel::menuSlotCount> m_rows{};
    std::array<QVariantMap, uimodel::menuSlotCount> m_properties{};
    std::map<std::tuple<std::string, uimodel::MenuTint, ui::AppearanceMode>, QByteArray> m_iconPngs;
};

} // namespace tarnwell::app
