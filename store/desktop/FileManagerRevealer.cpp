#include "store/desktop/FileManagerRevealer.h"

#include "ui-model/Desktop.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QUrl>

namespace tarnwell::store {

namespace {

// A file manager that takes the call but never answers must not delay the fallback by the bus's
// default 25 seconds.
constexpr int callTimeoutMs = 5'000;

std::string fileUrl(const QString& path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toStdString();
}

} // namespace

FileManagerRevealer::FileManagerRevealer(uimodel::UrlOpener* opener, QDBusConnection connection,
                                         QObject* parent)
    : QObject(parent), m_opener(opener), m_connection(std::move(connection))
{
}

std::string FileManagerRevealer::fallbackUrl(const std::string& path)
{
    const QFileInfo info(QString::fromStdString(path));
    return fileUrl(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
}

void FileManagerRevealer::reveal(const std::string& path)
{
    const QString absolute = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
    QDBusMessage show =
        QDBusMessage::createMethodCall(QString::fromLatin1(serviceName), QString::fromLatin1(objectPath),
                                       QString::fromLatin1(interfaceName), QStringLiteral("ShowItems"));
    show << QStringList{QString::fromStdString(fileUrl(absolute))} << QString();
    const QDBusPendingCall call = m_connection.asyncCall(show, callTimeoutMs);
    if (call.isFinished()) {
        // Without a bus the call has failed already and a watcher would never report it.
        if (call.isError()) {
            QMetaObject::invokeMethod(
                this, [this, path] { openFolder(path); }, Qt::QueuedConnection);
        }
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, path](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (finished->isError()) {
                    openFolder(path);
                }
            });
}

void FileManagerRevealer::openFolder(const std::string& path)
{
    if (m_opener != nullptr) {
        // Failure tolerated: with neither a file manager nor an opener there is nothing more to
        // try.
        static_cast<void>(m_opener->open(fallbackUrl(path)));
    }
}

} // namespace tarnwell::store
