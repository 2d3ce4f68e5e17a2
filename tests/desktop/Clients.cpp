/*
 * Plays the tray host and the screen reader for the desktop tests, reading an application's tray
 * item, exported menu and accessibility tree over the session bus. Requests go through callBus,
 * which waits while the thread's events keep running, and the answers are unpacked by the small
 * readers at the top. The exception is the menu mirror: it reads the layout asynchronously and
 * then follows the menu's signals, so its copy changes only while events are processed. The other
 * clients hold nothing but bus addresses and ask afresh on each call.
 */
#include "Clients.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QTimer>
#include <algorithm>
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

// An error message also carries arguments (its text), so callers test this before they read the
// first argument as a value.
bool ok(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ReplyMessage;
}

// The value inside a variant that may hold a QDBusVariant.
QVariant unwrapped(QVariant value)
{
    // Properties.Get declares its result as a variant, so the value arrives one layer down, in a
    // QDBusVariant. Without this step the conversions to a path, a structure or a string would
    // yield empty values.
    if (value.canConvert<QDBusVariant>()) {
        return value.value<QDBusVariant>().variant();
    }
    return value;
}

// The properties as they came over the bus, with the shortcut (aas) read into its first key
// combination: a QDBusArgument can be read only once.
QVariantMap readProperties(const QDBusArgument& argument)
{
    QVariantMap properties;
    argument >> properties;
    const auto shortcut = properties.find(QStringLiteral("shortcut"));
    // Nested containers inside an a{sv} stay QDBusArguments until they are streamed. Replacing the
    // value here with a plain list lets the map be copied and read repeatedly:
    // [["Control","P"],["F5"]] becomes ["Control","P"], and an empty array becomes an empty list.
    if (shortcut != properties.end() && shortcut->canConvert<QDBusArgument>()) {
        QList<QStringList> combinations;
        shortcut->value<QDBusArgument>() >> combinations;
        *shortcut = combinations.isEmpty() ? QStringList() : combinations.first();
    }
    return properties;
}

// A layout node (ia{sv}av): its id and properties, and its children's.
void readNode(const QDBusArgument& argument, int& id, QVariantMap& properties,
              std::vector<std::pair<int, QVariantMap>>* children)
{
    // The reads must follow the signature exactly, id, then property map, then children, because a
    // QDBusArgument is a cursor that moves forward with each read.
    argument.beginStructure();
    argument >> id;
    properties = readProperties(argument);
    argument.beginArray();
    while (!argument.atEnd()) {
        // The child is taken off the argument even when the caller wants no children. Skipping the
        // read would leave the cursor in place, and atEnd() would never become true.
        QDBusVariant child;
        argument >> child;
        if (children != nullptr) {
            int childId = 0;
            QVariantMap childProperties;
            // Passing nullptr stops the descent after one level, so entries of submenus are read
            // past but not reported.
            readNode(child.variant().value<QDBusArgument>(), childId, childProperties, nullptr);
            children->emplace_back(childId, childProperties);
        }
    }
    argument.endArray();
    argument.endStructure();
}

// The top-level entries of a menu's layout, from a GetLayout answer.
std::optional<std::vector<std::pair<int, QVariantMap>>> layoutEntries(const QDBusMessage& reply)
{
    // GetLayout answers with a revision number first and the root node second, which is why two
    // arguments are required and the node is taken from index 1.
    if (!ok(reply) || reply.arguments().size() < 2) {
        return std::nullopt;
    }
    int rootId = 0;
    QVariantMap rootProperties;
    std::vector<std::pair<int, QVariantMap>> children;
    readNode(reply.arguments().at(1).value<QDBusArgument>(), rootId, rootProperties, &children);
    return children;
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

// Properties that equal their default may be left out by a dbusmenu server, so a missing "enabled"
// or "visible" counts as true, while a missing "type" gives an ordinary entry and not a separator.
MenuEntry menuEntry(int id, const QVariantMap& properties)
{
    MenuEntry entry;
    entry.id = id;
    entry.label = properties.value(QStringLiteral("label")).toString();
    entry.enabled = properties.value(QStringLiteral("enabled"), true).toBool();
    entry.visible = properties.value(QStringLiteral("visible"), true).toBool();
    entry.separator = properties.value(QStringLiteral("type")).toString() == QLatin1String("separator");
    entry.hasIcon =
        properties.contains(QStringLiteral("icon-data")) || properties.contains(QStringLiteral("icon-name"));
    entry.shortcut = properties.value(QStringLiteral("shortcut")).toStringList();
    entry.accessibleName = properties.value(QStringLiteral("accessible-desc")).toString();
    return entry;
}

bool subscribe(const QString& service, const QString& path, const QString& interface, const QString& signal,
               QObject* receiver, const char* slot)
{
    // The slot has to be given through the SLOT macro and take a QDBusMessage; the result is false
    // when the connection could not be made.
    return QDBusConnection::sessionBus().connect(service, path, interface, signal, receiver, slot);
}

QDBusMessage callBus(const QString& service, const QString& path, const QString& interface,
                     const QString& method, const QVariantList& arguments, int timeoutMs)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // The test's own stand-ins keep answering while it waits, so the call's own event loop turns.
    // Not through QDBus::BlockWithGui: in Qt 6.4 an answer that comes just as its loop starts is
    // missed, and the call waits for ever. A watcher is told of an answer however early it came.
    const QDBusPendingCall call = QDBusConnection::sessionBus().asyncCall(message, timeoutMs);
    QDBusPendingCallWatcher watcher(call);
    // A second clock beside the bus's own time limit. It runs one second longer, 6000 ms for the
    // default 5000, so that the bus's own timeout error normally arrives first and is what the
    // caller gets.
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(timeoutMs + 1'000);
    while (!watcher.isFinished() && limit.isActive()) {
        // This sleeps until some event comes. The limit timer is itself such an event, so the loop
        // wakes and ends even when the bus stays silent.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (!watcher.isFinished()) {
        return QDBusMessage::createError(QDBusError::Timeout, QStringLiteral("no answer in time"));
    }
    return watcher.reply();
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
    // A value of another type converts to an empty object path, so a caller has to check for an
    // empty string as well as for an absent value.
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
    // The icon pictures are read and dropped below because the title comes after them in the
    // structure, and the cursor cannot jump over a field.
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
        // A picture counts only when its byte count fits its size: 22 by 22 needs 1936 bytes, and
        // anything else would make the copy below read out of bounds. The first good picture wins
        // over the null image, whose width is 0. The product is computed as qsizetype so that
        // large sizes do not overflow an int.
        if (width > largest.width() && bytes.size() == qsizetype(width) * height * 4) {
            // ARGB32 in network byte order.
            QImage image(width, height, QImage::Format_ARGB32);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) +
                                    (static_cast<std::ptrdiff_t>(y) * width + x) * 4;
                    // The bytes lie as A, R, G, B, whereas qRgba takes red, green, blue, alpha.
                    // For x = 2, y = 1 in a picture 22 wide, p starts at byte (22 + 2) * 4 = 96.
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
    // The arguments ask for the subtree of the root (0), to unlimited depth (-1), with no filter
    // on property names (the empty list).
    const auto layout = layoutEntries(callBus(m_service, m_path, QString::fromLatin1(menuInterface),
                                              QStringLiteral("GetLayout"), {0, -1, QStringList()}));
    if (!layout) {
        return std::nullopt;
    }
    std::vector<MenuEntry> entries;
    for (const auto& [id, properties] : *layout) {
        entries.push_back(menuEntry(id, properties));
    }
    return entries;
}

// A failed call gives an empty list here, the same as a menu with nothing visible; use entries()
// where the difference matters.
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
    // Success means that the application answered the Event call. The effect of the click may come
    // later, so a test has to wait for it separately.
    const QDBusMessage reply =
        callBus(m_service, m_path, QString::fromLatin1(menuInterface), QStringLiteral("Event"),
                {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
    return ok(reply);
}

// When several visible entries share a label, the first in menu order is clicked.
bool DBusMenuClient::click(const QString& label) const
{
    for (const MenuEntry& entry : visibleEntries()) {
        if (entry.label == label) {
            return click(entry.id);
        }
    }
    return false;
}

DBusMenuMirror::DBusMenuMirror(Kind kind, QString service, QString path)
    : m_kind(kind), m_service(std::move(service)), m_path(std::move(path))
{
    // The signals are subscribed to before the layout is asked for, so a change made after the
    // application has written its answer still reaches the mirror. The second subscription is
    // tried only when the first succeeded.
    const QString interface = QString::fromLatin1(menuInterface);
    m_following = subscribe(m_service, m_path, interface, QStringLiteral("ItemsPropertiesUpdated"), this,
                            SLOT(propertiesUpdated(QDBusMessage))) &&
                  subscribe(m_service, m_path, interface, QStringLiteral("LayoutUpdated"), this,
                            SLOT(layoutUpdated(QDBusMessage)));
    // The answer comes through the event loop, so the mirror is still empty when the constructor
    // returns.
    readLayout();
}

std::vector<MenuEntry> DBusMenuMirror::visibleEntries() const
{
    std::vector<MenuEntry> shown;
    for (const Item& item : m_items) {
        MenuEntry entry = menuEntry(item.id, item.properties);
        if (entry.visible) {
            shown.push_back(std::move(entry));
        }
    }
    return shown;
}

// The label is looked up in the mirrored copy, but the click goes out with the id. If the mirror
// holds an outdated label, the test therefore clicks what a user of that tray would see, not what
// the application has now.
bool DBusMenuMirror::click(const QString& label) const
{
    for (const MenuEntry& entry : visibleEntries()) {
        if (entry.label == label) {
            return DBusMenuClient(m_service, m_path).click(entry.id);
        }
    }
    return false;
}

void DBusMenuMirror::propertiesUpdated(const QDBusMessage& message)
{
    if (message.arguments().size() < 2) {
        return;
    }
    // Names the properties that a gtk tray fixes when it creates an item. Both loops below consult
    // it, so neither an update nor a removal can alter them.
    const auto fixed = [this](const QString& name) {
        return m_kind == Kind::gtk && (name == QLatin1String("type") || name == QLatin1String("shortcut"));
    };
    const QDBusArgument updated = message.arguments().at(0).value<QDBusArgument>();
    updated.beginArray();
    while (!updated.atEnd()) {
        int id = 0;
        updated.beginStructure();
        updated >> id;
        const QVariantMap properties = readProperties(updated);
        updated.endStructure();
        // Properties are merged, not replaced: an item holding a label and visible = false that
        // receives visible = true keeps its label. Ids the mirror does not hold are passed over.
        for (Item& item : m_items) {
            if (item.id != id) {
                continue;
            }
            for (auto property = properties.begin(); property != properties.end(); ++property) {
                if (!fixed(property.key())) {
                    item.properties.insert(property.key(), property.value());
                }
            }
        }
    }
    updated.endArray();
    // Removing a property brings its default back when menuEntry reads the item: an entry hidden
    // by visible = false shows again once "visible" is removed.
    const QDBusArgument removed = message.arguments().at(1).value<QDBusArgument>();
    removed.beginArray();
    while (!removed.atEnd()) {
        int id = 0;
        QStringList names;
        removed.beginStructure();
        removed >> id >> names;
        removed.endStructure();
        for (Item& item : m_items) {
            if (item.id != id) {
                continue;
            }
            for (const QString& name : names) {
                if (!fixed(name)) {
                    item.properties.remove(name);
                }
            }
        }
    }
    removed.endArray();
}

void DBusMenuMirror::layoutUpdated(const QDBusMessage& /*message*/)
{
    readLayout();
}

void DBusMenuMirror::readLayout()
{
    // At most one read is under way. Requests made meanwhile collapse into a single repeat, so
    // three LayoutUpdated signals during one read cause one further read, which sees the newest
    // layout.
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    m_reading = true;
    QDBusMessage call = QDBusMessage::createMethodCall(m_service, m_path, QString::fromLatin1(menuInterface),
                                                       QStringLiteral("GetLayout"));
    call << 0 << -1 << QStringList();
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    // The mirror is both the watcher's parent and the connection's context, so destroying it while
    // a call is pending also drops the callback that uses its members.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        // This has to be cleared before the repeat at the end; otherwise readLayout would merely
        // set m_readAgain again and return.
        m_reading = false;
        if (const auto layout = layoutEntries(finished->reply())) {
            std::vector<Item> items;
            for (const auto& [id, properties] : *layout) {
                // Order and membership come from the new layout, but a known item keeps its stored
                // properties. With items 1 and 2 held and a layout of 2 and 3, item 1 goes, 2
                // stays as it was and 3 takes the properties just read. A failed read leaves the
                // old list in place.
                const auto known = std::find_if(m_items.begin(), m_items.end(),
                                                [id = id](const Item& item) { return item.id == id; });
                items.push_back({id, known != m_items.end() ? known->properties : properties});
            }
            m_items = std::move(items);
        }
        if (m_readAgain) {
            m_readAgain = false;
            readLayout();
        }
    });
}

bool AccessibleNode::enabled() const
{
    return (states & (quint64(1) << stateEnabled)) != 0;
}

bool AccessibleNode::showing() const
{
    // Both bits are required, because a widget can be marked visible while a hidden ancestor keeps
    // it off the screen.
    return (states & (quint64(1) << stateShowing)) != 0 && (states & (quint64(1) << stateVisible)) != 0;
}

void AccessibleClient::walk(const QString& service, const QString& path, int depth,
                            std::vector<AccessibleNode>& nodes, const QElapsedTimer& started) const
{
    // The clock is shared by the whole recursion, so the limit covers the walk in total and not
    // one branch.
    if (started.elapsed() > walkLimitMs) {
        return;
    }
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

    // A reference carries its own bus name, so the calls go to the child's service, which may
    // differ from the parent's.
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
            // The state set comes as 32-bit words, lowest first: {256, 0} sets bit 8, enabled. The
            // bound of two keeps the shift below 64, the width of the states field.
            for (int i = 0; i < words.size() && i < 2; ++i) {
                node.states |= quint64(words[i]) << (32 * i);
            }
        }
        // A hidden node is left out together with everything below it, which also saves the calls
        // for that subtree. A failed GetState leaves the states at 0 and so has the same effect.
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
        // The parent is stored before its children are walked, which gives the depth-first order
        // that find relies on for its first match. A failed name or role query leaves that field
        // empty but keeps the node.
        nodes.push_back(node);
        walk(childService, childPath, depth + 1, nodes, started);
    }
}

std::vector<AccessibleNode> AccessibleClient::showingNodes() const
{
    std::vector<AccessibleNode> nodes;
    QElapsedTimer started;
    started.start();
    // The root itself is not reported; its children have depth 0.
    walk(m_service, QStringLiteral("/org/a11y/atspi/accessible/root"), 0, nodes, started);
    return nodes;
}

// Walks the tree again on each call, so the result is a snapshot. A walk cut short by its time
// limit can miss a node that exists.
std::optional<AccessibleNode> AccessibleClient::find(const QString& name, const QString& role) const
{
    for (const AccessibleNode& node : showingNodes()) {
        if (node.name == name && (role.isEmpty() || node.role == role)) {
            return node;
        }
    }
    return std::nullopt;
}

bool AccessibleClient::answers(int timeoutMs) const
{
    return ok(callBus(m_service, QStringLiteral("/org/a11y/atspi/accessible/root"),
                      QString::fromLatin1(accessibleInterface), QStringLiteral("GetChildren"), {},
                      timeoutMs));
}

bool AccessibleClient::press(const AccessibleNode& node) const
{
    const QDBusMessage reply = callBus(node.service, node.path, QStringLiteral("org.a11y.atspi.Action"),
                                       QStringLiteral("DoAction"), {0});
    // DoAction reports by a boolean whether the action was carried out, so an answer of false
    // counts as a failed press.
    return ok(reply) && !reply.arguments().isEmpty() && reply.arguments().first().toBool();
}

} // namespace tarnwell::testing
