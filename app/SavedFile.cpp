#include "app/SavedFile.h"

#include <QFileDevice>
#include <QSaveFile>
#include <QString>
#include <stdexcept>
#include <sys/stat.h>

namespace tarnwell::app::SavedFile {

std::optional<Stamp> stamp(const std::string& path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return Stamp{static_cast<std::int64_t>(info.st_mtim.tv_sec),
                 static_cast<std::int64_t>(info.st_mtim.tv_nsec), static_cast<std::uint64_t>(info.st_dev),
                 static_cast<std::uint64_t>(info.st_ino), static_cast<std::int64_t>(info.st_size)};
}

void write(const std::string& path, std::string_view bytes)
{
    const QString target = QString::fromStdString(path);
    const std::string name = path.substr(path.find_last_of('/') + 1);
    QSaveFile file(target);
    const auto fail = [&](const QString& reason) {
        file.cancelWriting();
        throw std::runtime_error("Could not write " + name + ": " + reason.toStdString());
    };
    if (!file.open(QIODevice::WriteOnly)) {
        fail(file.errorString());
    }
    // The temporary file takes the final mode before it holds a byte, so the content is never
    // readable by others, and no separate step after the rename can fail.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        fail(file.errorString());
    }
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size) {
        fail(file.errorString());
    }
    // commit() flushes to storage and renames; a failure leaves the target untouched.
    if (!file.commit()) {
        throw std::runtime_error("Could not write " + name + ": " + file.errorString().toStdString());
    }
}

} // namespace tarnwell::app::SavedFile
