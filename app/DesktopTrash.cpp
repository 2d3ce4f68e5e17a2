/*
 * Moves a file to the desktop's trash through Qt, reporting success.
 */
#include "app/DesktopTrash.h"

#include <QFile>

namespace tarnwell::app {

bool DesktopTrash::moveToTrash(const std::string& path)
{
    return QFile::moveToTrash(QString::fromStdString(path));
}

} // namespace tarnwell::app
