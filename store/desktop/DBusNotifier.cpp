#include "store/desktop/DBusNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace tarnwell::store {

namespace {

// A service that takes the call but never answers must not leave a request waiting for the bus's
// default 25 seconds.
constexpr int callTimeoutMs = 10'000;

} // namespace

DBusNotifier::DBusNotifier(QDBusConnection connection, QString icon, QObject* parent)
    : QObject(parent), m_connection(std::move(connection)), m_icon(std::move(icon))
{
}

QString DBusNotifier::bodyText(const QString& body, const QStringList& capabilities)
{
    if (!capabilities.contains(QStringLiteral("body-markup"))) {
        return body;
    }
    QString escaped;
    escaped.reserve(body.size());
    for (const QChar c : body) {
        if (c == u'&') {
            escaped += QStringLiteral("&amp;");
        } else if (c == u'<') {
            escaped += QStringLiteral("&lt;");
        } else if (c == u'>') {
            escaped += QStringLiteral("&gt;");
        } else {
            escaped += c;
        }
    }
    return escaped;
}

void DBusNotifier::post(const std::string& title, const std::string& body)
{
    const QDBusMessage question =
        QDBusMessage::createMethodCall(QString::fromLatin1(serviceName), QString::fromLatin1(objectPath),
                                       QString::fromLatin1(interfaceName), QStringLiteral("GetCapabilities"));
    const QDBusPendingCall call = m_connection.asyncCall(question, callTimeoutMs);
    if (call.isFinished() && call.isError()) {
        // No bus at all: there is nobody to show it.
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, title = QString::fromStdString(title),
             body = QString::fromStdString(body)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QStringList> reply = *finished;
                // Without an answer, send plainly: a service that cannot list its capabilities
                // is unlikely to show anything, and the failure is ignored either way.
                send(title, body, reply.isError() ? QStringList{} : reply.value());
            });
}

void DBusNotifier::send(const QString& title, const QString& body, const QStringList& capabilities)
{
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("tarnwell"));
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
    if (capabilities.contains(QStringLiteral("sound"))) {
        hints.insert(QStringLiteral("sound-name"), QString::fromLatin1(soundName));
    }
    QDBusMessage notify =
        QDBusMessage::createMethodCall(QString::fromLatin1(serviceName), QString::fromLatin1(objectPath),
                                       QString::fromLatin1(interfaceName), QStringLiteral("Notify"));
    notify << QStringLiteral("Tarnwell") << 0U << m_icon << title << bodyText(body, capabilities)
           << QStringList{} << hints << -1;
    // The reply (the notification's id) is not needed and errors are ignored.
    static_cast<void>(m_connection.asyncCall(notify, callTimeoutMs));
}

void DBusNotifier::requestPermission(std::function<void(bool granted)> answer)
{
    const QDBusMessage question = QDBusMessage::createMethodCall(
        QString::fromLatin1(serviceName), QString::fromLatin1(objectPath), QString::fromLatin1(interfaceName),
        QStringLiteral("GetServerInformation"));
    const QDBusPendingCall call = m_connection.asyncCall(question, callTimeoutMs);
    if (call.isFinished()) {
        // Without a bus the call has failed already, and a watcher would never report it. The
        // answer still comes through the event loop, never inside this call.
        QMetaObject::invokeMethod(
            this, [answer = std::move(answer), granted = !call.isError()] { answer(granted); },
            Qt::QueuedConnection);
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [answer = std::move(answer)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                answer(!finished->isError());
            });
}

} // namespace tarnwell::store
