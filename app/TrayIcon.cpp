#include "app/TrayIcon.h"

#include "app/StatusIcon.h"
#include "ui/theme/Symbols.h"

#include <QBuffer>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace tarnwell::app {

using uimodel::MenuRow;
using uimodel::MenuSlot;

namespace {

// Menu icons are drawn at this many pixels, as trays show them beside a row.
constexpr int menuIconSide = 16;

} // namespace

TrayIcon::TrayIcon(QMenu& menu, const QDBusConnection& connection, QObject* parent)
    : QObject(parent), m_menu(menu), m_item(new StatusNotifierItem(connection, this))
{
    connect(m_item, &StatusNotifierItem::hostChanged, this, &TrayIcon::hostChanged);
    connect(m_item, &StatusNotifierItem::activated, this, &TrayIcon::activated);
    connect(m_item, &StatusNotifierItem::contextMenuRequested, this,
            [this](const QPoint& position) { m_menu.popup(position); });
    connect(&m_item->menu(), &DBusMenuExporter::clicked, this, [this](int key) {
        const std::optional<MenuRow>& row = m_rows.at(static_cast<std::size_t>(key));
        if (row && row->enabled && row->command != uimodel::MenuCommand::none) {
            emit chosen(row->command);
        }
    });
    hostChanged();
}

TrayIcon::~TrayIcon()
{
    delete m_x11Icon;
}

QString TrayIcon::keyName(const std::string& key)
{
    // GTK trays read the key with gdk_keyval_from_name, which knows "," only as "comma" (the one
    // punctuation key the menu has).
    if (key == ",") {
        return QStringLiteral("comma");
    }
    return QString::fromStdString(key).toUpper();
}

QVariantMap TrayIcon::menuProperties(const MenuRow& row, const QByteArray& iconPng)
{
    if (row.separator) {
        return {{QStringLiteral("type"), QStringLiteral("separator")}, {QStringLiteral("visible"), true}};
    }
    const QString title = QString::fromStdString(row.title);
    QVariantMap properties{
        {QStringLiteral("label"), QString(title).replace(QLatin1Char('_'), QStringLiteral("__"))},
        {QStringLiteral("accessible-desc"), title},
        {QStringLiteral("enabled"), row.enabled},
        {QStringLiteral("visible"), true},
    };
    if (!iconPng.isEmpty()) {
        properties.insert(QStringLiteral("icon-data"), iconPng);
    }
    if (!row.key.empty()) {
        properties.insert(QStringLiteral("shortcut"), QVariant::fromValue(DBusMenuShortcut{
                                                          {QStringLiteral("Control"), keyName(row.key)}}));
    }
    return properties;
}

QByteArray TrayIcon::iconPng(const MenuRow& row)
{
    const bool header = row.slot == MenuSlot::header;
    if (row.separator || (row.symbol.empty() && !header)) {
        return {};
    }
    const auto key = std::make_tuple(row.symbol, row.tint, ui::Appearance::instance().mode());
    if (const auto found = m_iconPngs.find(key); found != m_iconPngs.end()) {
        return found->second;
    }
    const QIcon icon = header ? applicationIcon() : ui::Symbols::icon(row.symbol, tintColor(row.tint));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    icon.pixmap(QSize(menuIconSide, menuIconSide), 1.0).save(&buffer, "PNG");
    m_iconPngs.emplace(key, png);
    return png;
}

void TrayIcon::setRows(const std::vector<MenuRow>& rows)
{
    m_rows = {};
    for (const MenuRow& row : rows) {
        m_rows.at(static_cast<std::size_t>(row.slot)) = row;
    }
    std::vector<DBusMenuExporter::Entry> entries;
    entries.reserve(m_rows.size());
    for (std::size_t index = 0; index < m_rows.size(); ++index) {
        QVariantMap& properties = m_properties.at(index);
        if (m_rows[index]) {
            properties = menuProperties(*m_rows[index], iconPng(*m_rows[index]));
        } else {
            // A row that does not show keeps the rest of what it had: hiding it and showing it
            // again with the same key hint never makes the tray build it anew.
            properties.insert(QStringLiteral("visible"), false);
        }
        entries.push_back({static_cast<int>(index), properties});
    }
    m_item->menu().setEntries(entries);
}

void TrayIcon::setStatus(core::QuorinStatus status, const QString& toolTip)
{
    m_toolTip = toolTip;
    m_item->setToolTip(toolTip);
    if (m_x11Icon != nullptr) {
        m_x11Icon->setToolTip(toolTip);
    }
    if (m_status == status) {
        return;
    }
    const bool first = !m_status;
    m_status = status;
    const QIcon icon = statusIcon(status);
    m_item->setIcon(icon);
    if (m_x11Icon != nullptr) {
        m_x11Icon->setIcon(icon);
        if (first) {
            m_x11Icon->show(); // waited for its first icon
        }
    }
}

std::optional<bool> TrayIcon::available() const
{
    switch (m_item->host()) {
    case StatusNotifierItem::Host::present:
        return true;
    case StatusNotifierItem::Host::unknown:
        return std::nullopt;
    case StatusNotifierItem::Host::absent:
        break;
    }
    // A watcher that shows no host, or does not answer: no tray, and Qt's tray icon is not asked,
    // as it would wait on that watcher.
    if (m_item->watcherOnBus()) {
        return false;
    }
    return m_x11Tray;
}

bool TrayIcon::isVisible() const
{
    if (m_item->host() == StatusNotifierItem::Host::present) {
        return true;
    }
    return m_x11Icon != nullptr && m_x11Icon->isVisible();
}

void TrayIcon::check()
{
    m_item->check();
    if (m_item->host() != StatusNotifierItem::Host::absent || m_item->watcherOnBus()) {
        return;
    }
    // No StatusNotifierItem host on the bus: an X11 tray may come and go.
    const bool x11Tray = QSystemTrayIcon::isSystemTrayAvailable();
    if (x11Tray != m_x11Tray) {
        m_x11Tray = x11Tray;
        emit availabilityChanged();
    }
}

void TrayIcon::hostChanged()
{
    const bool noWatcher = m_item->host() == StatusNotifierItem::Host::absent && !m_item->watcherOnBus();
    useX11Tray(noWatcher);
    if (noWatcher) {
        m_x11Tray = QSystemTrayIcon::isSystemTrayAvailable();
    }
    emit availabilityChanged();
}

void TrayIcon::useX11Tray(bool use)
{
    if (!use) {
        if (m_x11Icon != nullptr) {
            m_x11Icon->hide();
        }
        return;
    }
    if (m_x11Icon == nullptr) {
        m_x11Icon = new QSystemTrayIcon();
        m_x11Icon->setContextMenu(&m_menu);
        if (m_status) {
            m_x11Icon->setIcon(statusIcon(*m_status));
        }
        m_x11Icon->setToolTip(m_toolTip);
        connect(m_x11Icon, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                        emit activated();
                    }
                });
    }
    // Shown whether or not a tray is there now: where one appears later, the icon appears in it.
    // Not before it has an icon to show.
    if (m_status) {
        m_x11Icon->show();
    }
}

} // namespace tarnwell::app
