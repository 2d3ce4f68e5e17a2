/*
 * Answers the adapters' D-Bus calls and records what arrived, for the tests to inspect afterwards.
 * QtDBus invokes the slots while the event loop turns, and message() and sendErrorReply() work
 * only during such a call. The portal also keeps state: change() writes the map that both read
 * slots look up through value().
 */
#include "StandIns.h"

#include <QDBusConnectionInterface>

namespace tarnwell::testing {

// QtDBus sends the reference parameters back after the return value, so the reply carries four
// strings.
QString NotificationServer::GetServerInformation(QString& vendor, QString& version, QString& specVersion)
{
    ++m_informationRequests;
    vendor = QStringLiteral("Tarnwell tests");
    version = QStringLiteral("1.0");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("stand-in");
}

uint NotificationServer::Notify(const QString& appName, uint replacesId, const QString& icon,
                                const QString& summary, const QString& body, const QStringList& actions,
                                const QVariantMap& hints, int timeout)
{
    m_received.push_back(
        {message().signature(), appName, replacesId, icon, summary, body, actions, hints, timeout});
    // Ids start at 1, because the protocol reserves 0 for "replaces nothing".
    return static_cast<uint>(m_received.size());
}

void NotificationServer::CloseNotification(uint id)
{
    static_cast<void>(id);
}

void FileManager::ShowItems(const QStringList& uris, const QString& startupId)
{
    if (m_failing) {
        sendErrorReply(QDBusError::Failed, QStringLiteral("cannot show that"));
        return;
    }
    m_shown.push_back(uris);
    m_startupIds.push_back(startupId);
}

void FileManager::ShowFolders(const QStringList& uris, const QString& startupId)
{
    static_cast<void>(uris);
    static_cast<void>(startupId);
}

void FileManager::ShowItemProperties(const QStringList& uris, const QString& startupId)
{
    static_cast<void>(uris);
    static_cast<void>(startupId);
}

void SettingsPortal::change(const QString& group, const QString& key, const QVariant& value)
{
    // Stored before the signal goes out, so a listener that reads back gets the new value.
    m_settings.insert({group, key}, value);
    emit SettingChanged(group, key, QDBusVariant(value));
}

QVariant SettingsPortal::value(const QString& group, const QString& key)
{
    if (!m_settings.contains({group, key})) {
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                       QStringLiteral("Requested setting not found"));
        // The error has already been sent as the reply, so this empty value never reaches the
        // caller.
        return {};
    }
    return m_settings.value({group, key});
}

QDBusVariant SettingsPortal::Read(const QString& group, const QString& key)
{
    ++m_reads;
    // A stored 1U leaves as a variant holding a variant holding 1; ReadOne wraps it once.
    return QDBusVariant(QVariant::fromValue(QDBusVariant(value(group, key))));
}

QDBusVariant SettingsPortal::ReadOne(const QString& group, const QString& key)
{
    ++m_reads;
    return QDBusVariant(value(group, key));
}

} // namespace tarnwell::testing
