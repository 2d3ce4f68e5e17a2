#pragma once
// A menu served over com.canonical.dbusmenu, the way desktop trays read an item's menu: a flat
// list of entries under the root (id 0), each with its dbusmenu properties ("label", "enabled",
// "visible", "type", "icon-data", "shortcut"...). Each new state of the entries goes out as the
// change trays apply: ItemsPropertiesUpdated with the properties that changed and those that went
// away. Trays built on libdbusmenu-gtk (Xfce, MATE, Budgie...) make an item's widget once and
// never change its kind or its key hint afterwards, so an entry whose "type" or "shortcut"
// changes becomes a new item with an id of its own, announced by LayoutUpdated, which every tray
// builds afresh. Main thread only.

#include "app/TrayBusTypes.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <vector>

namespace tarnwell::app {

class DBusMenuAdaptor;

class DBusMenuExporter final : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* interfaceName = "com.canonical.dbusmenu";

    // One entry of the menu: a key of the caller's choosing, the same from state to state.
    struct Entry
    {
        int key = 0;
        QVariantMap properties;
    };

    explicit DBusMenuExporter(QObject* parent = nullptr);
    ~DBusMenuExporter() override;
    DBusMenuExporter(const DBusMenuExporter&) = delete;
    DBusMenuExporter& operator=(const DBusMenuExporter&) = delete;

    // Serves the menu at `path`; false (and logged) when the path cannot be registered.
    bool attach(const QDBusConnection& connection, const QString& path);

    // The entries in menu order, each key once; sends trays what changed.
    void setEntries(const std::vector<Entry>& entries);

    // The menu as GetLayout(0, -1, []) gives it.
    [[nodiscard]] DBusMenuLayoutNode layout() const;
    // The item id an entry has now; none for an unknown key.
    [[nodiscard]] std::optional<int> idOf(int key) const;

signals:
    // A tray reported a click on the entry.
    void clicked(int key);

private:
    friend class DBusMenuAdaptor;

    struct Item
    {
        int id = 0;
        int key = 0;
        QVariantMap properties;
    };

    [[nodiscard]] const Item* item(int id) const;
    // The node of an item (or of the root, id 0) with the properties named (all when none are),
    // and its children down to `depth` levels (-1: all).
    [[nodiscard]] std::optional<DBusMenuLayoutNode> node(int id, int depth, const QStringList& names) const;
    void deliver(int id, const QString& name);

    std::vector<Item> m_items;
    int m_nextId = 1;
    uint m_revision = 1;
    DBusMenuAdaptor* m_adaptor = nullptr;
    QDBusConnection m_connection{QString()};
    QString m_path;
};

} // namespace tarnwell::app
