#pragma once
// Shows a file or folder selected in the desktop's file manager through the freedesktop
// FileManager1 interface on the session bus. Where no file manager answers, the folder is opened
// through the window layer's URL opener instead.

#include "store/Platform.h"

#include <QDBusConnection>
#include <QObject>

namespace tarnwell::uimodel {
class UrlOpener;
} // namespace tarnwell::uimodel

namespace tarnwell::store {

class FileManagerRevealer final : public QObject, public Revealer
{
    Q_OBJECT

public:
    static constexpr const char* serviceName = "org.freedesktop.FileManager1";
    static constexpr const char* objectPath = "/org/freedesktop/FileManager1";
    static constexpr const char* interfaceName = "org.freedesktop.FileManager1";

    // `opener` (not owned; may be null: no fallback) opens the folder when the call fails.
    explicit FileManagerRevealer(uimodel::UrlOpener* opener,
                                 QDBusConnection connection = QDBusConnection::sessionBus(),
                                 QObject* parent = nullptr);

    // Asynchronous: the fallback, when needed, runs once the call has failed.
    void reveal(const std::string& path) override;

    // The address the fallback opens: the folder itself, or the folder holding a file.
    [[nodiscard]] static std::string fallbackUrl(const std::string& path);

private:
    void openFolder(const std::string& path);

    uimodel::UrlOpener* m_opener;
    QDBusConnection m_connection;
};

} // namespace tarnwell::store
