#pragma once
// The structured values the tray's two D-Bus interfaces carry, with their marshalling: for
// com.canonical.dbusmenu an item's properties (ia{sv}), the names of the properties an item lost
// (ias), a layout node (ia{sv}av, each child in a variant of its own) and an event (isvu); for
// org.kde.StatusNotifierItem an icon picture (iiay) and the tooltip (sa(iiay)ss).

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusVariant>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <vector>

namespace tarnwell::app {

struct DBusMenuItemProperties
{
    int id = 0;
    QVariantMap properties;
};
using DBusMenuItemPropertiesList = QList<DBusMenuItemProperties>;

struct DBusMenuItemRemovals
{
    int id = 0;
    QStringList names;
};
using DBusMenuItemRemovalsList = QList<DBusMenuItemRemovals>;

struct DBusMenuLayoutNode
{
    int id = 0;
    QVariantMap properties;
    std::vector<DBusMenuLayoutNode> children;
};

struct DBusMenuEvent
{
    int id = 0;
    QString name;
    QDBusVariant data;
    uint timestamp = 0;
};
using DBusMenuEventList = QList<DBusMenuEvent>;

// A key combination as dbusmenu names it: modifiers, then the key ({"Control", "comma"}); a
// shortcut is a list of them.
using DBusMenuShortcut = QList<QStringList>;

// One size of an icon: ARGB32 pixels, each in network byte order.
struct StatusNotifierPixmap
{
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using StatusNotifierPixmapList = QList<StatusNotifierPixmap>;

struct StatusNotifierToolTip
{
    QString iconName;
    StatusNotifierPixmapList pixmaps;
    QString title;
    QString text;
};

// Registers every type above with Qt D-Bus; once per run, harmless to repeat. Needed before an
// object that uses them is exported.
void registerTrayBusTypes();

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemRemovals& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemRemovals& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutNode& node);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutNode& node);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event);
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierToolTip& toolTip);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierToolTip& toolTip);

} // namespace tarnwell::app

Q_DECLARE_METATYPE(tarnwell::app::DBusMenuItemProperties)
Q_DECLARE_METATYPE(tarnwell::app::DBusMenuItemRemovals)
Q_DECLARE_METATYPE(tarnwell::app::DBusMenuLayoutNode)
Q_DECLARE_METATYPE(tarnwell::app::DBusMenuEvent)
Q_DECLARE_METATYPE(tarnwell::app::StatusNotifierPixmap)
Q_DECLARE_METATYPE(tarnwell::app::StatusNotifierToolTip)
