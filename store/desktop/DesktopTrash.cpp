#include "store/desktop/DesktopTrash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tarnwell::store {

bool DesktopTrash::moveToTrash(const std::string& path)
{
    // Qt 6.4 cannot make the home Trash when the data home itself is missing: it then reports
    // success but moves the item into a "files" folder under the current directory. Make the data
    // home first, and count anything that did not land at an absolute place as a failure.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!dataHome.isEmpty()) {
        QDir().mkpath(dataHome);
    }
    QString pathInTrash;
    if (!QFile::moveToTrash(QString::fromStdString(path), &pathInTrash)) {
        return false;
    }
    return QFileInfo(pathInTrash).isAbsolute();
}

} // namespace tarnwell::store
