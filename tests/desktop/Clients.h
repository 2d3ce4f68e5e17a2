#pragma once
// What a test reads and presses in the running application over the bus: the tray item's
// properties and its exported menu (com.canonical.dbusmenu), as a tray host reads them, and the
// accessibility tree (AT-SPI), as a screen reader reads it. Every call is a plain method call
// (never introspection) that keeps the test's own stand-in services answering while it waits.

#include <QDBusMessage>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>
#include <vector>

namespace tarnwell::testing {

// A method call on the session bus; an error reply when it failed or timed out.
QDBusMessage callBus(const QString& service, const QString& path, const QString& interface,
                     const QString& method, const QVariantList& arguments = {}, int timeoutMs = 5000);
// Subscribes `receiver`'s `slot` (which takes the QDBusMessage) to a signal on the session bus.
bool subscribe(const QString& service, const QString& path, const QString& interface, const QString& signal,
               QObject* receiver, const char* slot);

// The tray item (org.kde.StatusNotifierItem) as a tray host sees it.
class TrayItemClient
{
public:
    TrayItemClient(QString service, QString path) : m_service(std::move(service)), m_path(std::move(path)) {}

    // The object path of the item's menu; absent when it cannot be read.
    [[nodiscard]] std::optional<QString> menuPath() const;
    // The tooltip's title.
    [[nodiscard]] std::optional<QString> tooltipTitle() const;
    // The largest of the item's icon pictures.
    [[nodiscard]] QImage icon() const;

    [[nodiscard]] const QString& service() const { return m_service; }

private:
    [[nodiscard]] std::optional<QVariant> property(const char* name) const;

    QString m_service;
    QString m_path;
};

// One entry of an exported menu, with dbusmenu's defaults filled in.
struct MenuEntry
{
    int id = 0;
    QString label;
    bool enabled = true;
    bool visible = true;
    bool separator = false;
    bool hasIcon = false;
    // Each key of the shortcut as dbusmenu lists it: {"Control", "P"}.
    QStringList shortcut;
    // What a screen reader calls it ("accessible-desc"); empty when not given.
    QString accessibleName;
};

// An entry of a menu from its dbusmenu properties (a "shortcut" already read into a list).
MenuEntry menuEntry(int id, const QVariantMap& properties);

class DBusMenuClient
{
public:
    DBusMenuClient(QString service, QString path) : m_service(std::move(service)), m_path(std::move(path)) {}

    // The menu's top-level entries in order; absent when the call failed.
    [[nodiscard]] std::optional<std::vector<MenuEntry>> entries() const;
    // The entries that show (visible), in order.
    [[nodiscard]] std::vector<MenuEntry> visibleEntries() const;
    // Clicks the entry, as a tray host does when the user chooses it.
    bool click(int id) const;
    // Clicks the visible entry with this label; false when there is none.
    bool click(const QString& label) const;

private:
    QString m_service;
    QString m_path;
};

// A tray's copy of an exported menu, kept as the trays keep it: the layout is read once;
// ItemsPropertiesUpdated changes the properties of the items it names and removes the properties
// it lists as removed; LayoutUpdated has the layout read again, taking the properties of new items
// only. In trays built on libdbusmenu-gtk (Xfce, MATE, Budgie) an item's kind ("type") and key
// hint ("shortcut") are made with it, and a later change of either never shows; trays built on
// Qt (KDE Plasma, LXQt) apply every change.
class DBusMenuMirror final : public QObject
{
    Q_OBJECT

public:
    enum class Kind
    {
        gtk,
        qt,
    };

    DBusMenuMirror(Kind kind, QString service, QString path);

    // Whether it follows the menu's signals.
    [[nodiscard]] bool following() const { return m_following; }
    // The entries that show, in order, as the tray has them now.
    [[nodiscard]] std::vector<MenuEntry> visibleEntries() const;
    // Clicks the visible entry with this label by the id the tray knows it by; false when none.
    bool click(const QString& label) const;

private slots:
    void propertiesUpdated(const QDBusMessage& message);
    void layoutUpdated(const QDBusMessage& message);

private:
    struct Item
    {
        int id = 0;
        QVariantMap properties;
    };

    void readLayout();

    Kind m_kind;
    QString m_service;
    QString m_path;
    std::vector<Item> m_items;
    bool m_following = false;
    bool m_reading = false;
    bool m_readAgain = false;
};

// One node of an application's accessibility tree.
struct AccessibleNode
{
    QString service;
    QString path;
    QString name;
    QString role;
    quint64 states = 0;
    int depth = 0;

    [[nodiscard]] bool enabled() const;
    [[nodiscard]] bool showing() const;
};

class AccessibleClient
{
public:
    // `service`: the bus name the application announced its tree from.
    explicit AccessibleClient(QString service) : m_service(std::move(service)) {}

    // Every node that shows on screen, depth first from the application's root.
    [[nodiscard]] std::vector<AccessibleNode> showingNodes() const;
    // The first showing node with this name (and role, when given).
    [[nodiscard]] std::optional<AccessibleNode> find(const QString& name, const QString& role = {}) const;
    // Presses a button (its first action).
    bool press(const AccessibleNode& node) const;
    // Whether the application answers a question about its tree within `timeoutMs`.
    [[nodiscard]] bool answers(int timeoutMs) const;

private:
    // Gives up (with what it has) once `started` is older than walkLimitMs: an application that
    // answers each question only at the call's time limit would keep a walk going for minutes.
    void walk(const QString& service, const QString& path, int depth, std::vector<AccessibleNode>& nodes,
              const QElapsedTimer& started) const;

    static constexpr int walkLimitMs = 15'000;

    QString m_service;
};

} // namespace tarnwell::testing
