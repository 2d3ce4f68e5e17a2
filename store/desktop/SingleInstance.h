#pragma once
// One running application per data folder. The first instance holds a lock file and listens on a
// local socket, both in the user's runtime folder and named after a hash of the resolved data
// folder; a second instance finds the lock taken, asks the first to show its window, and is told
// to exit. The lock is the kernel's lock on the file (flock), which ends with its process: the lock
// of an instance that was killed is free again and taken over. The socket is a plain Unix socket
// watched by the event loop, so the guard needs nothing beyond Qt Core.

#include "core/FileDescriptor.h"

#include <QObject>
#include <memory>
#include <optional>
#include <string>

class QSocketNotifier;

namespace tarnwell::store {

class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    enum class Role
    {
        primary,   // this instance runs; it will hear from later ones
        secondary, // another instance runs and was asked to show itself: exit
        unguarded, // no private runtime folder or lock could be had: run without the guard
    };

    // `dataFolder` names the data folder (resolved here); `runtimeFolder`, when given, replaces
    // the user's runtime folder (tests).
    explicit SingleInstance(const std::string& dataFolder,
                            std::optional<std::string> runtimeFolder = std::nullopt,
                            QObject* parent = nullptr);
    // Releases the lock and removes the socket.
    ~SingleInstance() override;

    // Becomes the primary instance, or tells the primary one to show itself. Blocks for at most a
    // few seconds, only while a primary instance is starting or not answering.
    Role start();

    [[nodiscard]] const std::string& lockPath() const { return m_lockPath; }
    [[nodiscard]] const std::string& socketPath() const { return m_socketPath; }

    // $XDG_RUNTIME_DIR when it names a private folder of this user (the rule of privateFolder:
    // ours, a real folder and closed to others); otherwise the private folder under /tmp. Absent
    // when neither can be had.
    [[nodiscard]] static std::optional<std::string> runtimeFolder();
    // The same choice between `runtime` (the value of $XDG_RUNTIME_DIR, empty when unset) and the
    // private folder under `fallbackBase`.
    [[nodiscard]] static std::optional<std::string> runtimeFolder(const std::string& runtime,
                                                                  const std::string& fallbackBase);
    // `base`/tarnwell-app-<uid>, created with 0700, or accepted when it already is a real
    // folder of this user that nobody else may enter; absent otherwise.
    [[nodiscard]] static std::optional<std::string> privateFolder(const std::string& base);
    // The name part shared by one data folder's lock and socket: the first 16 hexadecimal digits
    // of the SHA-256 of its resolved path (symbolic links, "." and ".." resolved as far as the
    // path exists).
    [[nodiscard]] static std::string key(const std::string& dataFolder);

    // What the second instance sends, and what it is told.
    static constexpr const char* showMessage = "show\n";
    static constexpr const char* exitMessage = "exit\n";

signals:
    // A later instance asked this one to bring its window forward.
    void showRequested();

private:
    // Listens on the socket; false when it cannot.
    bool listen();
    void acceptConnection();
    // Reads what a later instance sends on `fd`, answers and closes it.
    void serve(core::FileDescriptor fd);

    std::optional<std::string> m_runtimeFolder;
    std::string m_key;
    std::string m_lockPath;
    std::string m_socketPath;
    core::FileDescriptor m_lock;
    core::FileDescriptor m_listener;
    QSocketNotifier* m_listenerNotifier = nullptr;
};

} // namespace tarnwell::store
