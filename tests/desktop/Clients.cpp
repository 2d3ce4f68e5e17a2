#include "Clients.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <tuple>
#include <vector>

namespace tarnwell::testing {

namespace {

constexpr const char* itemInterface = "org.kde.StatusNotifierItem";
constexpr const char* menuInterface = "com.canonical.dbusmenu";
constexpr const char* accessibleInterface = "org.a11y.atspi.Accessible";

// AT-SPI's state bits.
constexpr int stateEnabled = 8;
constexpr int stateShowing = 25;
constexpr int stateVisible = 30;

bool ok(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ReplyMessage;
}

// The value inside a variant that may hold a QDBusVariant.
QVariant unwrapped(QVariant value)
{
    if (value.canConvert<QDBusVariant>()) {
        return value.value<QDBusVariant>().variant();
    }
    return value;
}

void readEntry(const QDBusArgument& argument, MenuEntry& entry, std::vector<MenuEntry>* children)
{
    argument.beginStructure();
    argument >> entry.id;
    QVariantMap properties;
    argument >> properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        if (children != nullptr) {
            MenuEntry childEntry;
            readEntry(child.variant().value<QDBusArgument>(), childEntry, nullptr);
            children->push_back(childEntry);
        }
    }
    argument.endArray();
    argument.endStructure();

    entry.label = properties.value(QStringLiteral("label")).toString();
    entry.enabled = properties.value(QStringLiteral("enabled"), true).toBool();
    entry.visible = properties.value(QStringLiteral("visible"), true).toBool();
    entry.separator = properties.value(QStringLiteral("type")).toString() == QLatin1String("separator");
    entry.hasIcon =
        properties.contains(QStringLiteral("icon-data")) || properties.contains(QStringLiteral("icon-name"));
    if (properties.contains(QStringLiteral("shortcut"))) {
        const QDBusArgument keys = properties.value(QStringLiteral("shortcut")).value<QDBusArgument>();
        QList<QStringList> combinations;
        keys >> combinations;
        if (!combinations.isEmpty()) {
            entry.shortcut = combinations.first();
        }
    }
}

// An array of icon pictures, a(iiay): width, height and ARGB32 bytes in network order each.
std::vector<std::tuple<int, int, QByteArray>> readPixmaps(const QDBusArgument& argument)
{
    std::vector<std::tuple<int, int, QByteArray>> pixmaps;
    argument.beginArray();
    while (!argument.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray bytes;
        argument.beginStructure();
        argument >> width >> height >> bytes;
        argument.endStructure();
        pixmaps.emplace_back(width, height, bytes);
    }
    argument.endArray();
    return pixmaps;
}

} // namespace

QDBusMessage callBus(const QString& service, const QString& path, const QString& interface,
                     const QString& method, const QVariantList& arguments, int timeoutMs)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // The test's own stand-ins keep answering while it waits.
    return QDBusConnection::sessionBus().call(message, QDBus::BlockWithGui, timeoutMs);
}

std::optional<QVariant> TrayItemClient::property(const char* name) const
{
    const QDBusMessage reply =
        callBus(m_service, m_path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                {QString::fromLatin1(itemInterface), QString::fromLatin1(name)});
    if (!ok(reply) || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    return unwrapped(reply.arguments().first());
}

std::optional<QString> TrayItemClient::menuPath() const
{
    const auto value = property("Menu");
    if (!value) {
        return std::nullopt;
    }
    return value->value<QDBusObjectPath>().path();
}

std::optional<QString> TrayItemClient::tooltipTitle() const
{
    const auto value = property("ToolTip");
    if (!value) {
        return std::nullopt;
    }
    // (s a(iiay) s s): icon name, icon pictures, title, text.
    const QDBusArgument argument = value->value<QDBusArgument>();
    QString iconName;
    QString title;
    QString text;
    argument.beginStructure();
    argument >> iconName;
    (void)readPixmaps(argument);
    argument >> title >> text;
    argument.endStructure();
    return title;
}

QImage TrayItemClient::icon() const
{
    const auto value = property("IconPixmap");
    QImage largest;
    if (!value) {
        return largest;
    }
    for (const auto& [width, height, bytes] : readPixmaps(value->value<QDBusArgument>())) {
        if (width > largest.width() && bytes.size() == qsizetype(width) * height * 4) {
            // ARGB32 in network byte order.
            QImage image(width, height, QImage::Format_ARGB32);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) +
                                    (static_cast<std::ptrdiff_t>(y) * width + x) * 4;
                    image.setPixel(x, y, qRgba(p[1], p[2], p[3], p[0]));
                }
            }
            largest = image;
        }
    }
    return largest;
}

std::optional<std::vector<MenuEntry>> DBusMenuClient::entries() const
{
    const QDBusMessage reply = callBus(m_service, m_path, QString::fromLatin1(menuInterface),
                                       QStringLiteral("GetLayout"), {0, -1, QStringList()});
    if (!ok(reply) || reply.arguments().size() < 2) {
        return std::nullopt;
    }
    MenuEntry root;
    std::vector<MenuEntry> children;
    readEntry(reply.arguments().at(1).value<QDBusArgument>(), root, &children);
    return children;
}

std::vector<MenuEntry> DBusMenuClient::visibleEntries() const
{
    std::vector<MenuEntry> shown;
    for (const MenuEntry& entry : entries().value_or(std::vector<MenuEntry>{})) {
        if (entry.visible) {
            shown.push_back(entry);
        }
    }
    return shown;
}

bool DBusMenuClient::click(int id) const
{
    const QDBusMessage reply =
        callBus(m_service, m_path, QString::fromLatin1(menuInterface), QStringLiteral("Event"),
                {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
    return ok(reply);
}

bool DBusMenuClient::click(const QString& label) const
{
    for (const MenuEntry& entry : visibleEntries()) {
        if (entry.label == label) {
            return click(entry.id);
        }
    }
    return false;
}

bool AccessibleNode::enabled() const
{
    return (states & (quint64(1) << stateEnabled)) != 0;
}

bool AccessibleNode::showing() const
{
    return (states & (quint64(1) << stateShowing)) != 0 && (states & (quint64(1) << stateVisible)) != 0;
}

void AccessibleClient::walk(const QString& service, const QString& path, int depth,
                            std::vector<AccessibleNode>& nodes) const
{
    const QDBusMessage children =
        callBus(service, path, QString::fromLatin1(accessibleInterface), QStringLiteral("GetChildren"));
    if (!ok(children) || children.arguments().isEmpty()) {
        return;
    }
    const QDBusArgument list = children.arguments().first().value<QDBusArgument>();
    std::vector<std::pair<QString, QString>> references;
    list.beginArray();
    while (!list.atEnd()) {
        QString childService;
        QDBusObjectPath childPath;
        list.beginStructure();
        list >> childService >> childPath;
        list.endStructure();
        references.emplace_back(childService, childPath.path());
    }
    list.endArray();

    for (const auto& [childService, childPath] : references) {
        AccessibleNode node;
        node.service = childService;
        node.path = childPath;
        node.depth = depth;
        const QDBusMessage state = callBus(childService, childPath, QString::fromLatin1(accessibleInterface),
                                           QStringLiteral("GetState"));
        if (ok(state) && !state.arguments().isEmpty()) {
            QList<uint> words;
            state.arguments().first().value<QDBusArgument>() >> words;
            for (int i = 0; i < words.size() && i < 2; ++i) {
                node.states |= quint64(words[i]) << (32 * i);
            }
        }
        if (!node.showing()) {
            continue;
        }
        const QDBusMessage name = callBus(
            childService, childPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
            {QString::fromLatin1(accessibleInterface), QStringLiteral("Name")});
        if (ok(name) && !name.arguments().isEmpty()) {
            node.name = unwrapped(name.arguments().first()).toString();
        }
        const QDBusMessage role = callBus(childService, childPath, QString::fromLatin1(accessibleInterface),
                                          QStringLiteral("GetRoleName"));
        if (ok(role) && !role.arguments().isEmpty()) {
            node.role = role.arguments().first().toString();
        }
        nodes.push_back(node);
        walk(childService, childPath, depth + 1, nodes);
    }
}

std::vector<AccessibleNode> AccessibleClient::showingNodes() const
{
    std::vector<AccessibleNode> nodes;
    walk(m_service, QStringLiteral("/org/a11y/atspi/accessible/root"), 0, nodes);
    return nodes;
}

std::optional<AccessibleNode> AccessibleClient::find(const QString& name, const QString& role) const
{
    for (const AccessibleNode& node : showingNodes()) {
        if (node.name == name && (role.isEmpty() || node.role == role)) {
            return node;
        }
    }
    return std::nullopt;
}

bool AccessibleClient::press(const AccessibleNode& node) const
{
    const QDBusMessage reply = callBus(node.service, node.path, QStringLiteral("org.a11y.atspi.Action"),
                                       QStringLiteral("DoAction"), {0});
    return ok(reply) && !reply.arguments().isEmpty() && reply.arguments().first().toBool();
}

} // namespace tarnwell::testing
