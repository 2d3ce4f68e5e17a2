/*
 * Turns the caller's successive menu states into dbusmenu items and answers trays that read them
 * over D-Bus. setEntries() compares the new entries with m_items by key, keeps or hands out ids,
 * stores the result and then signals the difference through the adaptor. The adaptor's slots hold
 * no menu of their own: they look into the same m_items through node() and item(). Clicks travel
 * the other way, from Event or EventGroup to deliver(), which turns the id back into the caller's
 * key and emits clicked(). attach() has to succeed before a tray can reach any of this.
 */
#include "app/DBusMenuExporter.h"

#include <QDBusAbstractAdaptor>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <algorithm>

namespace tarnwell::app {

namespace {

const QString typeProperty = QStringLiteral("type");
const QString shortcutProperty = QStringLiteral("shortcut");

// What libdbusmenu-gtk builds into an item's widget once and for all.
bool sameMaking(const QVariantMap& before, const QVariantMap& after)
{
    // value() gives an invalid QVariant for a property that is absent, so absent on both sides
    // counts as the same, while gaining or losing a shortcut counts as a change.
    return before.value(typeProperty) == after.value(typeProperty) &&
           before.value(shortcutProperty) == after.value(shortcutProperty);
}

// An empty list of names means all properties, as the protocol has it. Names the item does not
// have are passed over without an error.
QVariantMap only(const QVariantMap& properties, const QStringList& names)
{
    if (names.isEmpty()) {
        return properties;
    }
    QVariantMap chosen;
    for (const QString& name : names) {
        if (const auto found = properties.constFind(name); found != properties.constEnd()) {
            chosen.insert(name, found.value());
        }
    }
    return chosen;
}

} // namespace

// The interface itself; the exporter holds the menu.
class DBusMenuAdaptor final : public QDBusAbstractAdaptor, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_CLASSINFO("D-Bus Introspection", "<interface name=\"com.canonical.dbusmenu\">"
                                       "<property name=\"Version\" type=\"u\" access=\"read\"/>"
                                       "<property name=\"TextDirection\" type=\"s\" access=\"read\"/>"
                                       "<property name=\"Status\" type=\"s\" access=\"read\"/>"
                                       "<property name=\"IconThemePath\" type=\"as\" access=\"read\"/>"
                                       "<method name=\"GetLayout\">"
                                       "<arg type=\"i\" name=\"parentId\" direction=\"in\"/>"
                                       "<arg type=\"i\" name=\"recursionDepth\" direction=\"in\"/>"
                                       "<arg type=\"as\" name=\"propertyNames\" direction=\"in\"/>"
                                       "<arg type=\"u\" name=\"revision\" direction=\"out\"/>"
                                       "<arg type=\"(ia{sv}av)\" name=\"layout\" direction=\"out\"/>"
                                       "</method>"
                                       "<method name=\"GetGroupProperties\">"
                                       "<arg type=\"ai\" name=\"ids\" direction=\"in\"/>"
                                       "<arg type=\"as\" name=\"propertyNames\" direction=\"in\"/>"
                                       "<arg type=\"a(ia{sv})\" name=\"properties\" direction=\"out\"/>"
                                       "</method>"
                                       "<method name=\"GetProperty\">"
                                       "<arg type=\"i\" name=\"id\" direction=\"in\"/>"
                                       "<arg type=\"s\" name=\"name\" direction=\"in\"/>"
                                       "<arg type=\"v\" name=\"value\" direction=\"out\"/>"
                                       "</method>"
                                       "<method name=\"Event\">"
                                       "<arg type=\"i\" name=\"id\" direction=\"in\"/>"
                                       "<arg type=\"s\" name=\"eventId\" direction=\"in\"/>"
                                       "<arg type=\"v\" name=\"data\" direction=\"in\"/>"
                                       "<arg type=\"u\" name=\"timestamp\" direction=\"in\"/>"
                                       "</method>"
                                       "<method name=\"EventGroup\">"
                                       "<arg type=\"a(isvu)\" name=\"events\" direction=\"in\"/>"
                                       "<arg type=\"ai\" name=\"idErrors\" direction=\"out\"/>"
                                       "</method>"
                                       "<method name=\"AboutToShow\">"
                                       "<arg type=\"i\" name=\"id\" direction=\"in\"/>"
                                       "<arg type=\"b\" name=\"needUpdate\" direction=\"out\"/>"
                                       "</method>"
                                       "<method name=\"AboutToShowGroup\">"
                                       "<arg type=\"ai\" name=\"ids\" direction=\"in\"/>"
                                       "<arg type=\"ai\" name=\"updatesNeeded\" direction=\"out\"/>"
                                       "<arg type=\"ai\" name=\"idErrors\" direction=\"out\"/>"
                                       "</method>"
                                       "<signal name=\"ItemsPropertiesUpdated\">"
                                       "<arg type=\"a(ia{sv})\" name=\"updatedProps\" direction=\"out\"/>"
                                       "<arg type=\"a(ias)\" name=\"removedProps\" direction=\"out\"/>"
                                       "</signal>"
                                       "<signal name=\"LayoutUpdated\">"
                                       "<arg type=\"u\" name=\"revision\" direction=\"out\"/>"
                                       "<arg type=\"i\" name=\"parent\" direction=\"out\"/>"
                                       "</signal>"
                                       "<signal name=\"ItemActivationRequested\">"
                                       "<arg type=\"i\" name=\"id\" direction=\"out\"/>"
                                       "<arg type=\"u\" name=\"timestamp\" direction=\"out\"/>"
                                       "</signal>"
                                       "</interface>")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    // QtDBus looks for adaptors among the children of the registered object, so the exporter has
    // to be the parent; as such it also deletes the adaptor.
    explicit DBusMenuAdaptor(DBusMenuExporter* menu) : QDBusAbstractAdaptor(menu), m_menu(menu) {}

    [[nodiscard]] uint version() const { return 3; }
    [[nodiscard]] QString textDirection() const { return QStringLiteral("ltr"); }
    [[nodiscard]] QString status() const { return QStringLiteral("normal"); }
    [[nodiscard]] QStringList iconThemePath() const { return {}; }

    // The D-Bus interface names these methods and signals; QtDBus exports them under their C++ names.
    // NOLINTBEGIN(readability-identifier-naming)
public slots:
    // QtDBus sends the return value as the first out argument and the non-const reference as the
    // second, which gives the revision and layout in the order the introspection text announces.
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   tarnwell::app::DBusMenuLayoutNode& layout)
    {
        if (auto found = m_menu->node(parentId, recursionDepth, propertyNames)) {
            layout = std::move(*found);
        } else {
            unknownId(parentId);
        }
        // For a known id this tells the tray which state the layout belongs to; after an error
        // reply it is not sent.
        return m_menu->m_revision;
    }

    tarnwell::app::DBusMenuItemPropertiesList GetGroupProperties(const QList<int>& ids,
                                                                 const QStringList& propertyNames)
    {
        DBusMenuItemPropertiesList answer;
        // No ids means all entries. The root is not among them; it is answered only when asked for
        // as id 0.
        if (ids.isEmpty()) {
            for (const DBusMenuExporter::Item& item : m_menu->m_items) {
                answer.append({item.id, only(item.properties, propertyNames)});
            }
            return answer;
        }
        // Ids a tray asks about that are gone (replaced a moment ago) are left out, as the
        // protocol allows.
        for (const int id : ids) {
            if (const auto found = m_menu->node(id, 0, propertyNames)) {
                answer.append({id, found->properties});
            }
        }
        return answer;
    }

    QDBusVariant GetProperty(int id, const QString& name)
    {
        // Naming the one property makes node() copy just that one. An item that lacks it still
        // yields a node, with an empty map, hence the second test below.
        const auto found = m_menu->node(id, 0, {name});
        if (!found || !found->properties.contains(name)) {
            unknownId(id);
            return {};
        }
        return QDBusVariant(found->properties.value(name));
    }

    // An id that is gone is dropped in deliver() without an error, unlike in EventGroup, which
    // reports it.
    void Event(int id, const QString& eventId, const QDBusVariant& /*data*/, uint /*timestamp*/)
    {
        m_menu->deliver(id, eventId);
    }

    QList<int> EventGroup(const tarnwell::app::DBusMenuEventList& events)
    {
        QList<int> unknown;
        for (const DBusMenuEvent& event : events) {
            // Looked up afresh for each event: a click delivered earlier in this loop may have led
            // the application to call setEntries() and replace items, and their old ids then count
            // as unknown.
            if (m_menu->item(event.id) == nullptr) {
                unknown.append(event.id);
            } else {
                m_menu->deliver(event.id, event.name);
            }
        }
        return unknown;
    }

    // The menu is always up to date: nothing needs fetching before it opens.
    bool AboutToShow(int /*id*/) { return false; }

    // The returned list is updatesNeeded, empty because nothing has to be fetched; idErrors is the
    // second out argument and collects the ids not found.
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors)
    {
        for (const int id : ids) {
            // The root is not stored in m_items, so item(0) finds nothing; without the exception a
            // tray about to open the top menu would get its id back as an error.
            if (id != 0 && m_menu->item(id) == nullptr) {
                idErrors.append(id);
            }
        }
        return {};
    }

signals:
    void ItemsPropertiesUpdated(const tarnwell::app::DBusMenuItemPropertiesList& updatedProps,
                                const tarnwell::app::DBusMenuItemRemovalsList& removedProps);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

    // NOLINTEND(readability-identifier-naming)

private:
    // Outside a D-Bus call there is no message to answer, so a direct C++ caller just gets the
    // slot's return value.
    void unknownId(int id)
    {
        if (calledFromDBus()) {
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("No menu item with id %1").arg(id));
        }
    }

    DBusMenuExporter* m_menu;
};

DBusMenuExporter::DBusMenuExporter(QObject* parent) : QObject(parent)
{
    // The adaptor's slots and signals carry structures of our own, which QtDBus can marshal only
    // once their types are registered, so this comes before anything is exported.
    registerTrayBusTypes();
    m_adaptor = new DBusMenuAdaptor(this);
}

DBusMenuExporter::~DBusMenuExporter()
{
    // The path is set only by a successful attach(), so an exporter that served no menu leaves the
    // connection alone.
    if (!m_path.isEmpty()) {
        m_connection.unregisterObject(m_path);
    }
}

bool DBusMenuExporter::attach(const QDBusConnection& connection, const QString& path)
{
    m_connection = connection;
    // ExportAdaptors puts just the adaptor's interface on the bus; the exporter's own signals,
    // such as clicked(), stay inside the process.
    if (!m_connection.registerObject(path, this, QDBusConnection::ExportAdaptors)) {
        qWarning("Tarnwell: cannot serve the tray menu at %s: %s", qPrintable(path),
                 qPrintable(m_connection.lastError().message()));
        return false;
    }
    m_path = path;
    return true;
}

// A fresh exporter given keys 10, 20, 30 hands out ids 1, 2, 3 and goes to revision 2. Given 10,
// 30 next, with a new label on 30, it keeps ids 1 and 3, sends the label for id 3 and then goes to
// revision 3. A key used twice would give two items the same id.
void DBusMenuExporter::setEntries(const std::vector<Entry>& entries)
{
    std::vector<Item> next;
    next.reserve(entries.size());
    DBusMenuItemPropertiesList updated;
    DBusMenuItemRemovalsList removed;
    // A removal shows here, as the loop visits only the new entries. When the sizes match, a key
    // that went away means another is new, and the loop catches that.
    bool layoutChanged = entries.size() != m_items.size();
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const Entry& entry = entries[index];
        // Points into m_items, so the old list has to stay untouched until the loop is done.
        const auto before = std::find_if(m_items.begin(), m_items.end(),
                                         [&](const Item& item) { return item.key == entry.key; });
        // A changed type or shortcut is handled like a new key and takes the next id. Old ids are
        // not handed out again, so a late click on the replaced item cannot reach another entry.
        if (before == m_items.end() || !sameMaking(before->properties, entry.properties)) {
            // A new item: trays take all of its properties from the layout they fetch.
            next.push_back({m_nextId++, entry.key, entry.properties});
            layoutChanged = true;
            continue;
        }
        // Catches entries that only changed places. The size test comes first because the new list
        // can be longer than the old one.
        if (index >= m_items.size() || m_items[index].key != entry.key) {
            layoutChanged = true;
        }
        QVariantMap changed;
        for (auto property = entry.properties.constBegin(); property != entry.properties.constEnd();
             ++property) {
            const auto old = before->properties.constFind(property.key());
            if (old == before->properties.constEnd() || old.value() != property.value()) {
                changed.insert(property.key(), property.value());
            }
        }
        // Properties that vanished need a list of their own, since a map of new values cannot say
        // that one is gone.
        QStringList gone;
        for (auto property = before->properties.constBegin(); property != before->properties.constEnd();
             ++property) {
            if (!entry.properties.contains(property.key())) {
                gone.append(property.key());
            }
        }
        if (!changed.isEmpty()) {
            updated.append({before->id, changed});
        }
        if (!gone.isEmpty()) {
            removed.append({before->id, gone});
        }
        next.push_back({before->id, entry.key, entry.properties});
    }
    // Stored before the signals go out, so that whoever reacts to them by reading the menu finds
    // the new items.
    m_items = std::move(next);
    if (!updated.isEmpty() || !removed.isEmpty()) {
        emit m_adaptor->ItemsPropertiesUpdated(updated, removed);
    }
    if (layoutChanged) {
        // The revision counts layouts; property changes alone leave it as it is. It is raised
        // before the signal so that GetLayout does not answer with an older number than the one
        // announced. Parent 0 asks trays to fetch the whole menu again.
        ++m_revision;
        emit m_adaptor->LayoutUpdated(m_revision, 0);
    }
}

// node() has an answer for id 0 in every state, even with no entries, so the fallback only serves
// to unwrap the optional.
DBusMenuLayoutNode DBusMenuExporter::layout() const
{
    return node(0, -1, {}).value_or(DBusMenuLayoutNode{});
}

// Ask again after each setEntries() instead of keeping the id: it changes when the entry's type or
// shortcut does.
std::optional<int> DBusMenuExporter::idOf(int key) const
{
    for (const Item& item : m_items) {
        if (item.key == key) {
            return item.id;
        }
    }
    return std::nullopt;
}

// The pointer leads into m_items and is good only until the next setEntries(). Ids start at 1, so
// 0 finds nothing.
const DBusMenuExporter::Item* DBusMenuExporter::item(int id) const
{
    for (const Item& item : m_items) {
        if (item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

std::optional<DBusMenuLayoutNode> DBusMenuExporter::node(int id, int depth, const QStringList& names) const
{
    if (id == 0) {
        DBusMenuLayoutNode root;
        // This property tells trays that the root has children to show; it passes through the same
        // name filter as an item's properties.
        root.properties = only({{QStringLiteral("children-display"), QStringLiteral("submenu")}}, names);
        // The menu is one level deep, so depths 1 and -1 give the same result: all items, each
        // without children. Only depth 0 leaves them out.
        if (depth != 0) {
            for (const Item& item : m_items) {
                root.children.push_back({item.id, only(item.properties, names), {}});
            }
        }
        return root;
    }
    if (const Item* found = item(id)) {
        return DBusMenuLayoutNode{found->id, only(found->properties, names), {}};
    }
    return std::nullopt;
}

void DBusMenuExporter::deliver(int id, const QString& name)
{
    // Only clicks do anything; "opened", "closed" and "hovered" need nothing. A click on an item
    // replaced a moment ago is dropped: the tray is about to show its successor.
    if (name != QLatin1String("clicked")) {
        return;
    }
    if (const Item* found = item(id)) {
        // A slot may call setEntries() during this emit and replace m_items, so `found` must not
        // be used afterwards. The key is passed by value and stays good.
        emit clicked(found->key);
    }
}

} // namespace tarnwell::app

#include "DBusMenuExporter.moc"
