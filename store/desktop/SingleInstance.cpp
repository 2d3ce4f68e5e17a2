#include "store/desktop/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwell::store {

namespace {

namespace fs = std::filesystem;

// How long a second instance waits for the first to listen and answer.
constexpr int answerWaitMs = 3'000;
// A connection that says nothing sensible in this time is dropped.
constexpr int idleConnectionMs = 5'000;

// Whether `path` is a folder of this user that nobody else may enter: anywhere others can put
// names, they could take the lock or answer in our place. A link does not count, even to such a
// folder.
bool isPrivateFolder(const std::string& path)
{
    struct stat status
    {
    };
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::getuid() &&
           (status.st_mode & 077) == 0;
}

} // namespace

SingleInstance::SingleInstance(const std::string& dataFolder, std::optional<std::string> runtimeFolder,
                               QObject* parent)
    : QObject(parent),
      m_runtimeFolder(runtimeFolder ? std::move(runtimeFolder) : SingleInstance::runtimeFolder()),
      m_key(key(dataFolder))
{
    if (m_runtimeFolder) {
        const std::string stem = *m_runtimeFolder + "/tarnwell-app-" + m_key;
        m_lockPath = stem + ".lock";
        m_socketPath = stem + ".sock";
    }
}

SingleInstance::~SingleInstance()
{
    if (m_server != nullptr) {
        m_server->close();
    }
    if (m_lock) {
        m_lock->unlock();
    }
}

std::optional<std::string> SingleInstance::runtimeFolder()
{
    return runtimeFolder(qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString(), "/tmp");
}

std::optional<std::string> SingleInstance::runtimeFolder(const std::string& runtime,
                                                         const std::string& fallbackBase)
{
    // A trailing slash would make lstat follow a link.
    std::string folder = runtime;
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    if (folder.starts_with('/') && isPrivateFolder(folder)) {
        return folder;
    }
    return privateFolder(fallbackBase);
}

std::optional<std::string> SingleInstance::privateFolder(const std::string& base)
{
    std::string folder = base + "/tarnwell-app-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) == 0) {
        return folder;
    }
    if (errno != EEXIST) {
        return std::nullopt;
    }
    // Someone made it first: use it only if it is ours, a real folder and closed to others.
    if (!isPrivateFolder(folder)) {
        return std::nullopt;
    }
    return folder;
}

std::string SingleInstance::key(const std::string& dataFolder)
{
    std::error_code error;
    fs::path resolved = fs::absolute(dataFolder, error);
    if (!error) {
        const fs::path canonical = fs::weakly_canonical(resolved, error);
        if (!error) {
            resolved = canonical;
        }
    }
    std::string text = resolved.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256).toHex();
    return digest.left(16).toStdString();
}

SingleInstance::Role SingleInstance::start()
{
    if (!m_runtimeFolder) {
        return Role::unguarded;
    }
    m_lock = std::make_unique<QLockFile>(QString::fromStdString(m_lockPath));
    // Only a dead holder makes the lock stale, never its age: a long-running instance keeps it.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        // A socket left by a killed instance would refuse the new one; the lock says it is stale.
        const QString socketName = QString::fromStdString(m_socketPath);
        QLocalServer::removeServer(socketName);
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
        if (!m_server->listen(socketName)) {
            // Still the only instance; later ones just cannot reach this one.
            qWarning("Tarnwell could not listen for other instances: %s",
                     qPrintable(m_server->errorString()));
        }
        return Role::primary;
    }
    if (m_lock->error() != QLockFile::LockFailedError) {
        m_lock.reset();
        return Role::unguarded;
    }
    m_lock.reset();

    // Another instance holds the lock. It may still be starting: try until it listens.
    const QDeadlineTimer deadline(answerWaitMs);
    QLocalSocket socket;
    while (true) {
        socket.connectToServer(QString::fromStdString(m_socketPath));
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            break;
        }
        if (deadline.hasExpired()) {
            // It does not answer; it runs all the same, so this one still leaves.
            return Role::secondary;
        }
        socket.abort();
        QThread::msleep(50);
    }
    socket.write(showMessage);
    socket.flush();
    // The answer only confirms; this instance leaves whatever it is.
    static_cast<void>(socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())));
    static_cast<void>(socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())));
    socket.disconnectFromServer();
    return Role::secondary;
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(idleConnectionMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                // Nothing sensible is this long.
                if (socket->bytesAvailable() > 64) {
                    socket->abort();
                }
                return;
            }
            const QByteArray line = socket->readLine(64);
            if (line == showMessage) {
                socket->write(exitMessage);
                socket->flush();
                emit showRequested();
            }
            socket->disconnectFromServer();
        });
    }
}

} // namespace tarnwell::store
