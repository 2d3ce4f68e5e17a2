/*
 * Teaches Qt D-Bus to carry the tray's menu and icon structures, in both directions. Registration
 * ties each type to a pair of stream operators, which Qt D-Bus then calls by itself whenever such
 * a value goes into or comes out of a message. The writing operator also settles the type's D-Bus
 * signature, so the order and types of the fields streamed are the wire format. Each reading
 * operator has to take the fields in the order its partner writes them.
 */
#include "app/TrayBusTypes.h"

#include <QDBusMetaType>

namespace tarnwell::app {

void registerTrayBusTypes()
{
    // The initialiser of a function's static runs on the first call only, even with several
    // threads calling, so later calls do nothing. The value returned is there just to give the
    // static something to hold.
    static const bool registered = [] {
        qDBusRegisterMetaType<DBusMenuItemProperties>();
        // A list's signature is built from its element's, so the element type needs its own
        // registration as well.
        qDBusRegisterMetaType<DBusMenuItemPropertiesList>();
        qDBusRegisterMetaType<DBusMenuItemRemovals>();
        qDBusRegisterMetaType<DBusMenuItemRemovalsList>();
        qDBusRegisterMetaType<DBusMenuLayoutNode>();
        qDBusRegisterMetaType<DBusMenuEvent>();
        qDBusRegisterMetaType<DBusMenuEventList>();
        qDBusRegisterMetaType<DBusMenuShortcut>();
        qDBusRegisterMetaType<StatusNotifierPixmap>();
        qDBusRegisterMetaType<StatusNotifierPixmapList>();
        qDBusRegisterMetaType<StatusNotifierToolTip>();
        // Qt D-Bus finds the types of signals and properties by the names they are written with.
        qRegisterMetaType<DBusMenuItemPropertiesList>("tarnwell::app::DBusMenuItemPropertiesList");
        // Each alias stands for a QList, whose own type name is spelled QList<...>; this adds the
        // alias as a second name for the same type.
        qRegisterMetaType<DBusMenuItemRemovalsList>("tarnwell::app::DBusMenuItemRemovalsList");
        qRegisterMetaType<DBusMenuEventList>("tarnwell::app::DBusMenuEventList");
        qRegisterMetaType<StatusNotifierPixmapList>("tarnwell::app::StatusNotifierPixmapList");
        return true;
    }();
    static_cast<void>(registered);
}

// Qt's D-Bus streaming operators return the argument they read from, as QDBusArgument's own do.
// NOLINTBEGIN(bugprone-return-const-ref-from-parameter)
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemRemovals& item)
{
    argument.beginStructure();
    argument << item.id << item.names;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemRemovals& item)
{
    argument.beginStructure();
    argument >> item.id >> item.names;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutNode& node)
{
    argument.beginStructure();
    argument << node.id << node.properties;
    // The children go as variants ("av"), each holding a node of the same shape.
    argument.beginArray(QMetaType::fromType<QDBusVariant>());
    // A node without children skips the loop, yet the opened array still gives the signature its
    // "av". That is also where the nesting ends.
    for (const DBusMenuLayoutNode& child : node.children) {
        // Writing the variant brings Qt D-Bus back to this operator for the child, so a whole
        // subtree is written depth first.
        argument << QDBusVariant(QVariant::fromValue(child));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutNode& node)
{
    argument.beginStructure();
    argument >> node.id >> node.properties;
    // The reading below appends, so children left from an earlier use of the node have to go
    // first.
    node.children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        DBusMenuLayoutNode childNode;
        // A structure received inside a variant stays an undecoded QDBusArgument; streaming from
        // it calls this operator again, one level down.
        child.variant().value<QDBusArgument>() >> childNode;
        node.children.push_back(std::move(childNode));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event)
{
    argument.beginStructure();
    // The data field is a QDBusVariant, so it is written as "v" whatever it holds, and the
    // signature stays isvu.
    argument << event.id << event.name << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event)
{
    argument.beginStructure();
    argument >> event.id >> event.name >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierPixmap& pixmap)
{
    argument.beginStructure();
    // The pixels travel as plain bytes (ay), which D-Bus never swaps, so they must already be in
    // network order. A 22 by 22 picture takes 22 * 22 * 4 = 1936 bytes.
    argument << pixmap.width << pixmap.height << pixmap.argb;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierPixmap& pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.argb;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierToolTip& toolTip)
{
    argument.beginStructure();
    // The pictures go through Qt's own QList operator, which calls the pixmap operator above for
    // each; an empty list is still written, as an empty array.
    argument << toolTip.iconName << toolTip.pixmaps << toolTip.title << toolTip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierToolTip& toolTip)
{
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.pixmaps >> toolTip.title >> toolTip.text;
    argument.endStructure();
    return argument;
}

// NOLINTEND(bugprone-return-const-ref-from-parameter)

} // namespace tarnwell::app
