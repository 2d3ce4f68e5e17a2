#include "store/desktop/SingleInstance.h"

#include "core/FileUtil.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string_view>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

// The socket's address; absent when the path is too long for one.
std::optional<sockaddr_un> socketAddress(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(address.sun_path)) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// A stream socket of this process alone (not inherited by the engine's processes).
core::FileDescriptor streamSocket(int flags = 0)
{
    return core::FileDescriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0));
}

// Sends all of `bytes` unless the peer is gone; never raises SIGPIPE.
void sendAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

enum class Lock
{
    taken,
    held,   // by another instance
    failed, // the file could not be made or locked
};

// Takes the lock file at `path` for as long as `fd` stays open: the kernel's lock on it ends with
// the process, so the lock of an instance that was killed is free again at once. Never synced to
// disk: the lock lives in the kernel, the file is only its name.
Lock takeLock(const std::string& path, core::FileDescriptor& fd)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        core::FileDescriptor file(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!file) {
            return Lock::failed;
        }
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
            return errno == EWOULDBLOCK ? Lock::held : Lock::failed;
        }
        // The instance that held it may have removed the file between the open and the lock
        // (it does as it ends): a lock on a file that no longer has the name guards nothing.
        struct stat opened
        {
        };
        struct stat named
        {
        };
        if (::fstat(file.get(), &opened) != 0) {
            return Lock::failed;
        }
        if (::stat(path.c_str(), &named) != 0 || opened.st_ino != named.st_ino ||
            opened.st_dev != named.st_dev) {
            continue;
        }
        // Who holds it, in the lines an earlier version's lock file had (process id, program,
        // host), so that such a version sees a live holder.
        char host[256] = {};
        static_cast<void>(::gethostname(host, sizeof(host) - 1));
        const std::string holder = std::to_string(::getpid()) + "\ntarnwell-app\n" + host + "\n";
        if (::ftruncate(file.get(), 0) == 0) {
            static_cast<void>(core::FileUtil::writeAll(file.get(), holder));
        }
        fd = std::move(file);
        return Lock::taken;
    }
    return Lock::failed;
}

// Waits until `fd` can be read from, for at most `deadline`; false when it expired.
bool waitReadable(int fd, const QDeadlineTimer& deadline)
{
    while (true) {
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(std::max<qint64>(0, deadline.remainingTime())));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        return ready > 0;
    }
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
    if (m_listener) {
        delete m_listenerNotifier;
        m_listener.reset();
        ::unlink(m_socketPath.c_str());
    }
    if (m_lock) {
        // Removed while still held, so a later instance that opened it meanwhile sees the name gone.
        ::unlink(m_lockPath.c_str());
        m_lock.reset();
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
    switch (takeLock(m_lockPath, m_lock)) {
    case Lock::taken:
        if (!listen()) {
            // Still the only instance; later ones just cannot reach this one.
            qWarning("Tarnwell could not listen for other instances: %s", std::strerror(errno));
        }
        return Role::primary;
    case Lock::failed:
        return Role::unguarded;
    case Lock::held:
        break;
    }

    // Another instance holds the lock. It may still be starting: try until it listens.
    const QDeadlineTimer deadline(answerWaitMs);
    const std::optional<sockaddr_un> address = socketAddress(m_socketPath);
    core::FileDescriptor socket;
    while (true) {
        socket = streamSocket();
        if (address && socket &&
            ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0) {
            break;
        }
        if (deadline.hasExpired()) {
            // It does not answer; it runs all the same, so this one still leaves.
            return Role::secondary;
        }
        socket.reset();
        QThread::msleep(50);
    }
    sendAll(socket.get(), showMessage);
    // The answer only confirms; this instance leaves whatever it is.
    if (waitReadable(socket.get(), deadline)) {
        char answer[16];
        static_cast<void>(::recv(socket.get(), answer, sizeof(answer), 0));
    }
    return Role::secondary;
}

bool SingleInstance::listen()
{
    const std::optional<sockaddr_un> address = socketAddress(m_socketPath);
    if (!address) {
        errno = ENAMETOOLONG;
        return false;
    }
    core::FileDescriptor listener = streamSocket(SOCK_NONBLOCK);
    if (!listener) {
        return false;
    }
    // A socket left by a killed instance would refuse the new one; the lock says it is stale.
    ::unlink(m_socketPath.c_str());
    if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) {
        return false;
    }
    // For this user alone, like the folder it is in.
    if (::chmod(m_socketPath.c_str(), 0600) != 0 || ::listen(listener.get(), SOMAXCONN) != 0) {
        const int error = errno;
        ::unlink(m_socketPath.c_str());
        errno = error;
        return false;
    }
    m_listener = std::move(listener);
    m_listenerNotifier = new QSocketNotifier(m_listener.get(), QSocketNotifier::Read, this);
    connect(m_listenerNotifier, &QSocketNotifier::activated, this, &SingleInstance::acceptConnection);
    return true;
}

void SingleInstance::acceptConnection()
{
    while (true) {
        const int fd = ::accept4(m_listener.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            return; // none waiting (or the listener failed: the next instance just goes unheard)
        }
        serve(core::FileDescriptor(fd));
    }
}

void SingleInstance::serve(core::FileDescriptor fd)
{
    // One object per connection: its notifier, its idle timer and what it has read so far. It goes
    // away with the connection, or with the guard.
    auto* connection = new QObject(this);
    auto* notifier = new QSocketNotifier(fd.get(), QSocketNotifier::Read, connection);
    auto socket = std::make_shared<core::FileDescriptor>(std::move(fd));
    auto received = std::make_shared<QByteArray>();
    const auto close = [connection, notifier, socket] {
        notifier->setEnabled(false);
        socket->reset();
        connection->deleteLater();
    };
    QTimer::singleShot(idleConnectionMs, connection, close);
    connect(notifier, &QSocketNotifier::activated, connection, [this, close, socket, received] {
        if (!*socket) {
            return;
        }
        char bytes[256];
        const ssize_t count = ::recv(socket->get(), bytes, sizeof(bytes), 0);
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            return;
        }
        if (count <= 0) {
            close(); // the other side left, or the connection failed
            return;
        }
        received->append(bytes, count);
        const qsizetype end = received->indexOf('\n');
        if (end < 0) {
            // Nothing sensible is this long.
            if (received->size() > 64) {
                close();
            }
            return;
        }
        if (received->left(end + 1) == showMessage) {
            sendAll(socket->get(), exitMessage);
            emit showRequested();
        }
        close();
    });
}

} // namespace tarnwell::store
