/*
 * Publishes the tray icon on D-Bus and works out whether a tray host shows it. The adaptor answers
 * the host's property reads from the item's pixmaps and tooltip, and turns its calls into the
 * item's signals. On the other side, ownerChanged learns which watcher is on the bus, ask sends it
 * one round of asynchronous calls, and finish gathers the answers into a Host value that setHost
 * announces. At most one round counts at a time, and a generation number separates the answers of
 * the present watcher from those of earlier ones.
 */
#include "app/StatusNotifierItem.h"

#include <QDBusAbstractAdaptor>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QImage>
#include <QPixmap>
#include <QtEndian>

namespace tarnwell::app {

namespace {

const QString dbusService = QStringLiteral("org.freedesktop.DBus");
const QString dbusPath = QStringLiteral("/org/freedesktop/DBus");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

StatusNotifierPixmap pixmapOf(const QIcon& icon, int side)
{
    // At this many pixels whatever the screen's scale: the tray scales it to its panel.
    const QImage image = icon.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    // Width and height come from the image, not from side, because QIcon may return a picture
    // smaller than asked for, and the byte count must match the stated size.
    StatusNotifierPixmap pixmap{image.width(), image.height(), {}};
    pixmap.argb.resize(static_cast<qsizetype>(image.width()) * image.height() * 4);
    auto* out = reinterpret_cast<uchar*>(pixmap.argb.data());
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The bus format wants the bytes in the order A, R, G, B on every machine, while a
            // QImage pixel is a native-endian number: 0x80FF4000 goes out as 80 FF 40 00.
            qToBigEndian(line[x], out);
            out += 4;
        }
    }
    return pixmap;
}

} // namespace

// The interface a tray host reads; the item holds what it shows.
class StatusNotifierItemAdaptor final : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_CLASSINFO("D-Bus Introspection",
                "<interface name=\"org.kde.StatusNotifierItem\">"
                "<property name=\"Category\" type=\"s\" access=\"read\"/>"
                "<property name=\"Id\" type=\"s\" access=\"read\"/>"
                "<property name=\"Title\" type=\"s\" access=\"read\"/>"
                "<property name=\"Status\" type=\"s\" access=\"read\"/>"
                "<property name=\"WindowId\" type=\"i\" access=\"read\"/>"
                "<property name=\"IconThemePath\" type=\"s\" access=\"read\"/>"
                "<property name=\"IconName\" type=\"s\" access=\"read\"/>"
                "<property name=\"IconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
                "<property name=\"OverlayIconName\" type=\"s\" access=\"read\"/>"
                "<property name=\"OverlayIconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
                "<property name=\"AttentionIconName\" type=\"s\" access=\"read\"/>"
                "<property name=\"AttentionIconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
                "<property name=\"AttentionMovieName\" type=\"s\" access=\"read\"/>"
                "<property name=\"ToolTip\" type=\"(sa(iiay)ss)\" access=\"read\"/>"
                "<property name=\"ItemIsMenu\" type=\"b\" access=\"read\"/>"
                "<property name=\"Menu\" type=\"o\" access=\"read\"/>"
                "<method name=\"ContextMenu\">"
                "<arg name=\"x\" type=\"i\" direction=\"in\"/><arg name=\"y\" type=\"i\" direction=\"in\"/>"
                "</method>"
                "<method name=\"Activate\">"
                "<arg name=\"x\" type=\"i\" direction=\"in\"/><arg name=\"y\" type=\"i\" direction=\"in\"/>"
                "</method>"
                "<method name=\"SecondaryActivate\">"
                "<arg name=\"x\" type=\"i\" direction=\"in\"/><arg name=\"y\" type=\"i\" direction=\"in\"/>"
                "</method>"
                "<method name=\"Scroll\">"
                "<arg name=\"delta\" type=\"i\" direction=\"in\"/>"
                "<arg name=\"orientation\" type=\"s\" direction=\"in\"/>"
                "</method>"
                "<signal name=\"NewTitle\"/>"
                "<signal name=\"NewIcon\"/>"
                "<signal name=\"NewAttentionIcon\"/>"
                "<signal name=\"NewOverlayIcon\"/>"
                "<signal name=\"NewToolTip\"/>"
                "<signal name=\"NewStatus\"><arg name=\"status\" type=\"s\"/></signal>"
                "</interface>")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ none)
    Q_PROPERTY(QString IconName READ none)
    Q_PROPERTY(tarnwell::app::StatusNotifierPixmapList IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ none)
    Q_PROPERTY(tarnwell::app::StatusNotifierPixmapList OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ none)
    Q_PROPERTY(tarnwell::app::StatusNotifierPixmapList AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ none)
    Q_PROPERTY(tarnwell::app::StatusNotifierToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)

public:
    // The item is the adaptor's parent, which lets ExportAdaptors find it and has it deleted with
    // the item, so m_item stays valid for as long as the adaptor can be called by the bus.
    explicit StatusNotifierItemAdaptor(StatusNotifierItem* item) : QDBusAbstractAdaptor(item), m_item(item) {}

    [[nodiscard]] QString category() const { return QStringLiteral("ApplicationStatus"); }
    [[nodiscard]] QString id() const { return QStringLiteral("tarnwell"); }
    [[nodiscard]] QString title() const { return QStringLiteral("Tarnwell"); }
    [[nodiscard]] QString status() const { return QStringLiteral("Active"); }
    [[nodiscard]] int windowId() const { return 0; }
    // Shared by the icon name properties, the theme path and the movie name. With no name to look
    // up, a host falls back to the pixmaps.
    [[nodiscard]] QString none() const { return {}; }
    [[nodiscard]] StatusNotifierPixmapList iconPixmap() const { return m_item->pixmaps(); }
    [[nodiscard]] StatusNotifierPixmapList noPixmaps() const { return {}; }
    // The fields are icon name, icon pixmaps, title and description; the text travels as the
    // title.
    [[nodiscard]] StatusNotifierToolTip toolTip() const { return {{}, {}, m_item->toolTip(), {}}; }
    // A click shows the dashboard; the menu opens from the tray's own menu gesture.
    [[nodiscard]] bool itemIsMenu() const { return false; }
    [[nodiscard]] QDBusObjectPath menu() const
    {
        return QDBusObjectPath(QString::fromLatin1(StatusNotifierItem::menuPath));
    }

    // The D-Bus interface names these methods and signals; QtDBus exports them under their C++ names.
    // NOLINTBEGIN(readability-identifier-naming)
public slots:
    void ContextMenu(int x, int y) { emit m_item->contextMenuRequested(QPoint(x, y)); }
    void Activate(int /*x*/, int /*y*/) { emit m_item->activated(); }
    // This and Scroll do nothing but must exist, since the introspection data promises them and a
    // host calling a missing method would get an error back.
    void SecondaryActivate(int /*x*/, int /*y*/) {}
    void Scroll(int /*delta*/, const QString& /*orientation*/) {}

signals:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

    // NOLINTEND(readability-identifier-naming)

private:
    StatusNotifierItem* m_item;
};

// One set of questions to the watcher: did it take the item, and is a host there.
struct StatusNotifierItem::Round
{
    int generation = 0;
    int waiting = 0;
    // Starts from the item's m_registered, because a round for an item already taken sends no
    // registration that could set it.
    bool registered = false;
    bool hostRegistered = false;
    QString failure;
};

StatusNotifierItem::StatusNotifierItem(const QDBusConnection& connection, QObject* parent)
    : QObject(parent), m_connection(connection)
{
    registerTrayBusTypes();
    m_adaptor = new StatusNotifierItemAdaptor(this);
    m_menu = new DBusMenuExporter(this);
    // Without a bus the owner stays unknown, so check and ask return at once from here on. The
    // host is set directly, without hostChanged, as nothing can be connected to the item yet.
    if (!m_connection.isConnected()) {
        m_host = Host::absent;
        return;
    }
    if (!m_connection.registerObject(QString::fromLatin1(itemPath), this, QDBusConnection::ExportAdaptors)) {
        qWarning("Tarnwell: cannot serve the tray icon at %s: %s", itemPath,
                 qPrintable(m_connection.lastError().message()));
    } else {
        m_served = true;
    }
    m_menu->attach(m_connection, QString::fromLatin1(menuPath));

    const QString service = QString::fromLatin1(watcherService);
    m_serviceWatcher =
        new QDBusServiceWatcher(service, m_connection, QDBusServiceWatcher::WatchForOwnerChange, this);
    // Followed before the owner is asked for below, so a change between the two steps is not lost.
    // If both report the same owner, ownerChanged drops the second report.
    connect(m_serviceWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString& /*name*/, const QString& /*oldOwner*/, const QString& newOwner) {
                ownerChanged(newOwner);
            });
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
        if (!m_connection.connect(service, QString::fromLatin1(watcherPath), service,
                                  QString::fromLatin1(signal), this, SLOT(watcherChanged()))) {
            // check() on every refresh asks again while no host shows the item, so a host that
            // comes later is still found, a refresh later.
            qWarning("Tarnwell: cannot follow the tray's %s: %s", signal,
                     qPrintable(m_connection.lastError().message()));
        }
    }

    // The watcher's owner now; from then on the service watcher reports every change.
    QDBusMessage owner =
        QDBusMessage::createMethodCall(dbusService, dbusPath, dbusService, QStringLiteral("GetNameOwner"));
    owner << service;
    auto* call = new QDBusPendingCallWatcher(m_connection.asyncCall(owner, answerLimitMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QString> reply = *finished;
        // The bus answers with an error when nobody owns the name; that, like a timeout, is passed
        // on as an empty owner, meaning no watcher.
        ownerChanged(reply.isError() ? QString() : reply.value());
    });
}

StatusNotifierItem::~StatusNotifierItem()
{
    if (m_served) {
        m_connection.unregisterObject(QString::fromLatin1(itemPath));
    }
}

void StatusNotifierItem::setIcon(const QIcon& icon)
{
    m_pixmaps.clear();
    for (const int side : iconSizes) {
        m_pixmaps.append(pixmapOf(icon, side));
    }
    emit m_adaptor->NewIcon();
}

void StatusNotifierItem::setToolTip(const QString& text)
{
    if (text == m_toolTip) {
        return;
    }
    m_toolTip = text;
    emit m_adaptor->NewToolTip();
}

void StatusNotifierItem::check()
{
    // The m_asking test matters although ask has its own: calling ask during a round would set
    // m_askAgain, and a slow watcher would then get a further round for each refresh that fell
    // into the wait.
    if (m_ownerKnown && !m_owner.isEmpty() && !m_asking && m_host != Host::present) {
        ask();
    }
}

void StatusNotifierItem::watcherChanged()
{
    ask();
}

void StatusNotifierItem::ownerChanged(const QString& owner)
{
    // m_owner starts out empty, so m_ownerKnown is needed to let a first empty answer through;
    // otherwise the host would stay unknown when there is no watcher.
    if (m_ownerKnown && owner == m_owner) {
        return;
    }
    m_ownerKnown = true;
    m_owner = owner;
    // Calls to the previous watcher may still be out. The new number makes finish ignore them,
    // which is why m_asking can be cleared here before they return.
    ++m_generation;
    m_asking = false;
    m_askAgain = false;
    m_registered = false;
    m_failureLogged = false;
    if (m_owner.isEmpty()) {
        setHost(Host::absent);
        return;
    }
    // A new watcher (a tray host started or restarted): the item goes to it.
    setHost(Host::unknown);
    ask();
}

void StatusNotifierItem::ask()
{
    if (!m_ownerKnown || m_owner.isEmpty()) {
        return;
    }
    // The answer on its way may predate the event that led here, so one more round is noted. Any
    // number of requests during a round add up to a single repeat.
    if (m_asking) {
        m_askAgain = true;
        return;
    }
    m_asking = true;
    m_askAgain = false;
    // Both reply handlers hold the round, so it lives until the last of them is gone, even when a
    // newer round has replaced it.
    auto round = std::make_shared<Round>();
    round->generation = m_generation;
    round->registered = m_registered;
    const QString service = QString::fromLatin1(watcherService);
    const QString path = QString::fromLatin1(watcherPath);

    // A watcher that took the item is not asked to take it again; the round then waits for one
    // answer instead of two.
    if (!m_registered) {
        // The item is named by the connection's own name; its object is at /StatusNotifierItem,
        // where every watcher looks for a name given without a path.
        QDBusMessage registration = QDBusMessage::createMethodCall(
            service, path, service, QStringLiteral("RegisterStatusNotifierItem"));
        registration << m_connection.baseService();
        ++round->waiting;
        auto* call = new QDBusPendingCallWatcher(m_connection.asyncCall(registration, answerLimitMs), this);
        connect(call, &QDBusPendingCallWatcher::finished, this,
                [this, round](QDBusPendingCallWatcher* finished) {
                    finished->deleteLater();
                    round->registered = !finished->isError();
                    if (finished->isError()) {
                        round->failure = finished->error().message();
                    }
                    finish(round);
                });
    }

    QDBusMessage question =
        QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("Get"));
    question << service << QStringLiteral("IsStatusNotifierHostRegistered");
    // Both calls are counted before control returns to the event loop, where the replies are
    // delivered, so the first answer cannot end the round early.
    ++round->waiting;
    auto* call = new QDBusPendingCallWatcher(m_connection.asyncCall(question, answerLimitMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, round](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        if (reply.isError()) {
            round->failure = reply.error().message();
        } else {
            round->hostRegistered = reply.value().variant().toBool();
        }
        finish(round);
    });
}

void StatusNotifierItem::finish(const std::shared_ptr<Round>& round)
{
    // With two calls out, the first answer lowers waiting from 2 to 1 and returns, and the second
    // reaches 0 and goes on. For an outdated round the first test already decides, so the current
    // round's m_asking is left alone.
    if (round->generation != m_generation || --round->waiting > 0) {
        return; // an answer of a watcher that has gone, or the other answer is still out
    }
    m_asking = false;
    // Kept even when no host is there: the next round then just asks for the host, and a yes is
    // enough to reach present.
    m_registered = round->registered;
    if (!round->failure.isEmpty() && !m_failureLogged) {
        // Taken as no tray; check() asks again on the next refresh.
        m_failureLogged = true;
        qWarning("Tarnwell: the tray's watcher did not answer: %s", qPrintable(round->failure));
    }
    // Both answers are needed. An item taken by a watcher without a host is absent, and so is one
    // that was refused while a host is running.
    setHost(m_registered && round->hostRegistered ? Host::present : Host::absent);
    // Comes after m_asking is cleared, since ask would otherwise just set the flag again and send
    // nothing.
    if (m_askAgain) {
        ask();
    }
}

void StatusNotifierItem::setHost(Host host)
{
    if (host == m_host) {
        return;
    }
    // Stored before the signal, so a slot that calls host() or check() sees the new value.
    m_host = host;
    emit hostChanged(m_host);
}

} // namespace tarnwell::app

#include "StatusNotifierItem.moc"
